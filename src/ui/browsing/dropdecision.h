#pragma once

#include <QList>
#include <QUrl>

class QMimeData;

namespace lyrio {

// The local files among dropped or pasted data; empty for anything else.
[[nodiscard]] QList<QUrl> droppedFileUrls(const QMimeData* data);

// What a drop of local files does.
enum class DropAction {
    unreadable, // no file location could be read
    import, // an ordinary import
    applyArtwork, // the one image becomes the target's artwork
    oneImageAtATime, // images among several files dropped on a cover
};

// Decides a drop of `files` (the file URLs read from it), onto a cover
// when `onArtwork`.
[[nodiscard]] DropAction decideDrop(const QList<QUrl>& files, bool onArtwork);

// Whether a file's name marks it as an image: its extension's MIME type is
// or inherits an image type. A name without extension is no image.
[[nodiscard]] bool isImageFile(const QUrl& file);

} // namespace lyrio
