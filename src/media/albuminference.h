#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace lyrio {

// The album a file gets from its place when its tags name none, or an empty
// text when it gets none. fileComponents and rootComponents are resolved
// path components (resolvedPathComponents); without a root nothing is
// managed. Inside the managed root the
// album is the first folder below the root, for files laid out as root /
// album / artist / file or deeper. Elsewhere, only with inferAlbum, it is
// the name of the file's folder, unless that is the home folder (homePath)
// or a folder that says nothing about an album (Downloads, Desktop, …).
[[nodiscard]] QString inferredAlbum(const QString& filePath, const QStringList& fileComponents,
    const std::optional<QStringList>& rootComponents, bool inferAlbum, const QString& homePath);

} // namespace lyrio
