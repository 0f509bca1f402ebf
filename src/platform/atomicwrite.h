#pragma once

#include <QByteArray>
#include <QString>

namespace lyrio {

// How a write meets the disk.
enum class WriteDurability {
    // The bytes reach the disk before the rename: the content survives a
    // power failure. Costs milliseconds per file.
    flushed,
    // The rename follows the write at once: a killed process still leaves
    // the old or the new content, but a power failure may lose the new file.
    // For data that can be made again: caches, copies' cover sidecars.
    cached,
};

// Writes bytes through a temporary file and a rename, so the file holds
// either its old or its new content. Creates missing parent folders.
// Returns an empty text on success, else the error's description. Any
// thread.
[[nodiscard]] QString writeAtomically(
    const QString& path, const QByteArray& bytes, WriteDurability durability = WriteDurability::flushed);

// Gives an existing file a second name (a hard link) through a temporary
// name and a rename, so path holds either its old content or the file's.
// The two names share one content: for files nobody changes in place.
// Returns an empty text on success, else the error's description (another
// file system, a file system without links, a missing file). Any thread.
[[nodiscard]] QString linkAtomically(const QString& existing, const QString& path);

} // namespace lyrio
