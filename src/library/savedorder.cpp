#include "library/savedorder.h"

#include "model/textorder.h"

#include <algorithm>
#include <iterator>

namespace lyrio {

const QStringList& SavedOrder::of(const QSet<QString>& paths)
{
    QStringList added;
    for (const QString& path : paths) {
        if (!m_paths.contains(path))
            added.append(path);
    }
    sortPlainText(added);
    if (m_paths.size() + added.size() == paths.size()) {
        // A binary search per added path rather than a comparison per saved
        // one: an import chunk adds a few dozen paths to maybe 100,000.
        QStringList merged;
        merged.reserve(paths.size());
        auto from = m_sorted.cbegin();
        for (QString& path : added) {
            const auto to = std::upper_bound(from, m_sorted.cend(), path, plainTextLess);
            std::copy(from, to, std::back_inserter(merged));
            merged.append(std::move(path));
            from = to;
        }
        std::copy(from, m_sorted.cend(), std::back_inserter(merged));
        m_sorted = std::move(merged);
    } else {
        m_sorted = QStringList(paths.begin(), paths.end());
        sortPlainText(m_sorted);
    }
    m_paths = paths;
    return m_sorted;
}

} // namespace lyrio
