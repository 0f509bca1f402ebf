/*
 * Drives missing-artwork downloads for the UI. downloadMissingArtwork picks albums with
 * albumsMissingArtwork, sets m_cancel to mark a running batch and starts the runBatch coroutine
 * without awaiting it. runBatch awaits one cover download at a time, updates the progress line and
 * tallies outcomes. When it ends, it clears m_cancel and posts the summary alert. cancel calls
 * cancel on m_cancel, and runBatch checks its own token before each album.
 */
#include "online/missingartwork.h"

#include "library/player.h"
#include "model/textorder.h"
#include "online/artworklibrary.h"
#include "online/missingartworkplan.h"
#include "online/onlineerror.h"

namespace lyrio {

MissingArtwork::MissingArtwork(Player& player, ArtworkLibrary& artwork, QObject* parent)
    : QObject(parent)
    , m_player(player)
    , m_artwork(artwork)
{
}

void MissingArtwork::setProgress(const QString& text)
{
    // Equal text returns early, so progressChanged is emitted only on a real change.
    if (text == m_progress)
        return;
    m_progress = text;
    Q_EMIT progressChanged();
}

void MissingArtwork::downloadMissingArtwork()
{
    if (running())
        return;
    const QList<AlbumID> albums
        = albumsMissingArtwork(m_player.library(), m_player.names(), m_artwork, standardCollator());
    if (albums.isEmpty()) {
        m_player.setAlert(noAlbumsMissingArtworkText());
        return;
    }
    setProgress(preparingArtworkCheckText(albums.size()));
    // m_cancel is set before runBatch starts because running() reads it, so a second call while
    // the batch runs returns at once.
    m_cancel = CancellationToken();
    Q_EMIT runningChanged();
    // Runs on by itself; it clears m_cancel when it ends.
    runBatch(albums, *m_cancel);
}

void MissingArtwork::cancel()
{
    if (m_cancel)
        m_cancel->cancel();
}

QCoro::Task<> MissingArtwork::runBatch(QList<AlbumID> albums, CancellationToken cancel)
{
    ArtworkDownloadCounts counts;
    for (qsizetype i = 0; i < albums.size(); ++i) {
        if (cancel.isCancelled())
            break;
        const AlbumID& album = albums.at(i);
        setProgress(checkingAlbumText(i + 1, albums.size(), album.name()));
        try {
            // Awaited as a named task: g++ 12 destroys the temporaries of a
            // co_await expression twice.
            auto downloading = m_artwork.downloadCover(album, std::nullopt, std::nullopt, cancel);
            if (co_await downloading)
                ++counts.downloaded;
        } catch (const OnlineError& error) {
            // A missing cover counts as noCover even after cancellation; other failures count as
            // lookupFailed only while not cancelled, so the interrupted album goes uncounted.
            if (error.kind() == OnlineError::fileDoesNotExist)
                ++counts.noCover;
            else if (!cancel.isCancelled())
                ++counts.lookupFailed;
        } catch (const std::exception&) {
            if (!cancel.isCancelled())
                ++counts.lookupFailed;
        }
    }
    // Clearing m_cancel before the signal makes running() answer false to listeners of
    // runningChanged.
    m_cancel.reset();
    Q_EMIT runningChanged();
    m_player.setAlert(artworkDownloadSummary(cancel.isCancelled(), counts));
}

bool MissingArtwork::offersDownload(const Track& track) const
{
    return offersArtworkDownload(track, m_player.displayAlbumID(track), m_artwork);
}

QCoro::Task<> MissingArtwork::downloadArtwork(Track track)
{
    const AlbumID album = m_player.displayAlbumID(track);
    try {
        auto downloading = m_artwork.downloadCover(album, m_player.name(NameField::title, track), std::nullopt);
        co_await downloading;
    } catch (const std::exception&) {
        // Every failure, including a cover that does not exist, shows the same not-found alert;
        // nothing is rethrown, so dropping the task loses no error.
        m_player.setAlert(artworkNotFoundText(album.name()));
    }
}

} // namespace lyrio
