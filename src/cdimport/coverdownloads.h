#pragma once

#include "model/albumid.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace lyrio {

class ArtworkLibrary;

// The cover downloads begun with CD imports, and the covers the imported
// copies carry in their tags. The CD sheet begins a download and may go
// before the tracks are copied; whoever writes the copies' tags then asks for
// the album's cover, which waits for that download. One set per artwork
// library, kept as its child.
//
// Main thread only.
class CoverDownloads : public QObject {
    Q_OBJECT

public:
    // The downloads of `artwork`, made on first use.
    [[nodiscard]] static CoverDownloads& of(ArtworkLibrary& artwork);

    // Begins downloading the album's front cover into the artwork library
    // (ArtworkLibrary::downloadCover, of the release when given). Its outcome
    // shows only there: a failure stores nothing.
    void begin(const AlbumID& album, const std::optional<QString>& releaseID);
    // The album's custom cover (an image file's bytes) once the download
    // last begun for it, if any, has ended; empty when it has none. A
    // download ends on its own (its requests time out) and never fails here.
    [[nodiscard]] QCoro::Task<QByteArray> coverForTags(AlbumID album);

private:
    explicit CoverDownloads(ArtworkLibrary& artwork);

    ArtworkLibrary& m_artwork;
    // Shared with those who wait for them; finished ones stay until the
    // album's next download, as waiting for them costs nothing.
    QHash<AlbumID, std::shared_ptr<QCoro::Task<>>> m_downloads;
};

} // namespace lyrio
