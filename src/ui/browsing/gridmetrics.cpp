#include "ui/browsing/gridmetrics.h"

#include "model/textorder.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>

namespace lyrio {

namespace {

constexpr double minimumColumn = 216;
constexpr double minimumCard = 105;
constexpr double maximumCard = 230;
constexpr double albumTextRoom = 148;
constexpr double trackTextRoom = 165;

} // namespace

GridMetrics gridMetrics(double contentWidth, double height, qsizetype count, bool albums)
{
    GridMetrics metrics;
    const double usable = std::max(contentWidth - 2 * GridMetrics::padding, 0.0);
    const auto fit = int(std::floor((usable + GridMetrics::columnGap) / (minimumColumn + GridMetrics::columnGap)));
    metrics.columns = int(std::min<qsizetype>(std::max<qsizetype>(count, 1), std::max(fit, 1)));
    metrics.columnWidth
        = std::max((usable - (metrics.columns - 1) * GridMetrics::columnGap) / metrics.columns, 0.0);
    const double room = albums ? albumTextRoom : trackTextRoom;
    metrics.cardSize = std::min(metrics.columnWidth, std::clamp((height - room) / 2, minimumCard, maximumCard));
    return metrics;
}

double lastRowShift(qsizetype position, qsizetype count, const GridMetrics& metrics)
{
    const qsizetype rest = count % metrics.columns;
    if (rest == 0 || position < count - rest)
        return 0;
    return (metrics.columnWidth + GridMetrics::columnGap) * double(metrics.columns - rest) / 2;
}

namespace {

// Most keys start with a plain ASCII character that no mark follows:
// folding leaves it as it is, bar its case. Lists of 100,000 tracks ask for
// the letter of every row, so these skip the normalisation. 0 for the rest.
char16_t plainLetter(const QString& key)
{
    qsizetype start = 0;
    while (start < key.size() && key.at(start).isSpace())
        ++start;
    if (start == key.size() || key.at(start).unicode() >= 0x80
        || (start + 1 < key.size() && key.at(start + 1).unicode() >= 0x80))
        return 0;
    return key.at(start).toUpper().unicode();
}

} // namespace

QString indexLetter(const QString& key)
{
    if (const char16_t plain = plainLetter(key))
        return QString(QChar(plain));
    // Only the start of the key matters; folding it all would cost a whole
    // pass over long names for every item.
    const QString folded = foldForSearch(key.trimmed().left(8)).trimmed();
    if (folded.isEmpty())
        return {};
    // A surrogate pair is one character.
    const qsizetype length = folded.at(0).isHighSurrogate() && folded.size() > 1 ? 2 : 1;
    return folded.left(length).toUpper();
}

const QStringList& indexAlphabet()
{
    static const QStringList letters = [] {
        QStringList list;
        for (const QChar c : QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"))
            list.append(QString(c));
        return list;
    }();
    return letters;
}

std::vector<std::pair<QString, qsizetype>> firstByLetter(qsizetype count, const std::function<QString(qsizetype)>& key)
{
    std::vector<std::pair<QString, qsizetype>> targets;
    QSet<QString> seen;
    int lettersSeen = 0;
    const QStringList& alphabet = indexAlphabet();
    // The plain letters already recorded, so that the rows after the first
    // of each cost no text of their own.
    std::array<bool, 0x80> seenPlain{};
    for (qsizetype i = 0; i < count && lettersSeen < alphabet.size(); ++i) {
        const QString rowKey = key(i);
        const char16_t plain = plainLetter(rowKey);
        if (plain && seenPlain[plain])
            continue;
        QString letter = plain ? QString(QChar(plain)) : indexLetter(rowKey);
        const bool known = seen.contains(letter);
        if (letter.size() == 1 && letter.at(0).unicode() < 0x80)
            seenPlain[letter.at(0).unicode()] = true;
        if (known)
            continue;
        seen.insert(letter);
        if (alphabet.contains(letter))
            ++lettersSeen;
        targets.emplace_back(std::move(letter), i);
    }
    return targets;
}

} // namespace lyrio
