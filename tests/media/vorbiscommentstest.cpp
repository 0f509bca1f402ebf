/*
 * Checks how single Vorbis comments are folded into TagFacts. A key, matched without regard to
 * case, picks the title, artist, album or picture, and the text after its '=' becomes the value.
 * Comments are applied in order to one TagFacts, so a later accepted value replaces an earlier
 * one, while a rejected comment leaves it alone. Pictures come either from a base64 FLAC picture
 * block, where every length field must fit, or from COVERART, whose base64 is the image itself;
 * both go through strict base64 decoding.
 */
#include "media/vorbiscomments.h"

#include <QtEndian>

#include <gtest/gtest.h>

using namespace lyrio;

namespace {

// Four bytes, most significant first, as each integer field of a FLAC picture block is stored; 3
// becomes 00 00 00 03.
QByteArray number(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// A FLAC picture block around the image; dataLength overrides its length.
QByteArray pictureBlock(const QByteArray& image, std::optional<quint32> dataLength = std::nullopt)
{
    // Fields in order: picture type 3, a 10-byte MIME type, a 5-byte description, width 64, height
    // 48, depth 24, colour count 0, then the data length and the data. The lengths 10 and 5 match
    // the literal texts.
    return number(3) + number(10) + "image/jpeg" + number(5) + "front" + number(64) + number(48) + number(24)
        + number(0) + number(dataLength.value_or(quint32(image.size()))) + image;
}

// Applies the comments in order to one fresh TagFacts, so later comments see what earlier ones
// set.
TagFacts apply(std::initializer_list<QByteArray> comments)
{
    TagFacts facts;
    for (const QByteArray& comment : comments)
        applyVorbisComment(comment, facts);
    return facts;
}

} // namespace

TEST(VorbisComments, KeysValuesAndEqualsSigns)
{
    // Each row is one comment with the title, artist and album it should leave. Leading '=' signs
    // are skipped before the key, so '==ALBUM==x' gives the key ALBUM and the value '=x'. Values
    // that are empty or only whitespace are dropped, others keep their spaces, and an unlisted key
    // such as GENRE sets nothing.
    const struct {
        QByteArray comment;
        std::optional<QString> title;
        std::optional<QString> artist;
        std::optional<QString> album;
    } cases[] = {
        { "TITLE=So What", QStringLiteral("So What"), {}, {} },
        { "title=lower key", QStringLiteral("lower key"), {}, {} },
        { "TITLE=   ", {}, {}, {} },
        { "TITLE= \n\t", {}, {}, {} },
        { "TITLE=  padded  ", QStringLiteral("  padded  "), {}, {} },
        { "ARTIST=a=b=c", {}, QStringLiteral("a=b=c"), {} },
        { "=value", {}, {}, {} },
        { "=ARTIST=value", {}, QStringLiteral("value"), {} },
        { "==ALBUM==x", {}, {}, QStringLiteral("=x") },
        { "ALBUM", {}, {}, {} },
        { "ALBUM=", {}, {}, {} },
        { "=", {}, {}, {} },
        { "GENRE=Jazz", {}, {}, {} },
        { "ALBUM=Kind of Blü", {}, {}, QStringLiteral("Kind of Blü") },
    };
    for (const auto& c : cases) {
        const TagFacts facts = apply({ c.comment });
        EXPECT_EQ(facts.title, c.title) << c.comment.constData();
        EXPECT_EQ(facts.artist, c.artist) << c.comment.constData();
        EXPECT_EQ(facts.album, c.album) << c.comment.constData();
        // No text comment may set the picture.
        EXPECT_FALSE(facts.art) << c.comment.constData();
    }
    // A later comment overrides an earlier one; an ignored one does not.
    EXPECT_EQ(apply({ "TITLE=first", "TITLE=second", "TITLE= " }).title, QStringLiteral("second"));
}

TEST(VorbisComments, PicturesFromBlocksAndCoverArt)
{
    const QByteArray first = "first image";
    const QByteArray second = "second image";
    // Keys match without regard to case, so the lower-case second block replaces the first.
    const QByteArray firstComment = "METADATA_BLOCK_PICTURE=" + pictureBlock(first).toBase64();
    EXPECT_EQ(apply({ firstComment }).art, first);
    EXPECT_EQ(apply({ firstComment, "metadata_block_picture=" + pictureBlock(second).toBase64() }).art, second);

    // Pictures that do not decode leave the earlier one in place.
    const QByteArray broken[] = {
        "METADATA_BLOCK_PICTURE=" + pictureBlock(second, quint32(second.size() + 1)).toBase64(),
        "METADATA_BLOCK_PICTURE=" + pictureBlock(second, 0xFFFFFFFF).toBase64(),
        "METADATA_BLOCK_PICTURE=" + pictureBlock(second).toBase64().insert(8, ' '),
        "METADATA_BLOCK_PICTURE=" + pictureBlock(second).toBase64().insert(8, '\n'),
        "METADATA_BLOCK_PICTURE=" + pictureBlock(second).toBase64(QByteArray::OmitTrailingEquals) + "!",
        "METADATA_BLOCK_PICTURE=AAAA",
        "COVERART=not base64",
    };
    // Each broken picture follows a good one. The cases are a data length one byte past the end, a
    // length of 0xFFFFFFFF that must not wrap, a space or newline inside the base64, a character
    // after unpadded base64, base64 too short for a block, and COVERART that is not base64.
    for (const QByteArray& comment : broken)
        EXPECT_EQ(apply({ firstComment, comment }).art, first) << comment.constData();

    // COVERART carries the image itself, checked for nothing.
    EXPECT_EQ(apply({ firstComment, "COVERART=" + second.toBase64() }).art, second);
    // Bytes after the image are ignored.
    EXPECT_EQ(
        apply({ "METADATA_BLOCK_PICTURE=" + QByteArray(pictureBlock(first) + "trailing").toBase64() }).art, first);
}

TEST(VorbisComments, PictureBlockNeedsEveryLengthToFit)
{
    const QByteArray block = pictureBlock("img");
    EXPECT_EQ(pictureFromBlock(block), QByteArray("img"));
    // Every cut shorter than the whole block fails, down to nothing.
    for (qsizetype size = 0; size < block.size(); ++size)
        EXPECT_FALSE(pictureFromBlock(block.left(size))) << size;
    // An empty image is a success giving an empty array, unlike a cut block, which gives no value.
    EXPECT_EQ(pictureFromBlock(pictureBlock(QByteArray())), QByteArray());
}

TEST(VorbisComments, StrictBase64)
{
    // Padding is required and may sit only at the end, whitespace and the '-' and '_' of the URL
    // alphabet are refused, and padding beyond a full group fails; 'aGk=' decodes to 'hi'.
    EXPECT_EQ(strictBase64("aGk="), QByteArray("hi"));
    EXPECT_EQ(strictBase64("aGkh"), QByteArray("hi!"));
    for (const char* text : { "aGk", "aG k=", "aGk=\n", "a=Gk", "====", "aGk=====", "a-_k", "aG==aGk=" })
        EXPECT_FALSE(strictBase64(text)) << text;
}
