#pragma once

#include "cdimport/cdtoc.h"
#include "cdimport/discids.h"
#include "cdimport/discripimport.h"
#include "cdimport/discrows.h"
#include "model/cdencoding.h"
#include "online/catalog.h"
#include "platform/cancellation.h"
#include "platform/settingsstore.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace lyrio {

class ArtworkLibrary;
class OpenPanel;
class Player;

// The state and logic of the CD import sheet: the disc's tracks with their
// names, the album and artist typed by the user, the catalogue lookup of the
// track names, the encoding setting, and the hand-over to the import.
// The sheet creates one per showing; everything but `encoding` starts empty.
//
// Main thread only. The player, the artwork library, the chooser, the
// settings store and the catalogue must outlive this object; a lookup still
// running when it is destroyed is cancelled and its result dropped.
class DiscImport : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<lyrio::DiscRow> rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(QString album READ album WRITE setAlbum NOTIFY albumChanged)
    Q_PROPERTY(QString artist READ artist WRITE setArtist NOTIFY artistChanged)
    Q_PROPERTY(QString discName READ discName NOTIFY discNameChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool lookingUp READ lookingUp NOTIFY lookingUpChanged)
    Q_PROPERTY(bool fetchCover READ fetchCover WRITE setFetchCover NOTIFY fetchCoverChanged)
    Q_PROPERTY(std::optional<QString> releaseID READ releaseID NOTIFY releaseIDChanged)
    Q_PROPERTY(QList<lyrio::CatalogRelease> mediumChoices READ mediumChoices NOTIFY mediumChoicesChanged)
    Q_PROPERTY(lyrio::CDEncoding encoding READ encoding WRITE setEncoding NOTIFY encodingChanged)
    Q_PROPERTY(QStringList drives READ drives NOTIFY drivesChanged)

public:
    using Row = DiscRow;

    // `chooser` shows the disc chooser; `settings` holds "cdEncoding" (a
    // stored text that names no offered encoding reads as AIFF).
    DiscImport(Player& player, ArtworkLibrary& artwork, OpenPanel& chooser,
        SettingsStore& settings = SettingsStore::standard(), QObject* parent = nullptr);
    ~DiscImport() override;

    // The catalogue the lookup asks; by default Catalog::shared().
    void setCatalog(Catalog* catalog) { m_catalog = catalog; }

    // --- Observable fields -------------------------------------------------
    [[nodiscard]] const QList<Row>& rows() const { return m_rows; }
    // Row edits by position; out-of-range positions are ignored.
    void setRowTitle(qsizetype row, const QString& title);
    void setRowIncluded(qsizetype row, bool included);
    void selectAll();
    void selectNone();

    [[nodiscard]] const QString& album() const { return m_album; }
    void setAlbum(const QString& album);
    [[nodiscard]] const QString& artist() const { return m_artist; }
    void setArtist(const QString& artist);
    [[nodiscard]] const QString& discName() const { return m_discName; }
    [[nodiscard]] const QString& status() const { return m_status; }
    [[nodiscard]] bool lookingUp() const { return m_lookingUp; }
    [[nodiscard]] bool fetchCover() const { return m_fetchCover; }
    void setFetchCover(bool fetchCover);
    // The release whose names were applied.
    [[nodiscard]] const std::optional<QString>& releaseID() const { return m_releaseID; }
    // The releases offered in the "Matching Releases" menu.
    [[nodiscard]] const QList<CatalogRelease>& mediumChoices() const { return m_mediumChoices; }
    [[nodiscard]] CDEncoding encoding() const { return m_encoding; }
    // Also saves the setting. An encoding not offered is ignored.
    void setEncoding(CDEncoding encoding);
    // The encodings the format menu offers, in menu order: FLAC only while
    // the Player adds FLAC files (cdEncodings). Read when the sheet is
    // built; one of them is always the encoding.
    [[nodiscard]] const QList<CDEncoding>& offeredEncodings() const;

    // --- Derived values -----------------------------------------------------
    [[nodiscard]] qsizetype selectionCount() const;
    // `album` trimmed, or `discName` (untrimmed) when that is empty.
    [[nodiscard]] QString effectiveAlbum() const;
    // Rows, an effective album and an artist that is not blank.
    [[nodiscard]] bool canLookup() const;
    // Something included and no lookup running.
    [[nodiscard]] bool canSubmit() const;
    // "Import 1 Track", "Import 12 Tracks", or "Import" with nothing included.
    [[nodiscard]] QString submitTitle() const;

    // --- Operations -----------------------------------------------------------
    // Shows the disc chooser (modal) and rebuilds the rows from the chosen
    // disc folder or track files, or opens the chosen disc image (openDisc);
    // a cancelled or empty choice changes nothing. Does nothing while a
    // lookup or an import runs.
    void chooseDisc();
    // Looks the track names up in the catalogue: a search for the album and
    // artist, then the full records of its first four releases; the releases
    // with a medium of as many tracks as there are rows become the choices,
    // and a single one is applied. A result is dropped when the album, the
    // artist or the row count changed meanwhile. Does nothing unless
    // canLookup() and no lookup runs. Callers may drop the task.
    QCoro::Task<> lookup();
    // Fills the row titles from the release's first medium with as many
    // tracks as there are rows; nothing when it has none.
    void apply(const CatalogRelease& release);
    // Hands the included rows with their names and the encoding to
    // Player::add and, when wanted and the album has no custom artwork,
    // starts the cover download (which outlives this object; the copies'
    // tags wait for it). The caller closes the sheet. Does nothing unless
    // canSubmit().
    void submit();

    // --- A drive or a disc image ---------------------------------------------
    // The disc opened from a drive or an image.
    struct OpenedDisc {
        QString source;
        CDToc toc;
        DiscIds ids;
    };
    // The drives that hold an audio CD now, for the sheet to offer beside
    // "Choose…". Blocking (each drive is asked): call it off the main thread.
    [[nodiscard]] static QStringList drivesWithDisc();
    // The drives found holding an audio CD by the last findDrives().
    [[nodiscard]] const QStringList& drives() const { return m_drives; }
    // Asks the drives on a background thread (a drive may take seconds to
    // answer) and updates drives(); asked while a search runs, searches again
    // after it. Callers may drop the task.
    QCoro::Task<> findDrives();
    // What findDrives() runs; drivesWithDisc() by default. Tests offer
    // images as drives.
    void setDriveFinder(std::function<QStringList()> finder) { m_driveFinder = std::move(finder); }
    // Opens a drive (/dev/sr0) or a disc image (.cue, .toc, .nrg) as the
    // disc to import, read exactly as a drive is: one row per audio track,
    // titled from CD-Text or "Track N"; discName the disc's CD-Text title or
    // the image's name; the album and artist fields, when empty, from
    // CD-Text. Then looks the disc up by its MusicBrainz disc ID and applies
    // the first release with a medium of as many tracks (its others go to the
    // "Matching Releases" menu); when the catalogue knows no such disc, falls
    // back to the search by album and artist (lookup()) if those are filled
    // in. A source that cannot be opened leaves everything but `status`
    // alone. Does nothing while a lookup runs. Callers may drop the task.
    // Without `lookUp` the catalogue is not asked.
    QCoro::Task<> openDisc(QString source, bool lookUp = true);
    [[nodiscard]] const std::optional<OpenedDisc>& disc() const { return m_disc; }
    // The import of an opened disc, which submit() starts: per-track
    // progress (stepText(), verdictText()) and cancel(). The sheet stays open
    // while it runs and closes on its finished().
    [[nodiscard]] DiscRipImport& rip() { return m_rip; }

Q_SIGNALS:
    void rowsChanged();
    void albumChanged();
    void artistChanged();
    void discNameChanged();
    void statusChanged();
    void lookingUpChanged();
    void fetchCoverChanged();
    void releaseIDChanged();
    void mediumChoicesChanged();
    void encodingChanged();
    void discChanged();
    void drivesChanged();

private:
    QCoro::Task<> lookupDisc();
    void submitDisc();
    // Begins the album's cover download when wanted and the album has no
    // custom artwork; the copies' tags wait for it (CoverDownloads).
    void beginCoverDownload(const AlbumID& album);
    [[nodiscard]] Catalog& catalog() const;
    void setStatus(const QString& status);
    void setLookingUp(bool lookingUp);
    void setReleaseID(const std::optional<QString>& id);
    void setMediumChoices(const QList<CatalogRelease>& choices);
    void setDiscName(const QString& name);

    Player& m_player;
    ArtworkLibrary& m_artwork;
    OpenPanel& m_chooser;
    SettingsStore& m_settings;
    Catalog* m_catalog = nullptr;
    CancellationToken m_lifetime; // cancelled on destruction

    QList<Row> m_rows;
    QString m_album;
    QString m_artist;
    QString m_discName;
    QString m_status;
    bool m_lookingUp = false;
    bool m_fetchCover = true;
    std::optional<QString> m_releaseID;
    std::optional<int> m_discNumber; // of the applied release, when it has several discs
    QList<CatalogRelease> m_mediumChoices;
    CDEncoding m_encoding = CDEncoding::aiff;
    std::optional<OpenedDisc> m_disc;
    QStringList m_drives;
    bool m_findingDrives = false;
    bool m_findDrivesAgain = false;
    std::function<QStringList()> m_driveFinder = &DiscImport::drivesWithDisc;
    // Last: destroyed first, so that a running import ends before the rest.
    DiscRipImport m_rip;
};

} // namespace lyrio
