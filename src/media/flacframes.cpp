/*
 * Measures the playable length of a native FLAC file without decoding audio. readMetadata walks
 * the metadata block headers after the fLaC marker, parses the first STREAMINFO and ends at the
 * offset of the first frame. playableFlacSeconds checks that a valid frame header sits there, then
 * reads a tail of the file. lastFrame scans that tail backwards for headers that parseFrameHeader
 * accepts against the stream's channels, sample size and rate. The sample count is STREAMINFO's
 * when a frame reaches it, else taken from the last frame found, and is divided by the sample
 * rate.
 */
#include "media/flacframes.h"

#include <taglib/tfile.h>

#include <algorithm>

namespace lyrio {

namespace {

constexpr int streamInfoType = 0;
constexpr qsizetype streamInfoSize = 34;
// A metadata block header is one byte of last flag and type, then a 24-bit big-endian length.
constexpr long blockHeaderSize = 4;
// The longest frame header: 4 code bytes, a 7-byte coded number, 2 bytes of
// block size, 2 of sample rate, the CRC.
constexpr qsizetype longestFrameHeader = 16;
// The tail scanned when STREAMINFO states no maximum frame size.
constexpr long tailWithoutFrameSize = 64 * 1024;

// Indexed by a frame header's 4-bit rate code. Code 0 defers to STREAMINFO, and codes 12 to 14
// carry the rate in extra header bytes, so the table stops at 11.
constexpr int sampleRates[] = { 0, 88200, 176400, 192000, 8000, 16000, 22050, 24000, 32000, 44100, 48000, 96000 };
// Indexed by the 3-bit sample size code; 0 defers to STREAMINFO, and parseFrameHeader rejects code
// 3.
constexpr int sampleSizes[] = { 0, 8, 12, 0, 16, 20, 24, 32 };

// The unsigned big-endian value of count bytes, at most 4: bytes 01 02 give 258.
quint32 bigEndian(const uchar* bytes, int count)
{
    quint32 value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// CRC-8 with polynomial 0x07, starting from zero, most significant bit first.
quint8 crc8(const uchar* bytes, qsizetype count)
{
    quint8 crc = 0;
    for (qsizetype i = 0; i < count; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = quint8((crc & 0x80) ? (crc << 1) ^ 0x07 : crc << 1);
    }
    return crc;
}

// The UTF-8-like coded frame or sample number; its length goes to `length`.
std::optional<quint64> codedNumber(const uchar* bytes, qsizetype available, qsizetype& length)
{
    if (available < 1)
        return std::nullopt;
    const uchar first = bytes[0];
    if (first < 0x80) {
        length = 1;
        return first;
    }
    // The set bits after the top one count the continuation bytes. For 0xC5 one more bit is set,
    // so one byte follows, and the value is 5 << 6 plus that byte's low six bits.
    int extra = 0;
    while (extra < 7 && (first & (0x40 >> extra)))
        ++extra;
    // A continuation byte in first place (0x80 to 0xBF) gives extra 0 and 0xFF gives 7; both are
    // rejected, as is a number cut off by the available bytes. 0xFE gives six extra bytes, length
    // 7.
    if (extra == 0 || extra > 6 || available < extra + 1)
        return std::nullopt;
    quint64 value = first & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        if ((bytes[i] & 0xC0) != 0x80)
            return std::nullopt;
        value = (value << 6) | (bytes[i] & 0x3F);
    }
    length = extra + 1;
    return value;
}

// Codes 0 to 7 mean that many channels plus one, and 8 to 10 mean two. Anything higher gives 0,
// which matches no stream's count and so rejects the frame.
int channelCount(int assignment)
{
    if (assignment < 8)
        return assignment + 1;
    return assignment <= 10 ? 2 : 0;
}

// The metadata after "fLaC": the stream information and where the first
// frame begins.
struct Metadata {
    FlacStreamInfo info;
    long audioStart = 0;
};

std::optional<Metadata> readMetadata(TagLib::File& file)
{
    const long marker = file.find("fLaC");
    if (marker < 0)
        return std::nullopt;
    std::optional<FlacStreamInfo> info;
    long position = marker + 4;
    // Walks block headers until one has its last flag set; position then lies just past the final
    // block, where the first frame starts.
    for (bool last = false; !last;) {
        file.seek(position);
        const TagLib::ByteVector header = file.readBlock(blockHeaderSize);
        if (header.size() < blockHeaderSize)
            return std::nullopt;
        const auto* bytes = reinterpret_cast<const uchar*>(header.data());
        last = bytes[0] & 0x80;
        const long length = long(bigEndian(bytes + 1, 3));
        // Only the first STREAMINFO is parsed. A short read gives fewer than 34 bytes, which
        // parseStreamInfo rejects.
        if ((bytes[0] & 0x7F) == streamInfoType && !info) {
            const TagLib::ByteVector block = file.readBlock(streamInfoSize);
            info = parseStreamInfo(QByteArray(block.data(), qsizetype(block.size())));
        }
        position += blockHeaderSize + length;
    }
    if (!info)
        return std::nullopt;
    return Metadata { *info, position };
}

// The frame in `tail` that ends the stream where STREAMINFO says it ends;
// else the last frame whose header lies in `tail`. Searched from the end.
std::optional<FlacFrame> lastFrame(const TagLib::ByteVector& tail, const FlacStreamInfo& info)
{
    const auto* bytes = tail.data();
    std::optional<FlacFrame> last;
    // Starts two bytes before the end so a sync pair fits; candidates are 0xFF followed by 0xF8 or
    // 0xF9.
    for (qsizetype i = qsizetype(tail.size()) - 2; i >= 0; --i) {
        if (uchar(bytes[i]) != 0xFF || (uchar(bytes[i + 1]) & 0xFE) != 0xF8)
            continue;
        const auto frame = parseFrameHeader(bytes + i, qsizetype(tail.size()) - i, info);
        if (!frame)
            continue;
        const quint64 end = frame->firstSample + quint64(frame->blockSize);
        // A frame ending exactly at STREAMINFO's count is returned at once, even when bytes after
        // it also parse as headers.
        if (end == info.totalSamples)
            return frame;
        // Bytes of a frame's audio that look like a header are passed
        // over where they can be told apart.
        if (!last && (info.totalSamples == 0 || end < info.totalSamples))
            last = frame;
    }
    return last;
}

} // namespace

std::optional<FlacStreamInfo> parseStreamInfo(const QByteArray& block)
{
    if (block.size() < streamInfoSize)
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const uchar*>(block.constData());
    FlacStreamInfo info;
    // STREAMINFO layout: maximum block size in bytes 2–3, maximum frame size in 7–9, then from
    // byte 10 packed fields: 20 bits of rate, 3 of channels minus one, 5 of bits per sample minus
    // one, 36 of total samples.
    info.maxBlockSize = int(bigEndian(bytes + 2, 2));
    info.maxFrameSize = bigEndian(bytes + 7, 3);
    info.sampleRate = int(bigEndian(bytes + 10, 3) >> 4);
    info.channels = ((bytes[12] >> 1) & 0x07) + 1;
    info.bitsPerSample = (((bytes[12] & 0x01) << 4) | (bytes[13] >> 4)) + 1;
    info.totalSamples = (quint64(bytes[13] & 0x0F) << 32) | bigEndian(bytes + 14, 4);
    if (info.sampleRate <= 0 || info.maxBlockSize <= 0)
        return std::nullopt;
    return info;
}

std::optional<FlacFrame> parseFrameHeader(const char* data, qsizetype size, const FlacStreamInfo& info)
{
    const auto* bytes = reinterpret_cast<const uchar*>(data);
    // Six bytes is the least a header can have: two sync bytes, two code bytes, a one-byte number
    // and the CRC.
    if (size < 6 || bytes[0] != 0xFF || (bytes[1] & 0xFE) != 0xF8)
        return std::nullopt;
    // The sync's low bit marks a variable block size, whose headers number samples rather than
    // frames.
    const bool variable = bytes[1] & 0x01;
    const int blockCode = bytes[2] >> 4;
    const int rateCode = bytes[2] & 0x0F;
    const int channels = channelCount(bytes[3] >> 4);
    const int sizeCode = (bytes[3] >> 1) & 0x07;
    // Rejects reserved codes (block code 0, rate code 15, the reserved bit, size code 3). It also
    // rejects a channel count, sample size or table rate that disagrees with STREAMINFO. Codes
    // that defer to STREAMINFO, or that give the rate in extra bytes, are not compared.
    if (blockCode == 0 || rateCode == 15 || channels != info.channels || (bytes[3] & 0x01) || sizeCode == 3
        || (sizeCode != 0 && sampleSizes[sizeCode] != info.bitsPerSample)
        || (rateCode != 0 && rateCode < 12 && sampleRates[rateCode] != info.sampleRate))
        return std::nullopt;

    qsizetype position = 4;
    qsizetype length = 0;
    const auto number = codedNumber(bytes + position, size - position, length);
    // A frame number takes at most six bytes; seven are allowed only for sample numbers.
    if (!number || (!variable && length > 6))
        return std::nullopt;
    position += length;

    // Code 1 is 192; 2 to 5 are 576 doubled per step (4 gives 2304); 8 to 15 are 256 doubled (12
    // gives 4096). Codes 6 and 7 read 8 or 16 bits of size minus one after the number.
    int blockSize = 0;
    if (blockCode == 1)
        blockSize = 192;
    else if (blockCode <= 5)
        blockSize = 576 << (blockCode - 2);
    else if (blockCode >= 8)
        blockSize = 256 << (blockCode - 8);
    else {
        const int extra = blockCode == 6 ? 1 : 2;
        if (size < position + extra)
            return std::nullopt;
        blockSize = int(bigEndian(bytes + position, extra)) + 1;
        position += extra;
    }
    // Rate codes 12 to 14 are followed by one or two rate bytes. They are skipped unread, only so
    // that the CRC is found in its place.
    if (rateCode >= 12)
        position += rateCode == 12 ? 1 : 2;
    // The CRC covers every header byte before it; a mismatch marks audio bytes that merely look
    // like a header.
    if (size < position + 1 || crc8(bytes, position) != bytes[position])
        return std::nullopt;
    // A stream of fixed block size numbers its frames; the last one may be
    // shorter than the others, but starts where they say.
    const quint64 first = variable ? *number : *number * quint64(info.maxBlockSize);
    return FlacFrame { first, blockSize };
}

std::optional<double> playableFlacSeconds(TagLib::File& file)
{
    const std::optional<Metadata> metadata = readMetadata(file);
    if (!metadata)
        return std::nullopt;
    const FlacStreamInfo& info = metadata->info;
    const long length = file.length();
    file.seek(metadata->audioStart);
    const TagLib::ByteVector first = file.readBlock(longestFrameHeader);
    // The audio must open with a valid frame header; otherwise the file has no length.
    if (!parseFrameHeader(first.data(), qsizetype(first.size()), info))
        return std::nullopt;

    // Example: with maxFrameSize 8000 the tail is 16016 bytes, and it never starts before the
    // audio.
    const long tailSize
        = info.maxFrameSize > 0 ? 2 * long(info.maxFrameSize) + longestFrameHeader : tailWithoutFrameSize;
    const long tailStart = std::max(metadata->audioStart, length - tailSize);
    file.seek(tailStart);
    const std::optional<FlacFrame> last = lastFrame(file.readBlock(length - tailStart), info);
    quint64 samples = info.totalSamples;
    // Example: STREAMINFO states 441000 samples but the last header found starts at 400000. The
    // file then counts 400000 samples, about 9.07 s at 44100 Hz.
    if (last && (samples == 0 || last->firstSample + quint64(last->blockSize) < samples)) {
        // Cut short, or of unstated length: the frames before the last
        // header are whole; of an unstated length, the last one too.
        samples = samples == 0 ? last->firstSample + quint64(last->blockSize) : last->firstSample;
    }
    // With no stated total and no frame found, there is no length.
    if (samples == 0)
        return std::nullopt;
    return double(samples) / info.sampleRate;
}

} // namespace lyrio
