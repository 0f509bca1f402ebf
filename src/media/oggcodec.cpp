/*
 * Tells which codec an Ogg file carries and whether a track counts as Ogg Vorbis. oggCodecOfFile
 * reads only the first bytes of a file and hands them to oggCodec, which looks at the start of the
 * first packet on the first page. isOggVorbis checks the extension first, so other files are never
 * opened.
 */
#include "media/oggcodec.h"

#include "model/track.h"

#include <QFile>

namespace lyrio {

namespace {

// "OggS", version, flags, granule (8), serial (4), sequence (4), CRC (4),
// then the segment count and the segment table.
constexpr qsizetype pageHeaderSize = 27;
// Room for the 27-byte page header, a full 255-entry segment table, and 8 bytes of packet, enough
// for "OpusHead", the longest signature tested.
constexpr qsizetype largestStart = pageHeaderSize + 255 + 8;

} // namespace

OggCodec oggCodec(const QByteArray& start)
{
    if (start.size() < pageHeaderSize || !start.startsWith("OggS"))
        return OggCodec::none;
    // The last header byte is the segment count, and the first packet starts right after the
    // table: with one segment it starts at 28. A start too short for the table gives an empty
    // packet, so the result is none.
    const auto segments = qsizetype(quint8(start.at(pageHeaderSize - 1)));
    const QByteArray packet = start.mid(pageHeaderSize + segments);
    if (packet.startsWith("\x01vorbis"))
        return OggCodec::vorbis;
    if (packet.startsWith("OpusHead"))
        return OggCodec::opus;
    if (packet.startsWith("\x7F"
                          "FLAC"))
        return OggCodec::flac;
    return OggCodec::none;
}

OggCodec oggCodecOfFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return OggCodec::none;
    return oggCodec(file.read(largestStart));
}

bool isOggVorbis(const Track& track)
{
    if (!hasOggExtension(track.url().fileName()))
        return false;
    switch (oggCodecOfFile(track.path())) {
    case OggCodec::vorbis:
        return true;
    case OggCodec::none:
        // None may also mean an unreadable or non-Ogg file; the track's own flag then decides.
        return track.isVorbis();
    case OggCodec::opus:
    case OggCodec::flac:
        return false;
    }
    Q_UNREACHABLE();
}

bool hasOggExtension(const QString& fileName)
{
    const QString extension = fileExtension(fileName).toLower();
    return extension == QLatin1String("ogg") || extension == QLatin1String("oga") || extension == QLatin1String("opus");
}

} // namespace lyrio
