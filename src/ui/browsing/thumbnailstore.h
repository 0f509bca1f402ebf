#pragma once

#include "model/artwork.h"

#include <QImage>
#include <QString>

#include <mutex>

namespace lyrio {

// Thumbnails kept on disk between runs, ready to paint: the pixels exactly as
// the thumbnail cache holds them, one file per artwork and pixel size, named
// by the artwork's digest. Reading one costs a fraction of a millisecond
// where decoding the original costs milliseconds (tens for a large image),
// so the covers on screen at start are painted in the first frame.
//
// A file belongs to the artwork whose digest and byte count it records;
// anything else (another image's file under this name, a file cut short, an
// older layout) reads as no thumbnail, and the cover is decoded from the
// original again. Bounded in bytes: past the bound, the thumbnails used
// least recently go. Files are written atomically; every member may be
// called from any thread.
class ThumbnailStore {
public:
    explicit ThumbnailStore(QString folder, qint64 maximumBytes = defaultBytes);

    // Room for the covers of a few screens at the largest tile size.
    static constexpr qint64 defaultBytes = 96LL * 1024 * 1024;

    // The user's cache folder + "/Thumbnails". Files there can be deleted at
    // any time; they are made again when their cover is next shown.
    [[nodiscard]] static QString standardFolder();

    [[nodiscard]] const QString& folder() const { return m_folder; }

    // The thumbnail of `art` made for `pixels`; null when there is none.
    // Counts as a use of it.
    [[nodiscard]] QImage load(const Artwork& art, int pixels) const;

    // Keeps `image`, the thumbnail of `art` made for `pixels`, replacing an
    // earlier one of that size; then removes the least recently used
    // thumbnails while the store holds more than its bound. False when the
    // file could not be written.
    bool save(const Artwork& art, int pixels, const QImage& image);

    // The file of the thumbnail of `art` for `pixels`.
    [[nodiscard]] QString fileOf(const Artwork& art, int pixels) const;

private:
    void trim(qint64 added);

    QString m_folder;
    qint64 m_maximumBytes;
    std::mutex m_mutex;
    // The bytes of the folder's files as last counted plus those written
    // since; negative until counted.
    qint64 m_bytes = -1;
};

} // namespace lyrio
