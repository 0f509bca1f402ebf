/*
 * Tests three ways of handling text. The first is a plain order by code point once texts are
 * composed. The second is a locale collator that ignores case and compares digits as numbers. The
 * third is folding for search, which drops case and diacritics.
 */
#include "model/textorder.h"

#include <gtest/gtest.h>

using namespace lyrio;

TEST(TextOrder, PlainOrderIsByCodePointAfterComposition)
{
    QStringList texts{QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("ab"),
                      QStringLiteral("\U0001F600"), QStringLiteral("\uFF21"), QStringLiteral("\uE000"),
                      QStringLiteral("\uD7FF"), QStringLiteral("a\U00010000"), QStringLiteral("a\uFFFD")};
    // Comparison is by code point, not by UTF-16 unit. U+10000 is stored as the units D800 DC00,
    // which would sort before FFFD by units, but as a code point it sorts after.
    sortPlainText(texts);
    // Upper case before lower case, a text before its longer forms, and a
    // character beyond U+FFFF after every one below it.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("ab"),
                                  QStringLiteral("a\uFFFD"), QStringLiteral("a\U00010000"), QStringLiteral("b"),
                                  QStringLiteral("\uD7FF"), QStringLiteral("\uE000"), QStringLiteral("\uFF21"),
                                  QStringLiteral("\U0001F600")}));
    // Decomposed and precomposed é compose alike, so neither is less than the other.
    EXPECT_FALSE(plainTextLess(QStringLiteral("Cafe\u0301"), QStringLiteral("Caf\u00e9")));
    EXPECT_FALSE(plainTextLess(QStringLiteral("Caf\u00e9"), QStringLiteral("Cafe\u0301")));

    // Sorting compares the composed forms but keeps the texts as written.
    QStringList paths{QStringLiteral("/Cafz"), QStringLiteral("/Cafe\u0301s"), QStringLiteral("/Caf\u00e9"),
                      QStringLiteral("/Cafa")};
    sortPlainText(paths);
    EXPECT_EQ(paths, (QStringList{QStringLiteral("/Cafa"), QStringLiteral("/Cafz"), QStringLiteral("/Caf\u00e9"),
                                  QStringLiteral("/Cafe\u0301s")}));
}

TEST(TextOrder, StandardComparisonIgnoresCaseAndComparesNumbers)
{
    const QCollator collator = standardCollator(QLocale(QLocale::English, QLocale::UnitedStates));
    // Numeric comparison puts 2 before 10, where a character order would put '1' first.
    EXPECT_LT(collator.compare(QStringLiteral("Track 2"), QStringLiteral("Track 10")), 0);
    EXPECT_EQ(collator.compare(QStringLiteral("apple"), QStringLiteral("Apple")), 0);
}

TEST(TextOrder, SearchFoldingIgnoresCaseAndDiacritics)
{
    struct Case {
        const char* text;
        const char* query;
        bool found;
    };
    // Folding covers the accented letters and also Ø, Ł and Đ, Æ to 'ae' and ß to 'ss'. Whitespace
    // is left as it is, so a trailing or doubled space in the query finds nothing.
    const Case cases[] = {
        {"Céline Dion", "celine", true}, {"Kind of Blue", "BLUE", true}, {"Sigur Rós", "ros", true},
        {"Røyksopp", "royk", true},      {"Æon", "aeon", true},          {"Straße", "strasse", true},
        {"Łódź", "lodz", true},          {"Đorđe", "dorde", true},       {"Blue", "blue ", false},
        {"Blue Train", "blue  train", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(standardContains(QString::fromUtf8(c.text), QString::fromUtf8(c.query)), c.found)
            << c.text << " / " << c.query;
}

TEST(TextOrder, SearchFoldingOfPlainAsciiIsItsLowerCase)
{
    QString ascii;
    // Every code point below 0x80, control characters included.
    for (char16_t c = 0; c < 0x80; ++c)
        ascii.append(QChar(c));
    QString lower = ascii;
    for (QChar& c : lower) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 0x20);
    }
    // Only A to Z change; every other ASCII character, punctuation and controls included, folds to
    // itself.
    EXPECT_EQ(foldForSearch(ascii), lower);
    // Past ASCII the general rules apply, to the whole text.
    EXPECT_EQ(foldForSearch(ascii + QStringLiteral("É")), lower + QLatin1Char('e'));
}
