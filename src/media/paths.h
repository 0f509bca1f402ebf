#pragma once

#include <QString>
#include <QStringList>

namespace lyrio {

// The components of an absolute path after standardising it (no "." or ".."
// steps) and resolving symbolic links. Links are resolved in the longest
// existing leading part, so paths that do not exist yet compare correctly
// with their existing ancestors. The root "/" gives an empty list.
[[nodiscard]] QStringList resolvedPathComponents(const QString& path);

// Whether the folder's components are a strict prefix of the file's.
[[nodiscard]] bool liesStrictlyInside(const QStringList& fileComponents, const QStringList& folderComponents);

} // namespace lyrio
