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
        QStringList merged;
        merged.reserve(paths.size());
        std::merge(std::make_move_iterator(m_sorted.begin()), std::make_move_iterator(m_sorted.end()),
            std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()), std::back_inserter(merged),
            plainTextLess);
        m_sorted = std::move(merged);
    } else {
        m_sorted = QStringList(paths.begin(), paths.end());
        sortPlainText(m_sorted);
    }
    m_paths = paths;
    return m_sorted;
}

} // namespace lyrio
