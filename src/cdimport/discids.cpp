/*
 * Computes the identities databases use for a disc from its table of contents. CDDB covers every
 * track; MusicBrainz (through libdiscid) and CTDB cover audio tracks with the audio lead-out.
 * AccurateRip sums and their string, path and header forms complete the set.
 */
#include "cdimport/discids.h"

#include "cdimport/cdtoc.h"

#include <QCryptographicHash>

#include <discid/discid.h>

#include <memory>

namespace lyrio {

namespace {

// Sum of the decimal digits, e.g. 123 gives 6; zero and negative input give 0.
int digitSum(int n)
{
    int sum = 0;
    for (; n > 0; n /= 10)
        sum += n % 10;
    return sum;
}

// libdiscid's own FreeDB ID assumes the first track is numbered 1.
quint32 cddbId(const CDToc& toc)
{
    if (toc.tracks.isEmpty())
        return 0;
    int sum = 0;
    for (const CDTocTrack& track : toc.tracks)
        sum += digitSum((track.start + leadInSectors) / 75);
    // Whole seconds from the first track to the lead-out. E.g. first at 0, lead-out at 150000:
    // 150150/75 - 150/75 = 2002 - 2 = 2000.
    const int seconds = (toc.leadout + leadInSectors) / 75 - (toc.tracks.first().start + leadInSectors) / 75;
    // Top byte is the digit sum modulo 255, the middle bits the seconds, the low byte the track
    // count.
    return quint32(sum % 0xff) << 24 | quint32(seconds) << 8 | quint32(toc.tracks.size());
}

struct DiscIdDeleter {
    void operator()(DiscId* disc) const { discid_free(disc); }
};

QString musicBrainzId(const QList<CDTocTrack>& audio, int leadout)
{
    if (audio.isEmpty())
        return {};
    // libdiscid takes the addresses indexed by track number, the lead-out
    // at 0, so a disc whose audio begins at track 3 leaves 1 and 2 unused.
    const int first = audio.first().number;
    const int last = audio.last().number;
    // Numbers must run without holes within 1..99, so each fits one slot of the array.
    if (first < 1 || last > 99 || last - first + 1 != audio.size())
        return {};
    // Slots not written stay zero.
    int numbered[100] = {};
    numbered[0] = leadout + leadInSectors;
    for (qsizetype i = 0; i < audio.size(); ++i)
        numbered[first + i] = audio.at(i).start + leadInSectors;
    const std::unique_ptr<DiscId, DiscIdDeleter> disc(discid_new());
    if (!disc || !discid_put(disc.get(), first, last, numbered))
        return {};
    return QString::fromLatin1(discid_get_id(disc.get()));
}

QString ctdbTocId(const QList<CDTocTrack>& audio, int leadout)
{
    if (audio.isEmpty())
        return {};
    const int origin = audio.first().start;
    QByteArray text;
    // Each later track's offset from the first as eight upper-case hex digits, then the lead-out's
    // offset, then zeros filling 100 slots in all.
    for (qsizetype i = 1; i < audio.size(); ++i)
        text += QByteArray::number(audio.at(i).start - origin, 16).toUpper().rightJustified(8, '0');
    text += QByteArray::number(leadout - origin, 16).toUpper().rightJustified(8, '0');
    text += QByteArray(8 * (100 - audio.size()), '0');
    QByteArray id = QCryptographicHash::hash(text, QCryptographicHash::Sha1).toBase64();
    // Base64 with '+', '/' and '=' swapped for characters that fit a URL.
    return QString::fromLatin1(id.replace('+', '.').replace('/', '_').replace('=', '-'));
}

} // namespace

QString hex8(quint32 value)
{
    return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0'));
}

QString DiscIds::accurateRip() const
{
    return QStringLiteral("%1-").arg(accurateRipTracks, 3, 10, QLatin1Char('0')) + hex8(accurateRip1) + QLatin1Char('-')
        + hex8(accurateRip2) + QLatin1Char('-') + hex8(cddb);
}

QString DiscIds::accurateRipPath() const
{
    const QString first = hex8(accurateRip1);
    // E.g. a first ID of 0000abcd gives accuraterip/d/c/b/dBAR-….bin.
    return QStringLiteral("accuraterip/") + first.at(7) + QLatin1Char('/') + first.at(6) + QLatin1Char('/')
        + first.at(5) + QStringLiteral("/dBAR-") + accurateRip() + QStringLiteral(".bin");
}

QByteArray DiscIds::accurateRipHeader() const
{
    // One byte of track count, then four bytes of each value, least significant first: 13 bytes.
    QByteArray header(1, char(accurateRipTracks));
    for (const quint32 value : { accurateRip1, accurateRip2, cddb })
        for (int shift = 0; shift < 32; shift += 8)
            header.append(char((value >> shift) & 0xff));
    return header;
}

DiscIds discIds(const CDToc& toc)
{
    const QList<CDTocTrack> audio = toc.audioTracks();
    const int audioLeadout = toc.audioLeadout();
    DiscIds ids;
    ids.musicBrainz = musicBrainzId(audio, audioLeadout);
    ids.cddb = cddbId(toc);
    ids.ctdb = ctdbTocId(audio, audioLeadout);
    // The database weighs each audio track's address by its position among
    // the audio tracks, and ends with the disc's real lead-out.
    quint32 index = 1;
    for (const CDTocTrack& track : audio) {
        ids.accurateRip1 += quint32(track.start);
        // A track at sector 0 counts as 1, so it still adds its weight.
        ids.accurateRip2 += quint32(std::max(track.start, 1)) * index++;
    }
    ids.accurateRip1 += quint32(toc.leadout);
    ids.accurateRip2 += quint32(std::max(toc.leadout, 1)) * index;
    // Counts audio tracks only, though the sums end with the disc's full lead-out.
    ids.accurateRipTracks = int(audio.size());
    return ids;
}

} // namespace lyrio
