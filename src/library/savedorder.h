#pragma once

#include <QSet>
#include <QStringList>

namespace lyrio {

// The saved paths in plain text order, kept from one save to the next. An
// import saves after every chunk; sorting all paths each time would cost
// a sort of the whole library per chunk, so the paths added since the last
// save are sorted on their own and merged in, one pass over the rest. Any
// removal sorts everything again.
class SavedOrder {
public:
    [[nodiscard]] const QStringList& of(const QSet<QString>& paths);

private:
    QSet<QString> m_paths; // as of the last call; shares the caller's data
    QStringList m_sorted;
};

} // namespace lyrio
