#include "media/mpegcheck.h"

#include "media/mpegframes.h"

#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace lyrio {

namespace {

// Room for the first frames at any bit rate; also the unit in which the
// file is read, small as most files need one or two blocks.
constexpr long blockSize = 8192;
constexpr long headerSize = 4;
// The longest frame of any layer, version and rate (Layer II at 160 kbit/s
// and 8 kHz, padded).
constexpr long largestFrame = 2881;
// The smallest frame any stream of a sample rate can have: its lowest rate.
constexpr int lowestBitRate = 8;
// The frames a candidate for the last frame must follow in an unbroken run,
// so that bytes in a trailing tag that look like a frame are not taken.
constexpr int linksBehindLastFrame = 2;
// Samples of the decoder's own delay, which decoders trim together with the
// encoder's delay a LAME header states.
constexpr int64_t decoderDelay = 529;

// Random access to the file's bytes, one block held at a time.
class FileBytes {
public:
    explicit FileBytes(TagLib::File& file)
        : m_file(file)
        , m_length(file.length())
    {
    }

    [[nodiscard]] long length() const { return m_length; }

    // Up to size bytes at offset, fewer where the file ends. Reading
    // backwards, a block that is read ends with the bytes asked for.
    QByteArrayView at(long offset, long size, bool backwards = false)
    {
        const long end = std::min(offset + size, m_length);
        if (offset < m_start || end > m_start + long(m_block.size())) {
            m_start = backwards ? std::max(0L, end - blockSize) : offset;
            m_file.seek(m_start);
            m_block = m_file.readBlock(static_cast<unsigned long>(std::max(size, blockSize)));
        }
        const QByteArrayView block(m_block.data(), qsizetype(m_block.size()));
        const qsizetype from = std::min(qsizetype(offset - m_start), block.size());
        return block.sliced(from, std::min(qsizetype(size), block.size() - from));
    }

    [[nodiscard]] std::optional<MpegFrameHeader> frameAt(
        long offset, const MpegFrameHeader& stream, bool backwards = false)
    {
        const QByteArrayView bytes = at(offset, headerSize, backwards);
        if (bytes.size() < headerSize || uint8_t(bytes[0]) != 0xFF)
            return std::nullopt;
        std::optional<MpegFrameHeader> header = parseMpegFrameHeader(bytes);
        return header && header->sameStreamAs(stream) ? header : std::nullopt;
    }

private:
    TagLib::File& m_file;
    long m_length;
    long m_start = 0;
    TagLib::ByteVector m_block;
};

// The frames a VBR header declares, when the file can hold them.
std::optional<int64_t> declaredFrames(
    const std::optional<MpegStreamInfo>& info, const MpegFrameHeader& stream, long first, long length)
{
    if (!info || !info->frames || *info->frames == 0)
        return std::nullopt;
    if (info->bytes && first + int64_t(*info->bytes) > length)
        return std::nullopt;
    MpegFrameHeader smallest = stream;
    smallest.bitRate = lowestBitRate;
    if (double(*info->frames) * std::floor(smallest.meanLength()) > double(length - first))
        return std::nullopt;
    return *info->frames;
}

// Whether a frame of the stream ends at offset, behind a run of `links`
// more; the run may begin at the first audio frame.
bool followsFrames(FileBytes& bytes, const MpegFrameHeader& stream, long audio, long offset, int links)
{
    if (links == 0 || offset == audio)
        return true;
    for (long before = offset - headerSize; before >= std::max(audio, offset - largestFrame); --before) {
        const std::optional<MpegFrameHeader> header = bytes.frameAt(before, stream, true);
        if (header && before + header->length == offset && followsFrames(bytes, stream, audio, before, links - 1))
            return true;
    }
    return false;
}

// The end of the audio: before the tags that end the file.
long audioEnd(FileBytes& bytes, long audio)
{
    constexpr long tailSize = 160;
    long end = bytes.length();
    for (;;) {
        const long from = std::max(audio, end - tailSize);
        const qsizetype tag = trailingTagSize(bytes.at(from, end - from, true));
        if (tag <= 0 || tag > end - audio)
            return end;
        end -= long(tag);
    }
}

// The frames of a constant bit rate from the first audio frame to the last
// one, which counts when cut short after its side information; nothing
// unless the frames at both ends agree on one bit rate and the last one lies
// where that rate puts a frame.
std::optional<int64_t> constantRateFrames(FileBytes& bytes, const MpegFrameHeader& stream, long audio)
{
    for (long offset = audio, checked = 0; checked < 4; ++checked) {
        const std::optional<MpegFrameHeader> header = bytes.frameAt(offset, stream);
        if (!header)
            break;
        if (header->bitRate != stream.bitRate)
            return std::nullopt;
        offset += header->length;
    }
    const long end = audioEnd(bytes, audio);
    for (long last = end - headerSize; last >= audio; --last) {
        const std::optional<MpegFrameHeader> header = bytes.frameAt(last, stream, true);
        if (!header || !followsFrames(bytes, stream, audio, last, linksBehindLastFrame))
            continue;
        const double before = double(last - audio) / stream.meanLength();
        if (header->bitRate != stream.bitRate || std::abs(before - std::round(before)) * stream.meanLength() > 2)
            return std::nullopt;
        return int64_t(std::llround(before)) + (last + mpegFrameHeadSize(*header) <= end ? 1 : 0);
    }
    return std::nullopt;
}

// The frames found by following them from the first audio frame, over
// damaged stretches, up to a tag or the end of the file; a last frame cut
// short counts if its side information is whole.
int64_t countedFrames(FileBytes& bytes, const MpegFrameHeader& stream, long audio)
{
    int64_t frames = 0;
    long offset = audio;
    while (offset + headerSize <= bytes.length()) {
        if (const std::optional<MpegFrameHeader> header = bytes.frameAt(offset, stream)) {
            if (offset + header->length > bytes.length()) {
                frames += offset + mpegFrameHeadSize(*header) <= bytes.length() ? 1 : 0;
                break;
            }
            ++frames;
            offset += header->length;
            continue;
        }
        const QByteArrayView rest = bytes.at(offset, blockSize);
        if (startsWithTag(rest))
            break;
        qsizetype next = firstMpegFrame(rest, 1);
        while (next >= 0 && !parseMpegFrameHeader(rest.sliced(next))->sameStreamAs(stream))
            next = firstMpegFrame(rest, next + 1);
        if (next >= 0)
            offset += long(next);
        else if (rest.size() > largestFrame + headerSize)
            offset += long(rest.size()) - largestFrame - headerSize;
        else
            break;
    }
    return frames;
}

// Samples a decoder puts out for the frames present.
int64_t decodedSamples(int64_t frames, const MpegFrameHeader& stream, const std::optional<MpegStreamInfo>& info)
{
    const int64_t perFrame = stream.samplesPerFrame();
    int64_t samples = frames * perFrame;
    if (!info || !info->encoderDelay)
        return samples;
    // Padding is trimmed only where the declared stream ends.
    if (info->frames && frames >= int64_t(*info->frames))
        samples = std::min(samples, int64_t(*info->frames) * perFrame - *info->encoderPadding + decoderDelay);
    return samples - *info->encoderDelay - decoderDelay;
}

} // namespace

std::optional<double> playableMpegSeconds(TagLib::MPEG::File& file)
{
    FileBytes bytes(file);
    // The frames almost always follow the ID3v2 tag at the start; TagLib's
    // own search, which reads more, is the fallback.
    long first = file.hasID3v2Tag() ? long(file.ID3v2Tag()->header()->completeTagSize()) : 0;
    qsizetype found = firstMpegFrame(bytes.at(first, blockSize));
    if (found < 0) {
        first = file.firstFrameOffset();
        found = 0;
        if (first < 0)
            return std::nullopt;
    }
    first += long(found);
    QByteArrayView block = bytes.at(first, blockSize);
    const std::optional<MpegFrameHeader> stream = parseMpegFrameHeader(block);
    if (!stream)
        return std::nullopt;
    // A frame holding a VBR header carries no audio.
    std::optional<MpegStreamInfo> info;
    if (block.size() >= stream->length)
        info = parseMpegStreamInfo(*stream, block.first(stream->length));
    const long audio = info ? first + stream->length : first;
    block = bytes.at(audio, blockSize);
    if (!mpegFramesArePlayable(block))
        return std::nullopt;
    const MpegFrameHeader audioStream = *parseMpegFrameHeader(block);

    std::optional<int64_t> frames = declaredFrames(info, audioStream, first, bytes.length());
    if (!frames && !info)
        frames = constantRateFrames(bytes, audioStream, audio);
    if (!frames)
        frames = countedFrames(bytes, audioStream, audio);
    const int64_t samples = decodedSamples(*frames, audioStream, info);
    if (samples <= 0)
        return std::nullopt;
    return double(samples) / audioStream.sampleRate;
}

} // namespace lyrio
