/*
 * Checks MediaStore::component, which turns any text into a single path component. Blank text
 * becomes "Unknown", "/" and ":" become the division slash U+2215, surrounding whitespace is
 * trimmed, and a leading dot gets an underscore prefix. Names over 200 UTF-8 bytes become their
 * first 175 bytes, a dash and 16 hex digits of their SHA-256.
 */
#include "media/mediastore.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

using namespace lyrio;

TEST(Component, CleansNamesIntoOnePathComponent)
{
    const struct {
        QString text;
        QString expected;
    } cases[] = {
        { QStringLiteral("   "), QStringLiteral("Unknown") },
        { QString(), QStringLiteral("Unknown") },
        { QStringLiteral(".hidden"), QStringLiteral("_.hidden") },
        { QStringLiteral(".."), QStringLiteral("_..") },
        { QStringLiteral("AC/DC"), QStringLiteral("AC∕DC") },
        { QStringLiteral("a:b"), QStringLiteral("a∕b") },
        { QStringLiteral(" \n Kind of Blue \t"), QStringLiteral("Kind of Blue") },
        // Trimming comes before the dot rule, the slash rule before both.
        { QStringLiteral("  .x"), QStringLiteral("_.x") },
        { QStringLiteral("/x"), QStringLiteral("∕x") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(MediaStore::component(c.text), c.expected) << qPrintable(c.text);
}

TEST(Component, ShortensLongNamesWithADigestSuffix)
{
    const QString long300 = QString(300, QLatin1Char('a'));
    const QString shortened = MediaStore::component(long300);
    const QByteArray digest = QCryptographicHash::hash(long300.toUtf8(), QCryptographicHash::Sha256);
    // 175 + 1 + 16 = 192 characters.
    EXPECT_EQ(shortened.size(), 192);
    EXPECT_EQ(
        shortened, QString(175, QLatin1Char('a')) + QLatin1Char('-') + QString::fromLatin1(digest.left(8).toHex()));
    // Names that share their first 175 bytes stay distinct.
    EXPECT_NE(MediaStore::component(long300 + QLatin1Char('b')), shortened);

    // 200 bytes exactly is kept whole.
    const QString exactly200 = QString(100, QChar(0xE9));
    // 100 × é at two UTF-8 bytes each is exactly 200 bytes, the largest length kept whole.
    EXPECT_EQ(MediaStore::component(exactly200), exactly200);
    // A two-byte character cut at byte 175 becomes the replacement character.
    const QString cut = MediaStore::component(QString(101, QChar(0xE9)));
    // 101 × é is 202 bytes. After 87 whole ones (174 bytes), byte 175 splits the 88th, which
    // becomes U+FFFD, followed by the dash and the digest: 88 + 1 + 16 = 105.
    EXPECT_EQ(cut.left(88), QString(87, QChar(0xE9)) + QChar(QChar::ReplacementCharacter));
    EXPECT_EQ(cut.mid(88, 1), QStringLiteral("-"));
    EXPECT_EQ(cut.size(), 88 + 1 + 16);
}
