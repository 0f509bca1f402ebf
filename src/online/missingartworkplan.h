#pragma once

#include "library/names.h"
#include "model/albumid.h"
#include "model/track.h"

#include <QCollator>
#include <QList>
#include <QString>

namespace lyrio {

class ArtworkLibrary;

// The decisions and texts of the missing-artwork download, apart from the
// object that carries it out. All pure; any thread (the artwork library is
// only read, on the caller's thread).

// The displayed albums of the whole library that have known names and show
// no artwork on any track, ordered by name with `collator` (stable).
[[nodiscard]] QList<AlbumID> albumsMissingArtwork(const QList<Track>& library, const Names& names,
                                                  const ArtworkLibrary& artwork, const QCollator& collator);

// Whether a track's displayed album offers "Find Missing Artwork…": it shows
// no artwork and its name and artist are not the placeholders.
[[nodiscard]] bool offersArtworkDownload(const Track& track, const AlbumID& displayedAlbum,
                                         const ArtworkLibrary& artwork);

struct ArtworkDownloadCounts {
    int downloaded = 0;
    int noCover = 0;
    int lookupFailed = 0;
};

[[nodiscard]] QString noAlbumsMissingArtworkText();
[[nodiscard]] QString preparingArtworkCheckText(qsizetype albumCount);
[[nodiscard]] QString checkingAlbumText(qsizetype number, qsizetype albumCount, const QString& albumName);
[[nodiscard]] QString artworkDownloadSummary(bool cancelled, const ArtworkDownloadCounts& counts);
[[nodiscard]] QString artworkNotFoundText(const QString& albumName);

} // namespace lyrio
