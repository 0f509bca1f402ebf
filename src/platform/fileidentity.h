#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace lyrio {

// What tells one state of a file apart from another without reading it:
// its kind, size, times and inode. A file rewritten in place changes its
// modification or change time; a file replaced by another (even of the same
// size and modification time) changes its inode or change time. Times are
// in nanoseconds.
struct FileIdentity {
    quint32 kind = 0; // the file-type bits of st_mode
    qint64 size = 0;
    qint64 modified = 0;
    qint64 changed = 0;
    quint64 inode = 0;
    quint64 device = 0;

    [[nodiscard]] bool isRegularFile() const;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// One stat of the path (links followed); none when it does not exist or
// cannot be reached. Any thread.
[[nodiscard]] std::optional<FileIdentity> fileIdentity(const QString& path);

} // namespace lyrio
