#pragma once

#include <QString>

#include <optional>

namespace lyrio {

// A file in `folder` (not hidden, with the source's extension in any case)
// whose bytes are the source's: the same size and the same SHA-256. The
// source's bytes are read at most once, and only when a file of its size is
// there; so are those of each file of that size. None when there is no such
// file or a file cannot be read. The source itself counts when it lies in
// the folder. Any thread.
[[nodiscard]] std::optional<QString> fileWithSameContent(const QString& folder, const QString& source);

} // namespace lyrio
