#pragma once

#include "model/albumid.h"
#include "model/artwork.h"
#include "model/track.h"
#include "online/artworktarget.h"
#include "platform/cancellation.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

namespace lyrio {

class Catalog;
class OpenPanel;

// The user's custom artwork for tracks and albums, kept as PNG files named
// by their target's key in one folder and mirrored in memory by `images`.
// Every stored image is normalised first (orientation applied, longer side
// at most 1200 pixels, PNG).
//
// Main thread only. Image work runs in background tasks and network work in
// the catalogue client; the coroutines resume on the main thread. The
// library must outlive its running coroutines. Failures are thrown as
// OnlineError; on failure nothing is stored.
class ArtworkLibrary : public QObject {
    Q_OBJECT
    Q_PROPERTY(QHash<QString, lyrio::ArtworkRef> images READ images NOTIFY imagesChanged)

public:
    using Target = ArtworkTarget;

    // Reads every "<key>.png" file of the folder; a folder that cannot be
    // listed gives an empty store. The folder is created on the first save.
    explicit ArtworkLibrary(QString folder = defaultFolder(), QObject* parent = nullptr);

    // The generic data folder + "/Lyrio/Artwork".
    [[nodiscard]] static QString defaultFolder();

    // The services used; by default Catalog::shared() and no open panel
    // (choose() then does nothing). Not owned; must outlive their use.
    void setCatalog(Catalog* catalog) { m_catalog = catalog; }
    void setOpenPanel(OpenPanel* panel) { m_openPanel = panel; }

    [[nodiscard]] const QString& folder() const { return m_folder; }
    // Key → PNG image, one entry per artwork file.
    [[nodiscard]] const QHash<QString, ArtworkRef>& images() const { return m_images; }

    // The custom artwork of a target; null when it has none.
    [[nodiscard]] ArtworkRef custom(const Target& target) const;
    // The file that holds (or would hold) the custom artwork of a target.
    [[nodiscard]] QString fileOf(const Target& target) const;
    // The picture a track shows: its custom artwork, else that of `album`
    // (the identity it is displayed under), else that of its own tag album,
    // else its embedded artwork; null when none applies.
    [[nodiscard]] ArtworkRef trackArt(const std::optional<Track>& track, const std::optional<AlbumID>& album) const;

    // Shows the open panel for one image file ("Choose Artwork", "Apply")
    // and applies the chosen file; nothing when the user cancels.
    [[nodiscard]] QCoro::Task<> choose(Target target);
    // Normalises an image file in a user-initiated background task and
    // stores it for the target. fileReadCorruptFile when it is not a usable
    // image; fileWrite when it cannot be stored.
    [[nodiscard]] QCoro::Task<> apply(QUrl url, Target target);
    // Stores the artwork of `from` for `to` too, unless `to` has artwork of
    // its own or `from` has none: then answers false and changes nothing.
    // fileWrite when it cannot be stored.
    bool copyArtwork(const Target& from, const Target& to);
    // Deletes the target's artwork file, if any, then forgets the artwork.
    // fileWrite when the file cannot be deleted (nothing changes then).
    void remove(const Target& target);

    // Finds and stores a front cover for an album that has no custom artwork:
    // the given release, or the first five releases a catalogue search finds
    // (narrowed by the track name), skipping releases without a cover and
    // answers that are not images. Answers false, storing nothing, when the
    // album has custom artwork before the search or by the time a cover is
    // ready. fileDoesNotExist when no cover was found; other failures of the
    // catalogue and the image work as they come; cancelled when `cancel` is
    // cancelled.
    [[nodiscard]] QCoro::Task<bool> downloadCover(
        AlbumID album, std::optional<QString> track, std::optional<QString> releaseID, CancellationToken cancel = {});

Q_SIGNALS:
    void imagesChanged();

private:
    void load();
    void save(const QByteArray& png, const Target& target);
    [[nodiscard]] Catalog& catalog() const;

    QString m_folder;
    QHash<QString, ArtworkRef> m_images;
    Catalog* m_catalog = nullptr;
    OpenPanel* m_openPanel = nullptr;
};

} // namespace lyrio
