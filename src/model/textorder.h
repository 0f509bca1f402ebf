#pragma once

#include <QCollator>
#include <QLocale>
#include <QString>
#include <QStringList>

namespace lyrio {

// Plain text order: Unicode code points after canonical composition.
// Used for saved paths and file lists.
[[nodiscard]] bool plainTextLess(const QString& a, const QString& b);
void sortPlainText(QStringList& texts);

// The locale the localized comparisons follow: the user's, or en_US when the
// process runs in the C locale (where Qt would silently drop numeric mode).
[[nodiscard]] QLocale collationLocale();

// The localized standard comparison: case-insensitive, digit runs compared by
// value, rules of the given locale. Each thread needs its own instance.
[[nodiscard]] QCollator standardCollator(const QLocale& locale = collationLocale());

// Case- and diacritic-insensitive form of a text for containment tests:
// compatibility decomposition, combining marks dropped, case folded, and the
// letters that carry no separable mark (ø, æ, ß, ł, đ, …) spelt as base letters.
[[nodiscard]] QString foldForSearch(const QString& text);

// The localized standard containment test for texts already folded.
[[nodiscard]] inline bool foldedContains(const QString& foldedText, const QString& foldedQuery)
{
    return foldedText.contains(foldedQuery);
}

// Convenience for one-off tests; folds both texts.
[[nodiscard]] bool standardContains(const QString& text, const QString& query);
// Equality ignoring case and diacritics.
[[nodiscard]] bool foldedEquals(const QString& a, const QString& b);

} // namespace lyrio
