/*
 * Checks the MPEG audio frame parsing that decides whether bytes are playable audio. It covers
 * header decoding into frame lengths, Layer III side-information checks, frames that must chain in
 * one stream, finding the first real frame, Xing, Info and VBRI headers, and the sizes of tags at
 * the end of a file. Frames are built in memory: header() packs HeaderFields into four bytes,
 * zeros fill the rest, and withSideInfo patches side-information bits before each call.
 */
#include "media/mpegframes.h"

#include <QByteArray>
#include <QStringBuilder>

#include <gtest/gtest.h>

using namespace lyrio;

namespace {

// Raw field values of a four-byte frame header. The defaults give MPEG 1 Layer III at 128 kbit/s
// and 44.1 kHz, as the first length case names.
struct HeaderFields {
    unsigned version = 3; // 3 MPEG 1, 2 MPEG 2, 0 MPEG 2.5, 1 reserved
    unsigned layer = 1; // 1 Layer III, 2 Layer II, 3 Layer I, 0 reserved
    unsigned rate = 9;
    unsigned sampleRate = 0;
    unsigned padding = 0;
    unsigned mode = 1; // joint stereo; 3 is mono
    unsigned emphasis = 0;
};

QByteArray header(const HeaderFields& f)
{
    // Sets the eleven sync bits and shifts each field into its slot. Bit 16 is the protection bit,
    // set so that no CRC follows the header. Fields are not masked, so each value must fit its
    // field's width.
    const uint32_t word = 0xFFE00000U | f.version << 19 | f.layer << 17 | 1U << 16 | f.rate << 12 | f.sampleRate << 10
        | f.padding << 9 | f.mode << 6 | f.emphasis;
    // The header is emitted most significant byte first, the order it takes in the stream.
    const char bytes[] { char(word >> 24), char(word >> 16), char(word >> 8), char(word) };
    return { bytes, 4 };
}

// A Layer III frame of MPEG 1, 128 kbit/s, 44.1 kHz, joint stereo: 417
// bytes, side information and main data all zero, which decodes to silence.
QByteArray silentFrame()
{
    // Four header bytes plus 413 zeros give the 417-byte frame: 144 × 128000 / 44100 = 417.96,
    // rounded down, with no padding byte.
    return header({}) + QByteArray(413, '\0');
}

// Writes value into count bits of the frame's side information, from bit.
QByteArray withSideInfo(QByteArray frame, int bit, int count, unsigned value)
{
    // Bits are counted from the first byte after the header, most significant bit first, and value
    // is written top bit first. For example, bit 3 with i 0 gives position 35, which is byte 4
    // under mask 0x80 >> 3 = 0x10.
    for (int i = 0; i < count; ++i) {
        const int position = 32 + bit + i;
        const auto mask = char(0x80 >> (position % 8));
        const bool set = (value >> (count - 1 - i)) & 1U;
        frame[position / 8] = char(set ? frame[position / 8] | mask : frame[position / 8] & ~mask);
    }
    return frame;
}

// Bit offsets in MPEG 1 stereo side information, granule 0, channel 0.
constexpr int mainDataBegin = 0;
// main_data_begin takes 9 bits, then come 3 private bits and 8 scfsi bits, so the first granule's
// part2_3_length starts at bit 20.
constexpr int part23Length = 20;
constexpr int bigValues = 32;
constexpr int windowSwitching = 53;
// Each granule-and-channel block is 59 bits, so adding one, two or three strides reaches channel 1
// of granule 0, then both channels of granule 1.
constexpr int channelStride = 59;

// Writes the same field into all four blocks, two granules by two channels, so a length written
// here claims four times value bits of main data.
QByteArray everyGranule(QByteArray frame, int bit, int count, unsigned value)
{
    for (int i = 0; i < 4; ++i)
        frame = withSideInfo(frame, bit + i * channelStride, count, value);
    return frame;
}

TEST(MpegFrames, HeadersGiveTheirFrameLengths)
{
    const struct {
        const char* name;
        HeaderFields fields;
        int length; // 0: not a header
    } cases[] = {
        { "MPEG 1 Layer III 128k 44.1k", {}, 417 },
        { "padded", { .padding = 1 }, 418 },
        { "MPEG 2 Layer III 64k 22.05k", { .version = 2, .rate = 8 }, 208 },
        { "MPEG 2.5 Layer III 8k 8k", { .version = 0, .rate = 1, .sampleRate = 2 }, 72 },
        { "MPEG 1 Layer II 192k 48k", { .layer = 2, .rate = 10, .sampleRate = 1 }, 576 },
        { "MPEG 1 Layer I 32k 32k", { .layer = 3, .rate = 1, .sampleRate = 2 }, 48 },
        { "reserved version", { .version = 1 }, 0 },
        { "reserved layer", { .layer = 0 }, 0 },
        { "free bit rate", { .rate = 0 }, 0 },
        { "bad bit rate", { .rate = 15 }, 0 },
        { "reserved sample rate", { .sampleRate = 3 }, 0 },
        { "reserved emphasis", { .emphasis = 2 }, 0 },
    };
    // A header that fails to parse counts as length 0, matching the cases marked as not headers.
    for (const auto& c : cases) {
        const std::optional<MpegFrameHeader> parsed = parseMpegFrameHeader(header(c.fields));
        EXPECT_EQ(parsed ? parsed->length : 0, c.length) << c.name;
    }
    // Three bytes cannot hold a four-byte header.
    EXPECT_FALSE(parseMpegFrameHeader(QByteArray("\xFF\xFB\x90", 3)));
    // The second byte's top three bits are clear, so the eleven-bit sync word is incomplete.
    EXPECT_FALSE(parseMpegFrameHeader(QByteArray("\xFF\x1B\x90\x44", 4)));
}

TEST(MpegFrames, SideInformationADecoderRefusesIsNotAudio)
{
    const QByteArray silent = silentFrame();
    // Big values counts pairs of spectral values, and 288 pairs cover a granule's 576 lines. 289
    // is refused even when written into the fourth block, so every block is checked. The switching
    // bits are the flag and a two-bit block type: 0b110 is type 2 with short blocks, while 0b100
    // is type 0, refused under switching. Main data: 4 × 762 = 3048 bits fills the 381 bytes
    // exactly. 763 needs 4 bits more, which a main_data_begin of 1 supplies by reaching one byte
    // back into the reservoir. A 100-byte cut is shorter than the 417 bytes its header claims.
    const struct {
        const char* name;
        QByteArray frame;
        bool playable;
    } cases[] = {
        { "silence", silent, true },
        { "big values at the limit", withSideInfo(silent, bigValues, 9, 288), true },
        { "big values past it", withSideInfo(silent, bigValues + 3 * channelStride, 9, 289), false },
        { "switched window, short blocks", withSideInfo(silent, windowSwitching, 3, 0b110), true },
        { "switched window, normal block type", withSideInfo(silent, windowSwitching, 3, 0b100), false },
        // 381 bytes of main data in the frame: 3,048 bits.
        { "main data that fits", everyGranule(silent, part23Length, 12, 762), true },
        { "more main data than the frame holds", everyGranule(silent, part23Length, 12, 763), false },
        { "the reservoir holds the rest",
            withSideInfo(everyGranule(silent, part23Length, 12, 763), mainDataBegin, 9, 1), true },
        { "a cut frame", silent.left(100), false },
    };
    for (const auto& c : cases) {
        // Every case keeps the default header, so dereferencing the parse is valid. The frame
        // repeated four times must get the same verdict from the whole-stream check.
        EXPECT_EQ(mpegSideInfoIsValid(*parseMpegFrameHeader(c.frame), c.frame), c.playable) << c.name;
        EXPECT_EQ(mpegFramesArePlayable(c.frame.repeated(4)), c.playable) << c.name;
    }
}

TEST(MpegFrames, FramesMustFollowOneAnotherInOneStream)
{
    const QByteArray frame = silentFrame();
    const QByteArray mpeg2 = header({ .version = 2, .rate = 8 }) + QByteArray(204, '\0');
    // After one frame, a cut frame, an ID3v1 tag or an APE tag is accepted, but 400 bytes of
    // garbage are not. After four frames the same garbage is accepted. An MPEG 2 frame after an
    // MPEG 1 frame belongs to another stream and is refused. No bytes, or only part of one frame,
    // gives false.
    const struct {
        const char* name;
        QByteArray bytes;
        bool playable;
    } cases[] = {
        { "four frames", frame.repeated(4), true },
        { "one frame", frame, true },
        { "a frame and a cut one", frame + frame.left(200), true },
        { "a frame and a tag", frame + "TAG" + QByteArray(125, ' '), true },
        { "a frame and an APE tag", frame + "APETAGEX" + QByteArray(24, '\0'), true },
        { "a frame and garbage", frame + QByteArray(400, 'x'), false },
        { "another stream's frame", frame + mpeg2, false },
        { "garbage after four frames", frame.repeated(4) + QByteArray(400, 'x'), true },
        { "nothing", {}, false },
        { "a cut frame only", frame.left(400), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(mpegFramesArePlayable(c.bytes), c.playable) << c.name;
}

TEST(MpegFrames, FirstFrameIsOneAnotherFollows)
{
    const QByteArray frame = silentFrame();
    // A stray sync word with a valid header, not followed by a frame.
    const QByteArray stray = header({}) + QByteArray(40, 'x');
    EXPECT_EQ(firstMpegFrame(frame.repeated(2)), 0);
    // The search passes over the 10 filler bytes and the 44-byte stray header, landing at 10 + 44
    // = 54, where two real frames chain.
    EXPECT_EQ(firstMpegFrame(QByteArray(QByteArray(10, 'x') + stray + frame + frame)), 10 + stray.size());
    // A single cut frame with nothing after it is still taken as the first frame.
    EXPECT_EQ(firstMpegFrame(QByteArray(QByteArray(10, 'x') + frame.left(200))), 10);
    EXPECT_EQ(firstMpegFrame(QByteArray(500, 'x')), -1);
    // Searching from offset 1 skips the frame at 0, so the next one found starts at 417.
    EXPECT_EQ(firstMpegFrame(frame.repeated(2), 1), frame.size());
    // From offset 1, only the stray header remains, followed by garbage, so the search finds
    // nothing.
    EXPECT_EQ(firstMpegFrame(QByteArray(frame + stray + QByteArray(500, 'x')), 1), -1);
}

} // namespace

TEST(MpegFrames, VbrHeadersStateFramesBytesAndEncoderDelays)
{
    const std::optional<MpegFrameHeader> stream = parseMpegFrameHeader(silentFrame());
    ASSERT_TRUE(stream);
    const auto word = [](uint32_t value) {
        const char bytes[] { char(value >> 24), char(value >> 16), char(value >> 8), char(value) };
        return QByteArray(bytes, 4);
    };
    // Xing: after 32 bytes of stereo side information; frames, bytes, TOC,
    // quality; then LAME's extension with a delay of 576 and padding of 1234.
    QByteArray xing = header({}) + QByteArray(32, '\0') + "Xing" + word(15) + word(100) + word(41800)
        + QByteArray(100, '\0') + word(50) + "LAME3.100" + QByteArray(12, '\0');
    // The flags word 15 sets all four fields, so frames 100 and bytes 41800 are read. These three
    // bytes hold two 12-bit values: 0x240 = 576 for the delay and 0x4D2 = 1234 for the padding.
    xing += QByteArray("\x24\x04\xD2", 3);
    // Sized to the 417 bytes the header states, so the buffer reads as one complete frame.
    xing.resize(417);
    const std::optional<MpegStreamInfo> lame = parseMpegStreamInfo(*stream, xing);
    ASSERT_TRUE(lame);
    EXPECT_EQ(lame->frames, 100U);
    EXPECT_EQ(lame->bytes, 41800U);
    EXPECT_EQ(lame->encoderDelay, 576);
    EXPECT_EQ(lame->encoderPadding, 1234);

    // Info with the frame count alone, no extension.
    QByteArray info = header({}) + QByteArray(32, '\0') + "Info" + word(1) + word(7);
    // Flags 1 mark only the frame count, so bytes and the encoder delays stay empty.
    info.resize(417);
    const std::optional<MpegStreamInfo> counted = parseMpegStreamInfo(*stream, info);
    ASSERT_TRUE(counted);
    EXPECT_EQ(counted->frames, 7U);
    EXPECT_FALSE(counted->bytes);
    EXPECT_FALSE(counted->encoderDelay);

    // VBRI: 32 bytes after the header, whatever the channels.
    QByteArray vbri = header({}) + QByteArray(32, '\0') + "VBRI" + QByteArray(6, '\0') + word(5000) + word(12);
    // The six zero bytes fill the fields before the counts. VBRI gives the byte count before the
    // frame count, the reverse of Xing.
    vbri.resize(417);
    const std::optional<MpegStreamInfo> fraunhofer = parseMpegStreamInfo(*stream, vbri);
    ASSERT_TRUE(fraunhofer);
    EXPECT_EQ(fraunhofer->bytes, 5000U);
    EXPECT_EQ(fraunhofer->frames, 12U);

    // A frame with no Xing, Info or VBRI header yields no stream info.
    EXPECT_FALSE(parseMpegStreamInfo(*stream, silentFrame()));
}

TEST(MpegFrames, TagsAtTheEndGiveTheirSizes)
{
    const QByteArray audio = silentFrame() + silentFrame();
    QByteArray id3v1 = "TAG" + QByteArray(125, ' ');
    // APE: the size counts the items and the 32-byte footer; a flag in the
    // footer tells of a 32-byte header before the items.
    const auto apeFooter = [](uint32_t size, bool header) {
        QByteArray footer = "APETAGEX" + QByteArray(24, '\0');
        for (int i = 0; i < 4; ++i)
            footer[12 + i] = char(size >> (8 * i));
        footer[23] = char(header ? 0x80 : 0);
        return footer;
    };
    // 40 item bytes plus the 32-byte footer make the 72 the footer states. With a header, the tag
    // spans 72 + 32 = 104 bytes, more than the stated size.
    const QByteArray apeItems(40, 'i');
    // ID3v2 with a footer: ten bytes, the size in four 7-bit bytes.
    const QByteArray id3Body(300, 'b');
    // The 0x10 flag says a footer exists. The 7-bit size bytes 0x02 and 0x2C give 2 × 128 + 44 =
    // 300, so the tag spans 10 + 300 + 10 = 320 bytes.
    const QByteArray id3Footer = QByteArray("3DI\x04\x00\x10", 6) + QByteArray("\x00\x00\x02\x2C", 4);
    // Lyrics3 v2 ends in a six-digit size and LYRICS200. The size counts 11 + 20 = 31 bytes, and
    // adding the 15-byte trailer gives 46.
    const QByteArray lyrics = "LYRICSBEGIN" + QByteArray(20, 'l');

    // ID3v1 is 3 + 125 = 128 bytes. A size with a sign or with leading spaces is not all digits,
    // so it yields no tag.
    const struct {
        const char* name;
        QByteArray tail;
        qsizetype size;
    } cases[] = {
        { "nothing", audio, 0 },
        { "ID3v1", audio + id3v1, 128 },
        { "APE without header", audio + apeItems + apeFooter(72, false), 72 },
        { "APE with header", audio + QByteArray(32, 'h') + apeItems + apeFooter(72, true), 104 },
        { "ID3v2 with footer", audio + QByteArray(10, 'h') + id3Body + id3Footer, 320 },
        { "Lyrics3 v2", audio + lyrics + "000031LYRICS200", 46 },
        { "Lyrics3 v2 with a signed size", audio + lyrics + QByteArray("-1113\0LYRICS200", 15), 0 },
        { "Lyrics3 v2 with spaces in its size", audio + lyrics + "  0031LYRICS200", 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(trailingTagSize(c.tail), c.size) << c.name;
    // Only the leading bytes are checked: an ID3v2 or APE signature is a tag, and a frame header
    // is not.
    EXPECT_TRUE(startsWithTag("ID3\x04"));
    EXPECT_TRUE(startsWithTag("APETAGEX"));
    EXPECT_FALSE(startsWithTag(silentFrame()));
}
