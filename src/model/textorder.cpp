#include "model/textorder.h"

#include <QHash>

#include <algorithm>
#include <utility>
#include <vector>

namespace lyrio {

namespace {

// The text in NFC. Below U+0300 no character decomposes or combines, and
// most texts (paths above all) have nothing else: they are returned as
// they are, without the cost of normalising.
QString composed(const QString& text)
{
    const bool plain = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x300; });
    return plain ? text : text.normalized(QString::NormalizationForm_C);
}

// The plain text order of two texts already in NFC: by code point. UTF-16
// units sort the same way except where a surrogate (half of a code point
// above U+FFFF) meets a unit of U+E000–U+FFFF, so only the first differing
// pair of units is looked at, ranked so that surrogates come last.
bool normalizedLess(QStringView a, QStringView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    const auto [left, right] = std::mismatch(a.begin(), a.begin() + common, b.begin());
    if (left == a.begin() + common)
        return a.size() < b.size();
    const auto rank = [](char16_t unit) -> int {
        if (unit >= 0xD800 && unit <= 0xDFFF)
            return unit + 0x2000;
        return unit >= 0xE000 ? unit - 0x800 : unit;
    };
    return rank(left->unicode()) < rank(right->unicode());
}

const QHash<char32_t, QString>& inseparableLetters()
{
    static const QHash<char32_t, QString> table{
        {U'ø', QStringLiteral("o")}, {U'æ', QStringLiteral("ae")}, {U'ß', QStringLiteral("ss")},
        {U'ł', QStringLiteral("l")}, {U'đ', QStringLiteral("d")}, {U'œ', QStringLiteral("oe")},
        {U'þ', QStringLiteral("th")}, {U'ð', QStringLiteral("d")}, {U'ı', QStringLiteral("i")},
        {U'ħ', QStringLiteral("h")}, {U'ŧ', QStringLiteral("t")}, {U'ŀ', QStringLiteral("l")},
        {U'ƒ', QStringLiteral("f")}, {U'ĸ', QStringLiteral("k")}, {U'ŋ', QStringLiteral("n")},
        {U'ſ', QStringLiteral("s")}, {U'ʼ', QStringLiteral("'")},
    };
    return table;
}

} // namespace

bool plainTextLess(const QString& a, const QString& b)
{
    return normalizedLess(composed(a), composed(b));
}

void sortPlainText(QStringList& texts)
{
    // Each text is normalised once rather than at every comparison.
    std::vector<std::pair<QString, QString>> keyed;
    keyed.reserve(std::size_t(texts.size()));
    for (QString& text : texts)
        keyed.emplace_back(composed(text), std::move(text));
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return normalizedLess(a.first, b.first); });
    for (qsizetype i = 0; i < texts.size(); ++i)
        texts[i] = std::move(keyed[std::size_t(i)].second);
}

QLocale collationLocale()
{
    const QLocale system = QLocale::system();
    if (system.language() == QLocale::C)
        return QLocale(QLocale::English, QLocale::UnitedStates);
    return system;
}

QCollator standardCollator(const QLocale& locale)
{
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    return collator;
}

QString foldForSearch(const QString& text)
{
    // Plain ASCII neither decomposes nor carries marks, and folds to lower
    // case: most names are spared the general path's copies.
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; }))
        return text.toLower();
    const QString decomposed = text.normalized(QString::NormalizationForm_KD).toCaseFolded();
    QString folded;
    folded.reserve(decomposed.size());
    const auto& table = inseparableLetters();
    for (char32_t c : decomposed.toUcs4()) {
        const auto category = QChar::category(c);
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing
            || category == QChar::Mark_SpacingCombining)
            continue;
        if (c < 0x80) {
            folded.append(QChar(c));
            continue;
        }
        const auto replacement = table.constFind(c);
        if (replacement != table.cend())
            folded.append(*replacement);
        else
            folded.append(QString::fromUcs4(&c, 1));
    }
    return folded;
}

bool standardContains(const QString& text, const QString& query)
{
    return foldedContains(foldForSearch(text), foldForSearch(query));
}

bool foldedEquals(const QString& a, const QString& b)
{
    return foldForSearch(a) == foldForSearch(b);
}

} // namespace lyrio
