/*
 * Reads CD audio tracks from a DiscSource: a test read, then copy reads until two CRC32s agree,
 * while feeding the copy to a TrackSink and summing AccurateRip checksums and the track's share of
 * the CUETools database CRC. spanOf maps a track number to its disc samples and to the part the
 * CTDB checksum covers. readOnce makes one pass over that span, and ripTrack repeats passes.
 * ripDisc rips the chosen tracks in table order, and discCtdbCrc joins the per-track shares into
 * one disc CRC.
 */
#include "cdimport/discrip.h"

#include "cdimport/discsource.h"

#include <zlib.h>

#include <algorithm>

namespace lyrio {

namespace {

// The CUETools database leaves out ten sectors at the disc's start, and at
// its end ten sectors plus what does not fill a whole stride of ten.
constexpr qint64 ctdbStride = 10 * samplesPerSector;

quint32 crc32Of(quint32 crc, const qint16* samples, qint64 frames)
{
    const auto* bytes = reinterpret_cast<const Bytef*>(samples);
    // Each stereo frame is two 16-bit samples, four bytes. zlib takes a length as uInt, so large
    // buffers go in pieces of at most 1 GiB; feeding crc32 piece by piece gives the same CRC as
    // one call.
    qint64 size = frames * 4;
    while (size > 0) {
        const auto chunk = uInt(std::min<qint64>(size, 1 << 30));
        crc = quint32(crc32(crc, bytes, chunk));
        bytes += chunk;
        size -= chunk;
    }
    return crc;
}

struct TrackSpan {
    qint64 first = 0; // disc sample where the track begins
    qint64 samples = 0;
    // Handed to AccurateRipSums so it knows whether the track is the disc's first or last audio
    // track.
    bool firstOnDisc = false;
    bool lastOnDisc = false;
    qint64 ctdbFrom = 0; // the part the disc's CRC covers, in track samples
    qint64 ctdbTo = 0;
};

TrackSpan spanOf(const CDToc& toc, int number)
{
    const QList<CDTocTrack> audio = toc.audioTracks();
    const auto at = std::find_if(audio.begin(), audio.end(), [&](const CDTocTrack& t) { return t.number == number; });
    // A number that is not among the audio tracks throws DiscError.
    if (at == audio.end())
        throw DiscError(QStringLiteral("The disc has no audio track ") + QString::number(number) + QLatin1Char('.'));
    TrackSpan span;
    span.first = qint64(at->start) * samplesPerSector;
    span.samples = qint64(toc.trackEnd(number)) * samplesPerSector - span.first;
    span.firstOnDisc = at == audio.begin();
    span.lastOnDisc = std::next(at) == audio.end();
    const qint64 discFirst = qint64(audio.first().start) * samplesPerSector;
    const qint64 discSamples = qint64(toc.audioLeadout()) * samplesPerSector - discFirst;
    // Offsets here count from the first audio sample. With S samples per sector and 1005 sectors
    // of audio, the covered part runs from 10S to 1005S − 10S − 5S = 990S. A track starting at
    // sector 4 with 20 sectors gets from = 10S − 4S = 6S, and to is clamped to 20S.
    const qint64 from = ctdbStride - (span.first - discFirst);
    const qint64 to = discSamples - ctdbStride - discSamples % ctdbStride - (span.first - discFirst);
    span.ctdbFrom = std::clamp<qint64>(from, 0, span.samples);
    // Clamping keeps from ≤ to inside the track, so a track wholly outside the covered part has an
    // empty share.
    span.ctdbTo = std::clamp<qint64>(to, span.ctdbFrom, span.samples);
    return span;
}

// One read of a track, summed as it goes.
struct TrackRead {
    quint32 crc = 0;
    quint32 ctdbPart = 0;
    AccurateRipSums sums;
    DiscReadReport report;
};

TrackRead readOnce(DiscSource& source, const TrackSpan& span, const RipSettings& settings, TrackSink* sink,
    const CancellationToken& cancel)
{
    // crc32(0, nullptr, 0) is zlib's starting CRC; both running sums begin from it.
    TrackRead read { quint32(crc32(0, nullptr, 0)), quint32(crc32(0, nullptr, 0)),
        AccurateRipSums(span.samples, span.firstOnDisc, span.lastOnDisc), {} };
    // Every read restarts the sink, so after several reads it holds only the last copy, which is
    // the one whose sums are returned.
    if (sink)
        sink->restart();
    qint64 position = 0;
    // Reading starts at the offset-shifted position so the delivered samples line up with the
    // disc's samples. The callback receives them in chunks.
    read.report = source.read(
        span.first + settings.offset, span.samples, settings.paranoiaRetries,
        [&](const qint16* samples, qint64 frames) {
            read.crc = crc32Of(read.crc, samples, frames);
            // position counts the frames already delivered, which turns the covered range into
            // indexes within this chunk. A chunk outside the range contributes zero frames, and
            // samples + from * 2 skips two 16-bit values per frame.
            const qint64 from = std::clamp(span.ctdbFrom - position, qint64(0), frames);
            const qint64 to = std::clamp(span.ctdbTo - position, from, frames);
            read.ctdbPart = crc32Of(read.ctdbPart, samples + from * 2, to - from);
            read.sums.add(samples, frames);
            if (sink)
                sink->write(samples, frames);
            position += frames;
        },
        cancel);
    return read;
}

QString skippedSectors(const QList<int>& sectors)
{
    QStringList names;
    for (const int sector : sectors)
        names.append(QString::number(sector));
    // One sector gives "Sector 17 could not be read.", several give "Sectors 17, 18 could not be
    // read.".
    return (sectors.size() == 1 ? QStringLiteral("Sector ") : QStringLiteral("Sectors "))
        + names.join(QStringLiteral(", ")) + QStringLiteral(" could not be read.");
}

} // namespace

TrackRip ripTrack(DiscSource& source, int number, const RipSettings& settings, TrackSink* sink,
    const CancellationToken& cancel, const RipProgress& progress)
{
    const TrackSpan span = spanOf(source.toc(), number);
    TrackRip rip;
    rip.number = number;
    rip.samples = span.samples;

    QList<quint32> earlier;
    // One test read, one copy and up to rereads more, with a negative setting counting as 0. With
    // rereads 3 there are at most five passes.
    const int reads = 2 + std::max(settings.rereads, 0);
    for (int pass = 0; pass < reads; ++pass) {
        if (progress)
            progress(number, pass == 0 ? QStringLiteral("reading") : QStringLiteral("verifying"));
        // The test read feeds no sink: only a copy is kept.
        const TrackRead read = readOnce(source, span, settings, pass == 0 ? nullptr : sink, cancel);
        // Retries add up over every pass, failed or not.
        rip.paranoiaRetries += read.report.retries;
        if (read.report.failed()) {
            rip.error = skippedSectors(read.report.skipped);
            // On failure the test CRC is the first read's when there was one, otherwise this
            // read's own.
            rip.crcTest = earlier.value(0, read.crc);
            rip.crcCopy = read.crc;
            return rip;
        }
        if (pass == 0) {
            earlier.append(read.crc);
            rip.crcTest = read.crc;
            continue;
        }
        // Take test A, copy B, re-read C, re-read B: pass 3 matches the copy, so rereads is 2 and
        // consistent is true.
        rip.rereads = pass - 1;
        rip.crcCopy = read.crc;
        rip.accurateRipV1 = read.sums.v1();
        rip.accurateRipV2 = read.sums.v2();
        rip.ctdbPart = read.ctdbPart;
        rip.ctdbPartBytes = (span.ctdbTo - span.ctdbFrom) * 4;
        // The latest copy is compared with every earlier read, the test included, not just the
        // previous one.
        const auto agreeing = std::find(earlier.begin(), earlier.end(), read.crc);
        if (agreeing != earlier.end()) {
            rip.crcTest = *agreeing;
            rip.consistent = true;
            return rip;
        }
        earlier.append(read.crc);
    }
    // All passes disagreed: consistent stays false and the fields hold the last copy.
    return rip;
}

DiscRip ripDisc(DiscSource& source, const RipSettings& settings, const QList<int>& numbers,
    const std::function<TrackSink*(int number)>& sinkFor, const RipProgress& progress, const CancellationToken& cancel)
{
    DiscRip disc;
    disc.source = source.path();
    disc.offset = settings.offset;
    disc.toc = source.toc();
    disc.ids = discIds(disc.toc);
    const QList<CDTocTrack> audio = disc.toc.audioTracks();
    for (const CDTocTrack& track : audio) {
        // An empty numbers list takes every audio track.
        if (!numbers.isEmpty() && !numbers.contains(track.number))
            continue;
        disc.tracks.append(
            ripTrack(source, track.number, settings, sinkFor ? sinkFor(track.number) : nullptr, cancel, progress));
    }
    disc.ctdbCrc = discCtdbCrc(disc.tracks, audio.size());
    return disc;
}

std::optional<quint32> discCtdbCrc(const QList<TrackRip>& tracks, qsizetype audioTracks)
{
    // A CRC is given only when every audio track was read without error. An empty list gives none.
    if (tracks.size() != audioTracks || tracks.isEmpty()
        || std::any_of(tracks.begin(), tracks.end(), [](const TrackRip& t) { return t.error.has_value(); }))
        return std::nullopt;
    quint32 crc = quint32(crc32(0, nullptr, 0));
    // crc32_combine joins the CRCs of consecutive pieces, given the second piece's length. The
    // result is the CRC of all tracks' covered samples laid end to end, in order.
    for (const TrackRip& track : tracks)
        crc = quint32(crc32_combine(crc, track.ctdbPart, z_off_t(track.ctdbPartBytes)));
    return crc;
}

} // namespace lyrio
