#pragma once

#include <QSet>
#include <QStringList>

namespace lyrio {

// The saved paths in plain text order, kept from one save to the next. An
// import saves after every chunk; sorting all paths each time would cost
// a sort of the whole library per chunk, so the paths added are sorted on
// their own and merged in, and removals filter the order in one pass.
class SavedOrder {
public:
    // Takes the stored list as the order when it already is one (it is
    // whenever this class wrote it), so the first save after start-up
    // does not sort the whole library; anything else is sorted.
    void seed(QStringList stored, const QSet<QString>& paths);
    // The paths must be new to the order and distinct.
    void insert(QStringList added);
    void remove(const QSet<QString>& removed);

    [[nodiscard]] const QStringList& paths() const { return m_sorted; }

private:
    QStringList m_sorted;
};

} // namespace lyrio
