#include "import/importchunk.h"

#include "import/copyentry.h"
#include "media/mediastore.h"
#include "platform/fileerror.h"

namespace lyrio {

ChunkEntry readChunkFile(const QUrl& url, bool copy, const QUrl& root, FormatSet formats)
{
    ChunkEntry entry;
    if (copy) {
        entry.track = Track::read(url, true, root, formats);
    } else {
        entry.cached = restoredEntry(url, root);
        entry.track = entry.cached ? entry.cached->track : Track::read(url, false, root);
    }
    return entry;
}

void copyChunkFile(ChunkEntry& entry, const QUrl& root)
{
    if (!entry.track)
        return;
    const Track source = *entry.track;
    // A file imported before, or the twin of one, is not copied again: its
    // managed copy is the track. Its sidecars may not be the ones this copy
    // would have got: it is read as it lies.
    if (auto existing = MediaStore::existingCopy(source, root)) {
        entry.track = std::move(*existing);
        entry.cached = restoredEntry(entry.track->url(), root);
        return;
    }
    const QString folder = copyFolder(source, root);
    const auto before = fileIdentity(folder);
    try {
        entry.track = MediaStore::copy(source, root, true, std::nullopt);
        entry.cached = copiedEntry(*entry.track, source.url(), root);
    } catch (const FileError& error) {
        entry.copyError = error.description();
    }
    // A step only for a copy made where it was expected: the folder then
    // changed by the copy alone.
    if (entry.copyError || folderOf(entry.track->path()) != folder)
        return;
    const auto after = entry.cached ? std::optional(entry.cached->stamp.folder) : fileIdentity(folder);
    if (before && after && *before != *after)
        entry.step = FolderStep{folder, *before, *after};
}

} // namespace lyrio
