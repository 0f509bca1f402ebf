#pragma once

#include <QByteArray>
#include <QString>

namespace lyrio {

// Writes bytes through a temporary file and a rename, so the file holds
// either its old or its new content. Creates missing parent folders.
// Returns an empty text on success, else the error's description.
[[nodiscard]] QString writeAtomically(const QString& path, const QByteArray& bytes);

} // namespace lyrio
