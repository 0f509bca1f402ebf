/*
 * Plans the missing-artwork batch and words its messages. albumsMissingArtwork groups library
 * tracks by displayed album, keeps the albums with known names where no track shows art, and sorts
 * them by name. offersArtworkDownload makes the same decision for one track's album. The remaining
 * functions only build the progress, summary and alert texts from counts and names.
 */
#include "online/missingartworkplan.h"

#include "online/artworklibrary.h"

#include <QHash>

#include <algorithm>

namespace lyrio {

namespace {

bool hasKnownNames(const AlbumID& id)
{
    // Both the empty text and the placeholder count as unknown, for album and artist alike.
    return !id.name().isEmpty() && id.name() != unknownAlbum && !id.artist().isEmpty()
        && id.artist() != unknownArtist;
}

} // namespace

QList<AlbumID> albumsMissingArtwork(const QList<Track>& library, const Names& names, const ArtworkLibrary& artwork,
                                    const QCollator& collator)
{
    // Grouped in library order; an album is dropped as soon as one of its
    // tracks shows artwork.
    QList<AlbumID> order;
    QHash<AlbumID, bool> showsArt;
    for (const Track& track : library) {
        const AlbumID id = displayAlbumID(names, track);
        // Example: tracks A (no art), B (no art), A (art) give order A, B, with A marked true, so
        // only B is kept.
        const auto found = showsArt.find(id);
        const bool art = artwork.trackArt(track, id) != nullptr;
        if (found == showsArt.end()) {
            order.append(id);
            showsArt.insert(id, art);
        } else if (art) {
            *found = true;
        }
    }
    QList<AlbumID> albums;
    for (const AlbumID& id : order) {
        if (hasKnownNames(id) && !showsArt.value(id))
            albums.append(id);
    }
    // stable_sort keeps library order among albums whose names compare equal, such as one title
    // shared by two artists.
    std::stable_sort(albums.begin(), albums.end(), [&collator](const AlbumID& a, const AlbumID& b) {
        return collator.compare(a.name(), b.name()) < 0;
    });
    return albums;
}

bool offersArtworkDownload(const Track& track, const AlbumID& displayedAlbum, const ArtworkLibrary& artwork)
{
    // Only the placeholders are rejected here; unlike hasKnownNames, empty names are not checked.
    return !artwork.trackArt(track, displayedAlbum) && displayedAlbum.name() != unknownAlbum
        && displayedAlbum.artist() != unknownArtist;
}

QString noAlbumsMissingArtworkText()
{
    return QStringLiteral("No albums with known artist and album names are missing artwork.");
}

QString preparingArtworkCheckText(qsizetype albumCount)
{
    return QStringLiteral("Preparing to check ") + QString::number(albumCount) + QStringLiteral(" albums…");
}

QString checkingAlbumText(qsizetype number, qsizetype albumCount, const QString& albumName)
{
    return QStringLiteral("Checking ") + QString::number(number) + QStringLiteral(" of ")
        + QString::number(albumCount) + QStringLiteral(": ") + albumName;
}

QString artworkDownloadSummary(bool cancelled, const ArtworkDownloadCounts& counts)
{
    QString text;
    if (cancelled)
        text += QStringLiteral("Download cancelled. ");
    text += QStringLiteral("Downloaded artwork for ") + QString::number(counts.downloaded) + QStringLiteral(" albums.");
    // Zero counts are left out: counts 3, 0, 2 give "Downloaded artwork for 3 albums. Lookup
    // failed for 2."
    if (counts.noCover >= 1)
        text += QStringLiteral(" No cover found for ") + QString::number(counts.noCover) + QStringLiteral(".");
    if (counts.lookupFailed >= 1)
        text += QStringLiteral(" Lookup failed for ") + QString::number(counts.lookupFailed) + QStringLiteral(".");
    return text;
}

QString artworkNotFoundText(const QString& albumName)
{
    return QStringLiteral("Couldn’t find artwork for ") + albumName
        + QStringLiteral(" in MusicBrainz and the Cover Art Archive.");
}

} // namespace lyrio
