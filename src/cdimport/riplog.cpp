/*
 * Renders a finished DiscRip as a plain-text log and stores it beside the rip. ripLog writes a
 * header, the table of contents, the disc's identities, then each track's checksums, re-reads and
 * AccurateRip verdict, and finally the CTDB checksum. It builds one line per entry and joins them
 * with newlines. saveRipLog picks the first free name and writes the text atomically.
 */
#include "cdimport/riplog.h"

#include "cdimport/discrip.h"
#include "platform/atomicwrite.h"

#include <QDir>
#include <QFileInfo>

namespace lyrio {

namespace {

QString verdictText(const TrackRip& track)
{
    // A track with no AccurateRip result was never looked up, which is logged differently from a
    // lookup that found the database unavailable.
    if (!track.accurateRip)
        return QStringLiteral("not looked up");
    switch (track.accurateRip->result) {
    case AccurateRipResult::accurate:
        // A missing confidence prints as 0.
        return QStringLiteral("accurately ripped (confidence %1)").arg(track.accurateRip->confidence.value_or(0));
    case AccurateRipResult::mismatch:
        return QStringLiteral("mismatch");
    case AccurateRipResult::notInDatabase:
        return QStringLiteral("not in database");
    case AccurateRipResult::unavailable:
        return QStringLiteral("database unavailable");
    }
    // Every enumerator returns above, so control reaches here only for a value outside them.
    Q_UNREACHABLE();
}

QString column(const QString& text, int width)
{
    // Pads on the left with spaces to at least width; longer text is not cut. For example,
    // column(5, 5) gives four spaces and then 5.
    return text.rightJustified(width);
}
QString column(qint64 value, int width)
{
    return column(QString::number(value), width);
}

} // namespace

QString ripLog(const DiscRip& disc, const QDateTime& when)
{
    QStringList lines;
    lines << QStringLiteral("Lyrio rip log") << QString()
          << QStringLiteral("Date:        ") + when.toUTC().toString(Qt::ISODate)
          << QStringLiteral("Source:      ") + disc.source
          << QStringLiteral("Read offset: %1 samples")
                 .arg(disc.offset > 0 ? QStringLiteral("+%1").arg(disc.offset) : QString::number(disc.offset))
          << QStringLiteral("Reading:     paranoia, full checking; each track read twice (test and copy)") << QString()
          << QStringLiteral("Table of contents") << QStringLiteral("  Track   Start  Pre-gap  Type   ISRC");
    // Number in 5 columns, start in 8, and pre-gap in 9 or "-" when the track has none. "data " is
    // padded to the width of "audio" so that the ISRCs line up.
    for (const CDTocTrack& track : disc.toc.tracks)
        lines << QStringLiteral("  ") + column(track.number, 5) + column(track.start, 8)
                + column(track.pregap ? QString::number(*track.pregap) : QStringLiteral("-"), 9) + QStringLiteral("  ")
                + (track.audio ? QStringLiteral("audio") : QStringLiteral("data ")) + QStringLiteral("  ") + track.isrc;
    lines << QStringLiteral("  Lead-out") + column(disc.toc.leadout, 6);
    // The MCN line appears only when the disc has one.
    if (!disc.toc.mcn.isEmpty())
        lines << QStringLiteral("  MCN ") + disc.toc.mcn;
    lines << QString() << QStringLiteral("Identities")
          << QStringLiteral("  MusicBrainz disc ID: ") + disc.ids.musicBrainz
          << QStringLiteral("  CDDB:                ") + hex8(disc.ids.cddb)
          << QStringLiteral("  AccurateRip:         ") + disc.ids.accurateRip()
          << QStringLiteral("  CTDB TOC ID:         ") + disc.ids.ctdb << QString() << QStringLiteral("Tracks");
    for (const TrackRip& track : disc.tracks) {
        lines << QStringLiteral("  Track %1").arg(track.number);
        lines << QStringLiteral("    Test CRC32:  ") + hex8(track.crcTest)
              << QStringLiteral("    Copy CRC32:  ") + hex8(track.crcCopy)
                + (track.consistent ? QStringLiteral(" (agrees)") : QStringLiteral(" (no two reads agree)"));
        lines << QStringLiteral("    Re-reads:    %1; paranoia retries: %2")
                     .arg(track.rereads)
                     .arg(track.paranoiaRetries);
        // The read error line appears only for tracks that carry one.
        if (track.error)
            lines << QStringLiteral("    Read error:  ") + *track.error;
        lines << QStringLiteral("    AccurateRip: v1 ") + hex8(track.accurateRipV1) + QStringLiteral(", v2 ")
                + hex8(track.accurateRipV2) + QStringLiteral(": ") + verdictText(track);
    }
    lines << QString()
          << QStringLiteral("CTDB CRC: ")
            + (disc.ctdbCrc ? hex8(*disc.ctdbCrc) : QStringLiteral("not computed (tracks missing)"));
    // The text ends with a newline after its last line.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString saveRipLog(const QString& folder, const QString& text)
{
    const QDir dir(folder);
    // Tries "Rip log.txt", then "Rip log (2).txt" up to "Rip log (999).txt", skipping names that
    // exist, so no log is overwritten; returns empty when all are taken.
    for (int n = 1; n < 1000; ++n) {
        const QString name = n == 1 ? QStringLiteral("Rip log.txt") : QStringLiteral("Rip log (%1).txt").arg(n);
        const QString path = dir.filePath(name);
        if (QFileInfo::exists(path))
            continue;
        // writeAtomically returns empty on success. A failed write returns empty at once instead
        // of trying the next name.
        return writeAtomically(path, text.toUtf8()).isEmpty() ? path : QString();
    }
    return {};
}

} // namespace lyrio
