#include "model/textorder.h"

#include <QHash>

#include <algorithm>
#include <utility>
#include <vector>

namespace lyrio {

namespace {

// Compares code points, not UTF-16 units: surrogate pairs sort after U+FFFF.
bool codePointsLess(const QString& a, const QString& b)
{
    const auto ua = a.toUcs4();
    const auto ub = b.toUcs4();
    return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end());
}

bool hasSurrogates(const QString& s)
{
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.isSurrogate(); });
}

// The plain text order of two texts already in NFC.
bool normalizedLess(const QString& a, const QString& b)
{
    if (!hasSurrogates(a) && !hasSurrogates(b))
        return QStringView(a).compare(QStringView(b), Qt::CaseSensitive) < 0;
    return codePointsLess(a, b);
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
    return normalizedLess(a.normalized(QString::NormalizationForm_C), b.normalized(QString::NormalizationForm_C));
}

void sortPlainText(QStringList& texts)
{
    // Each text is normalised once rather than at every comparison.
    std::vector<std::pair<QString, QString>> keyed;
    keyed.reserve(std::size_t(texts.size()));
    for (QString& text : texts)
        keyed.emplace_back(text.normalized(QString::NormalizationForm_C), std::move(text));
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
