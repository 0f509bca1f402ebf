#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace lyrio {

// The card grid's layout for a browsing content width B, a region height H
// and N cards, in points.
struct GridMetrics {
    int columns = 1;
    double columnWidth = 0; // w
    double cardSize = 0; // s, the cover's side
    static constexpr double padding = 26; // leading and trailing, grid layout
    static constexpr double verticalPadding = 10;
    static constexpr double columnGap = 18;
    static constexpr double rowGap = 17;
};

// Album cards keep more room under the cover than track cards do.
[[nodiscard]] GridMetrics gridMetrics(double contentWidth, double height, qsizetype count, bool albums);

// How far right the card at `position` moves so that a last row that is not
// full sits centred; 0 for every other card.
[[nodiscard]] double lastRowShift(qsizetype position, qsizetype count, const GridMetrics& metrics);

// The letter a sort key files under: its first character after folding case
// and diacritics and trimming white space, upper-cased; empty for an empty key.
[[nodiscard]] QString indexLetter(const QString& key);

// The 26 letters the alphabet index offers.
[[nodiscard]] const QStringList& indexAlphabet();

// For each letter, the position of the first of `count` items (in display
// order) whose key files under it. Keys starting with a digit or a symbol
// get entries of their own, which no index letter reaches.
[[nodiscard]] std::vector<std::pair<QString, qsizetype>> firstByLetter(qsizetype count,
                                                                      const std::function<QString(qsizetype)>& key);

} // namespace lyrio
