#include "media/mpegcheck.h"

#include "media/mpegframes.h"

#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/xingheader.h>

namespace lyrio {

namespace {

// Room for the first frames at any bit rate.
constexpr unsigned long frameBlockSize = 8192;
constexpr double reachedShare = 0.9;
constexpr double reachSlackSeconds = 0.5;

bool reachesDeclaredSize(TagLib::MPEG::File& file, long audioStart)
{
    const TagLib::MPEG::Properties* audio = file.audioProperties();
    const TagLib::MPEG::XingHeader* header = audio->xingHeader();
    if (!header)
        return true;
    const double seconds = audio->lengthInMilliseconds() / 1000.0;
    // Without the size field, the average bit rate stands in for it.
    const double declared
        = header->totalSize() > 0 ? double(header->totalSize()) : audio->bitrate() * 1000.0 / 8 * seconds;
    const double slack = seconds > 0 ? declared / seconds * reachSlackSeconds : 0;
    return double(file.length() - audioStart) >= declared * reachedShare - slack;
}

QByteArrayView view(const TagLib::ByteVector& bytes)
{
    return { bytes.data(), qsizetype(bytes.size()) };
}

} // namespace

bool mpegAudioIsPlayable(TagLib::MPEG::File& file)
{
    // The frames almost always follow the ID3v2 tag at the start; TagLib's
    // own search, which reads more, is the fallback.
    const long afterTag = file.hasID3v2Tag() ? long(file.ID3v2Tag()->header()->completeTagSize()) : 0;
    file.seek(afterTag);
    TagLib::ByteVector block = file.readBlock(frameBlockSize);
    long audioStart = afterTag;
    qsizetype first = firstMpegFrame(view(block));
    if (first < 0) {
        audioStart = file.firstFrameOffset();
        if (audioStart < 0)
            return false;
        file.seek(audioStart);
        block = file.readBlock(frameBlockSize);
        first = 0;
    }
    audioStart += long(first);
    return mpegFramesArePlayable(view(block).sliced(first)) && reachesDeclaredSize(file, audioStart);
}

} // namespace lyrio
