#include "import/removal.h"

#include "import/importreport.h"
#include "import/queueafterremoval.h"
#include "library/player.h"
#include "media/mediastore.h"

#include <QFile>
#include <QFileInfo>

namespace lyrio {

namespace {

QList<Track> without(const QList<Track>& tracks, const QSet<QUrl>& removed)
{
    QList<Track> kept;
    kept.reserve(tracks.size());
    for (const Track& track : tracks) {
        if (!removed.contains(track.id()))
            kept.append(track);
    }
    return kept;
}

// Whether the track may leave the library: its managed copy, if it has one
// and trashing was asked for, went to the Trash.
bool letGo(const Track& track, bool trashCopies, const QUrl& root, Trash& trash)
{
    if (!trashCopies || !MediaStore::owns(track.url(), root) || !QFileInfo::exists(track.path()))
        return true;
    if (!trash.moveToTrash(track.path()))
        return false;
    // The sidecars follow their copy, so that the recovery scan can bring
    // them back with it. One that cannot go is deleted rather than left
    // to name a file that is no longer there; a failed deletion leaves a
    // stray one.
    for (const QUrl& sidecar : {MediaStore::sidecar(track.url()), MediaStore::metadataSidecar(track.url())}) {
        const QString path = sidecar.toLocalFile();
        if (QFileInfo::exists(path) && !trash.moveToTrash(path))
            QFile::remove(path);
    }
    return true;
}

} // namespace

void remove(Player& player, const QList<Track>& tracks, bool trashCopies, Trash& trash)
{
    QSet<QUrl> removed;
    QStringList unmoved;
    for (const Track& track : tracks) {
        if (letGo(track, trashCopies, player.importRoot(), trash))
            removed.insert(track.id());
        else
            unmoved.append(track.url().fileName());
    }

    takeOut(player, removed);

    QSet<QString> removedPaths;
    for (const QUrl& url : removed)
        removedPaths.insert(url.toLocalFile());
    player.forgetPaths(removedPaths);
    player.setUnavailableCount(countUnavailable(player.savedPaths(), player.library()));

    if (!unmoved.isEmpty())
        player.setAlert(QStringLiteral("Couldn’t move these copies to Trash: ") + unmoved.join(QStringLiteral(", ")));
}

void takeOut(Player& player, const QSet<QUrl>& removed)
{
    if (player.current() && removed.contains(player.current()->id()))
        player.stopPlayback();

    QueueAfterRemoval queue = queueAfterRemoval(player.queue, player.queueIndex, removed);
    player.queue = std::move(queue.queue);
    player.queueIndex = queue.queueIndex;
    player.history.clear();

    player.setLibrary(without(player.library(), removed));

    if (player.selected() && removed.contains(player.selected()->id()))
        player.setSelected(std::nullopt);
    player.selectionQueue = without(player.selectionQueue, removed);
}

void remove(Player& player, const Track& track)
{
    remove(player, QList<Track>{track}, false);
}

} // namespace lyrio
