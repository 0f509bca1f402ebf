#pragma once

#include <QByteArrayView>

#include <optional>

namespace lyrio {

// The facts of one MPEG audio frame header that tell where the frame ends
// and how its side information is laid out.
struct MpegFrameHeader {
    int version = 1; // 1, 2, or 25 for MPEG 2.5
    int layer = 3;
    int sampleRate = 0;
    int length = 0; // bytes, header included
    int bitRate = 0; // kbit/s
    bool protectedByCrc = false;
    bool mono = false;

    [[nodiscard]] int samplesPerFrame() const
    {
        if (layer == 1)
            return 384;
        return layer == 3 && version != 1 ? 576 : 1152;
    }
    // The mean length of a frame of a constant bit rate, in bytes: the
    // padding of single frames keeps the stream at this rate.
    [[nodiscard]] double meanLength() const { return samplesPerFrame() / 8.0 * bitRate * 1000.0 / sampleRate; }

    // Frames of one stream agree on these.
    [[nodiscard]] bool sameStreamAs(const MpegFrameHeader& other) const
    {
        return version == other.version && layer == other.layer && sampleRate == other.sampleRate;
    }
};

// The bytes of a frame before its main data: header, CRC and side
// information. A decoder puts out a frame cut short after them.
[[nodiscard]] int mpegFrameHeadSize(const MpegFrameHeader& header);

// The header starting at the view's first byte; nothing unless it is a valid
// header (sync word, no reserved field, a bit rate and a sample rate).
[[nodiscard]] std::optional<MpegFrameHeader> parseMpegFrameHeader(QByteArrayView bytes);

// What an encoder wrote into a stream's first frame in place of audio: a
// Xing or Info header (with LAME's extension) or a VBRI header.
struct MpegStreamInfo {
    std::optional<quint32> frames; // audio frames, this one not counted
    std::optional<quint32> bytes; // of the stream, this frame included
    // Samples the encoder added before and after the audio (LAME); a decoder
    // trims them.
    std::optional<int> encoderDelay;
    std::optional<int> encoderPadding;
};

// The stream information in a whole frame, or nothing when the frame is
// audio.
[[nodiscard]] std::optional<MpegStreamInfo> parseMpegStreamInfo(const MpegFrameHeader& header, QByteArrayView frame);

// The size of the tag (ID3v1, APE, Lyrics3 v2, or ID3v2 with a footer)
// that ends where the view ends, or 0. The view holds at least the last
// 160 bytes before that end when there are as many.
[[nodiscard]] qsizetype trailingTagSize(QByteArrayView tail);

// Whether the view starts with a tag rather than with audio or garbage.
[[nodiscard]] bool startsWithTag(QByteArrayView bytes);

// Whether a whole Layer III frame's side information is one a decoder takes:
// every granule's big values within 288, no switched window of the normal
// block type, and no more main data than the frame and the bit reservoir
// can hold. Frames of the other layers have none and pass.
[[nodiscard]] bool mpegSideInfoIsValid(const MpegFrameHeader& header, QByteArrayView frame);

// Whether the view, from its first byte, holds MPEG frames a decoder takes:
// up to four whole frames of one stream, each starting where the last ended,
// each with valid side information, and at least one of them. A frame the
// view cuts off is not looked at; the stream may end early in a tag.
[[nodiscard]] bool mpegFramesArePlayable(QByteArrayView bytes);

// The offset of the first frame at or after from that is followed by a
// second frame of the same stream (or by the view's end); -1 if none.
[[nodiscard]] qsizetype firstMpegFrame(QByteArrayView bytes, qsizetype from = 0);

} // namespace lyrio
