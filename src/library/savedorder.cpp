#include "library/savedorder.h"

#include "model/textorder.h"

#include <algorithm>
#include <iterator>

namespace lyrio {

namespace {

bool isStrictlyOrdered(const QStringList& texts)
{
    return std::adjacent_find(texts.cbegin(), texts.cend(), [](const QString& a, const QString& b) {
               return !plainTextLess(a, b);
           }) == texts.cend();
}

} // namespace

void SavedOrder::seed(QStringList stored, const QSet<QString>& paths)
{
    // A duplicate or an out-of-order path means the list was written by
    // hand or by something else; the set is the truth then.
    if (stored.size() == paths.size() && isStrictlyOrdered(stored)) {
        m_sorted = std::move(stored);
        return;
    }
    m_sorted = QStringList(paths.begin(), paths.end());
    sortPlainText(m_sorted);
}

void SavedOrder::insert(QStringList added)
{
    if (added.isEmpty())
        return;
    // Callers that can sort elsewhere hand them over sorted.
    if (!isStrictlyOrdered(added))
        sortPlainText(added);
    // A binary search per added path rather than a comparison per saved
    // one: an import chunk adds a few dozen paths to maybe 100,000.
    QStringList merged;
    merged.reserve(m_sorted.size() + added.size());
    auto from = m_sorted.cbegin();
    for (QString& path : added) {
        const auto to = std::upper_bound(from, m_sorted.cend(), path, plainTextLess);
        std::copy(from, to, std::back_inserter(merged));
        merged.append(std::move(path));
        from = to;
    }
    std::copy(from, m_sorted.cend(), std::back_inserter(merged));
    m_sorted = std::move(merged);
}

void SavedOrder::remove(const QSet<QString>& removed)
{
    if (!removed.isEmpty())
        m_sorted.removeIf([&](const QString& path) { return removed.contains(path); });
}

} // namespace lyrio
