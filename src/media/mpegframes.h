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
    bool protectedByCrc = false;
    bool mono = false;

    // Frames of one stream agree on these.
    [[nodiscard]] bool sameStreamAs(const MpegFrameHeader& other) const
    {
        return version == other.version && layer == other.layer && sampleRate == other.sampleRate;
    }
};

// The header starting at the view's first byte; nothing unless it is a valid
// header (sync word, no reserved field, a bit rate and a sample rate).
[[nodiscard]] std::optional<MpegFrameHeader> parseMpegFrameHeader(QByteArrayView bytes);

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
