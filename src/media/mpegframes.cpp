/*
 * Parses MPEG audio frame headers and judges from a buffer whether the frames in it are ones a
 * decoder takes. parseMpegFrameHeader turns four bytes into version, layer, rates and frame
 * length, and every other function builds on it: firstMpegFrame looks for a header that a second
 * header of the same stream follows, and mpegFramesArePlayable walks up to four whole frames,
 * checking layer III side information with mpegSideInfoIsValid. parseMpegStreamInfo reads a VBRI,
 * Xing or Info header and any LAME-style delay and padding from the first frame. trailingTagSize
 * and startsWithTag recognise tags so that frame scanning stops at them. No state is shared; each
 * function reads only the view it is given.
 */
#include "media/mpegframes.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cstdint>

namespace lyrio {

namespace {

constexpr qsizetype headerSize = 4;
// mpegFramesArePlayable checks at most this many whole frames, and fewer when the view ends inside
// a frame.
constexpr int framesChecked = 4;
// Upper bound on a granule's big-values field; mpegSideInfoIsValid rejects a frame with a larger
// one.
constexpr int maximumBigValues = 288;

// Bit rates in kbit/s by index; index 0 (free format) and 15 are not taken.
constexpr std::array<std::array<int, 16>, 3> version1Rates { {
    { 0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0 },
    { 0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0 },
    { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0 },
} };
constexpr std::array<std::array<int, 16>, 2> version2Rates { {
    { 0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0 },
    { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0 },
} };
// Version 2 halves these rates and version 2.5 quarters them, through the divisor in
// parseMpegFrameHeader.
constexpr std::array<int, 3> version1SampleRates { 44100, 48000, 32000 };

// Reads bits most significant first across bytes; the position keeps advancing past the end, so
// later fields of a short view read as zero.
class BitReader {
public:
    explicit BitReader(QByteArrayView bytes)
        : m_bytes(bytes)
    {
    }

    // Bits past the end read as zero; the caller sizes the view.
    unsigned read(int count)
    {
        unsigned value = 0;
        for (int i = 0; i < count; ++i, ++m_position) {
            const qsizetype byte = m_position / 8;
            const unsigned bit = byte < m_bytes.size() ? (uint8_t(m_bytes[byte]) >> (7 - m_position % 8)) & 1U : 0U;
            value = (value << 1) | bit;
        }
        return value;
    }

private:
    QByteArrayView m_bytes;
    qsizetype m_position = 0;
};

// Whether what follows the last frame ends the stream: nothing, or a tag.
bool endsStream(QByteArrayView rest)
{
    // Fewer than four bytes cannot hold another header, so they count as the end of the stream.
    return rest.size() < headerSize || startsWithTag(rest);
}

// Bytes past the view read as zero, so a field cut off by the frame's end gives a small value
// instead of reading out of range.
uint32_t bigEndian(QByteArrayView bytes, qsizetype at, int size = 4)
{
    uint32_t value = 0;
    for (qsizetype i = at; i < at + size; ++i)
        value = (value << 8) | (i < bytes.size() ? uint8_t(bytes[i]) : 0U);
    return value;
}

// Four bytes, least significant first, as the APE footer stores its fields.
uint32_t littleEndian(QByteArrayView bytes, qsizetype at)
{
    uint32_t value = 0;
    for (qsizetype i = at + 3; i >= at; --i)
        value = (value << 8) | (i < bytes.size() ? uint8_t(bytes[i]) : 0U);
    return value;
}

// Bytes of layer III side information; they place both the Xing or Info tag and the main-data
// budget.
int sideInfoSize(const MpegFrameHeader& header)
{
    if (header.version == 1)
        return header.mono ? 17 : 32;
    return header.mono ? 9 : 17;
}

} // namespace

// Callers count a last frame that is cut short only when at least this many bytes of it lie inside
// the file.
int mpegFrameHeadSize(const MpegFrameHeader& header)
{
    const int head = int(headerSize) + (header.protectedByCrc ? 2 : 0);
    return header.layer == 3 ? head + sideInfoSize(header) : head;
}

std::optional<MpegFrameHeader> parseMpegFrameHeader(QByteArrayView bytes)
{
    if (bytes.size() < headerSize)
        return std::nullopt;
    const auto word = uint32_t(uint8_t(bytes[0])) << 24 | uint32_t(uint8_t(bytes[1])) << 16
        | uint32_t(uint8_t(bytes[2])) << 8 | uint32_t(uint8_t(bytes[3]));
    const unsigned versionBits = (word >> 19) & 3U;
    const unsigned layerBits = (word >> 17) & 3U;
    const unsigned rateIndex = (word >> 12) & 15U;
    const unsigned sampleRateIndex = (word >> 10) & 3U;
    // Rejects a header whose sync bits are not all set, or that uses the reserved version, layer
    // or sample-rate values, or emphasis value 2.
    if ((word & 0xFFE00000U) != 0xFFE00000U || versionBits == 1 || layerBits == 0 || sampleRateIndex == 3
        || (word & 3U) == 2)
        return std::nullopt;

    MpegFrameHeader header;
    // The value 25 marks version 2.5.
    header.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    header.layer = 4 - int(layerBits);
    const int kilobits = header.version == 1 ? version1Rates[size_t(header.layer - 1)][rateIndex]
                                             : version2Rates[header.layer == 1 ? 0 : 1][rateIndex];
    // The zero entries at indexes 0 and 15 make free-format and invalid rates fail here.
    if (kilobits == 0)
        return std::nullopt;
    const int divisor = header.version == 1 ? 1 : header.version == 2 ? 2 : 4;
    header.sampleRate = version1SampleRates[sampleRateIndex] / divisor;
    header.bitRate = kilobits;
    header.protectedByCrc = ((word >> 16) & 1U) == 0;
    header.mono = ((word >> 6) & 3U) == 3;
    const int padding = int((word >> 9) & 1U);
    const int bitRate = kilobits * 1000;
    if (header.layer == 1)
        header.length = (12 * bitRate / header.sampleRate + padding) * 4;
    else if (header.layer == 3 && header.version != 1)
        header.length = 72 * bitRate / header.sampleRate + padding;
    else
        header.length = 144 * bitRate / header.sampleRate + padding;
    return header;
}

std::optional<MpegStreamInfo> parseMpegStreamInfo(const MpegFrameHeader& header, QByteArrayView frame)
{
    constexpr qsizetype vbriOffset = headerSize + 32;
    MpegStreamInfo info;
    // A VBRI header sits at a fixed offset behind the 32 bytes after the header; it gives bytes
    // and frames but no encoder delay.
    if (frame.size() >= vbriOffset + 18 && frame.sliced(vbriOffset).startsWith("VBRI")) {
        info.bytes = bigEndian(frame, vbriOffset + 10);
        info.frames = bigEndian(frame, vbriOffset + 14);
        return info;
    }
    // Where decoders look: after the side information, a CRC not counted.
    qsizetype at = header.layer == 3 ? headerSize + sideInfoSize(header) : headerSize;
    const QByteArrayView tag = frame.sliced(std::min(at, frame.size()));
    if (!tag.startsWith("Xing") && !tag.startsWith("Info"))
        return std::nullopt;
    // Flag bit 1 means a frame count, bit 2 a byte count, bit 4 a 100-byte table and bit 8 a
    // four-byte field. Only the counts are kept; the rest is skipped so the encoder name that
    // follows is found.
    const uint32_t flags = bigEndian(frame, at + 4);
    at += 8;
    if (flags & 1U) {
        info.frames = bigEndian(frame, at);
        at += 4;
    }
    if (flags & 2U) {
        info.bytes = bigEndian(frame, at);
        at += 4;
    }
    at += (flags & 4U ? 100 : 0) + (flags & 8U ? 4 : 0);
    // LAME's extension, also written by FFmpeg's muxer: the encoder's name,
    // then at byte 21 the delay and padding, twelve bits each.
    constexpr qsizetype delayOffset = 21;
    const QByteArrayView encoder = frame.sliced(std::min(at, frame.size()));
    if (encoder.size() >= delayOffset + 3
        && (encoder.startsWith("LAME") || encoder.startsWith("Lavf") || encoder.startsWith("Lavc"))) {
        // For example, the bytes 24 01 2C give a delay of 0x240 = 576 and padding of 0x12C = 300.
        const uint32_t delays = bigEndian(encoder, delayOffset, 3);
        info.encoderDelay = int(delays >> 12);
        info.encoderPadding = int(delays & 0xFFFU);
    }
    return info;
}

qsizetype trailingTagSize(QByteArrayView tail)
{
    // Size of the tag that ends the tail, or 0 when none is recognised. audioEnd calls this again
    // on what lies before each tag it finds, so stacked tags are peeled off one at a time.
    const qsizetype size = tail.size();
    constexpr qsizetype id3v1Size = 128;
    constexpr qsizetype apeFooterSize = 32;
    constexpr qsizetype id3v2FooterSize = 10;
    constexpr qsizetype lyricsEndSize = 15; // six digits of size, then "LYRICS200"
    if (size >= id3v1Size && tail.sliced(size - id3v1Size).startsWith("TAG"))
        return id3v1Size;
    if (size >= apeFooterSize && tail.sliced(size - apeFooterSize).startsWith("APETAGEX")) {
        // The size counts the items and the footer; a flag tells of a header.
        const qsizetype footer = size - apeFooterSize;
        const bool hasHeader = (littleEndian(tail, footer + 20) >> 31) != 0;
        // For example, a size field of 1000 with the header flag set gives 1032.
        return qsizetype(littleEndian(tail, footer + 12)) + (hasHeader ? apeFooterSize : 0);
    }
    if (size >= id3v2FooterSize && tail.sliced(size - id3v2FooterSize).startsWith("3DI")) {
        const qsizetype footer = size - id3v2FooterSize;
        qsizetype body = 0;
        // The size is kept seven bits per byte; the header and footer, ten bytes each, are added
        // on top.
        for (qsizetype i = footer + 6; i < footer + 10; ++i)
            body = (body << 7) | (uint8_t(tail[i]) & 0x7F);
        return body + 2 * id3v2FooterSize;
    }
    if (size >= lyricsEndSize && tail.sliced(size - 9).startsWith("LYRICS200")) {
        // Six decimal digits and nothing else: a sign or a space would let a
        // damaged tag claim a size below nothing.
        const QByteArrayView digits = tail.sliced(size - lyricsEndSize, 6);
        if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return 0;
        // For example, "000123LYRICS200" gives 123 + 15 = 138.
        return digits.toByteArray().toLongLong() + lyricsEndSize;
    }
    return 0;
}

bool startsWithTag(QByteArrayView bytes)
{
    return bytes.startsWith("TAG") || bytes.startsWith("APETAGEX") || bytes.startsWith("ID3")
        || bytes.startsWith("LYRICS");
}

bool mpegSideInfoIsValid(const MpegFrameHeader& header, QByteArrayView frame)
{
    if (header.layer != 3)
        return true;
    // A CRC takes two bytes between the header and the side information.
    const qsizetype sideInfoStart = headerSize + (header.protectedByCrc ? 2 : 0);
    const qsizetype mainDataBytes = header.length - sideInfoStart - sideInfoSize(header);
    if (mainDataBytes < 0 || frame.size() < header.length)
        return false;
    BitReader bits(frame.sliced(sideInfoStart));
    const bool version1 = header.version == 1;
    const int channels = header.mono ? 1 : 2;
    // Main data may begin this many bytes back, in earlier frames, so those bytes count toward the
    // budget.
    const auto reservoir = qsizetype(bits.read(version1 ? 9 : 8));
    bits.read(version1 ? (header.mono ? 5 : 3) : (header.mono ? 1 : 2)); // private bits
    if (version1)
        bits.read(4 * channels); // scale factor selection
    qsizetype mainDataBits = 0;
    for (int granule = 0; granule < (version1 ? 2 : 1); ++granule) {
        for (int channel = 0; channel < channels; ++channel) {
            // The main-data length of each granule and channel, in bits.
            mainDataBits += bits.read(12);
            if (bits.read(9) > maximumBigValues)
                return false;
            bits.read(8 + (version1 ? 4 : 9)); // global gain, scale factor compression
            if (bits.read(1) != 0) { // switched windows
                // Block type 0 is not allowed with switched windows.
                if (bits.read(2) == 0)
                    return false;
                bits.read(1 + 2 * 5 + 3 * 3); // mixed blocks, tables, sub-block gains
            } else {
                bits.read(3 * 5 + 4 + 3); // tables, region counts
            }
            bits.read(version1 ? 3 : 2); // pre-emphasis, scale factor scale, count1 table
        }
    }
    // The granules cannot claim more bits than the reservoir and this frame's main data hold
    // together.
    return mainDataBits <= (reservoir + mainDataBytes) * 8;
}

bool mpegFramesArePlayable(QByteArrayView bytes)
{
    std::optional<MpegFrameHeader> first;
    qsizetype offset = 0;
    int whole = 0;
    while (whole < framesChecked) {
        const std::optional<MpegFrameHeader> header = parseMpegFrameHeader(bytes.sliced(offset));
        if (!header)
            return whole > 0 && endsStream(bytes.sliced(offset));
        if (first && !header->sameStreamAs(*first))
            return false;
        // A frame running past the view ends the check; the whole frames before it are enough.
        if (bytes.size() - offset < header->length)
            break;
        if (!mpegSideInfoIsValid(*header, bytes.sliced(offset, header->length)))
            return false;
        first = first.value_or(*header);
        offset += header->length;
        ++whole;
    }
    return whole > 0;
}

qsizetype firstMpegFrame(QByteArrayView bytes, qsizetype from)
{
    for (qsizetype offset = from; offset + headerSize <= bytes.size(); ++offset) {
        if (uint8_t(bytes[offset]) != 0xFF)
            continue;
        const std::optional<MpegFrameHeader> header = parseMpegFrameHeader(bytes.sliced(offset));
        if (!header)
            continue;
        // A candidate counts when the next header of the same stream sits right where the frame
        // ends, or when the view ends before one could be read there.
        const qsizetype next = offset + header->length;
        if (next + headerSize > bytes.size())
            return offset;
        const std::optional<MpegFrameHeader> following = parseMpegFrameHeader(bytes.sliced(next));
        if (following && following->sameStreamAs(*header))
            return offset;
    }
    return -1;
}

} // namespace lyrio
