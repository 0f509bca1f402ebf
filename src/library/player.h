#pragma once

#include "library/importjob.h"
#include "library/names.h"
#include "library/playbackcontrol.h"
#include "library/savedorder.h"
#include "library/playbackprogress.h"
#include "library/trackindex.h"
#include "library/tracklist.h"
#include "model/album.h"
#include "model/sortkeys.h"
#include "model/track.h"
#include "platform/audiofileplayer.h"
#include "platform/cancellation.h"
#include "platform/settingsstore.h"

#include <QObject>
#include <QSet>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

namespace lyrio {

// The central object: the library, its persistence, the display names, the
// listings, the pending imports and the playback state. Lives on the main
// thread for the whole run; every member is main-thread only. Import and
// playback are carried out by the layers above, which drive these fields.
class Player : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<lyrio::Track> library READ library WRITE setLibrary NOTIFY libraryChanged)
    Q_PROPERTY(lyrio::TrackSort sort READ sort WRITE setSort NOTIFY sortChanged)
    Q_PROPERTY(lyrio::AlbumSort albumSort READ albumSort WRITE setAlbumSort NOTIFY albumSortChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(std::optional<QString> alert READ alert WRITE setAlert NOTIFY alertChanged)
    Q_PROPERTY(bool importing READ importing WRITE setImporting NOTIFY importingChanged)
    Q_PROPERTY(std::optional<lyrio::Track> current READ current WRITE setCurrent NOTIFY currentChanged)
    Q_PROPERTY(std::optional<lyrio::Track> selected READ selected WRITE setSelected NOTIFY selectedChanged)
    Q_PROPERTY(double duration READ duration WRITE setDuration NOTIFY durationChanged)
    Q_PROPERTY(bool playing READ playing WRITE setPlaying NOTIFY playingChanged)
    Q_PROPERTY(bool loading READ loading WRITE setLoading NOTIFY loadingChanged)
    Q_PROPERTY(bool shuffle READ shuffle WRITE setShuffle NOTIFY shuffleChanged)
    Q_PROPERTY(bool repeatAll READ repeatAll WRITE setRepeatAll NOTIFY repeatAllChanged)
    Q_PROPERTY(double volume READ volume WRITE setVolume NOTIFY volumeChanged)
    Q_PROPERTY(bool addFlacAndOpus READ addFlacAndOpus WRITE setAddFlacAndOpus NOTIFY addFlacAndOpusChanged)
    Q_PROPERTY(int importRevision READ importRevision WRITE setImportRevision NOTIFY importRevisionChanged)
    Q_PROPERTY(std::optional<lyrio::DiscProgress> discProgress READ discProgress WRITE setDiscProgress NOTIFY
                   discProgressChanged)
    Q_PROPERTY(int unavailableCount READ unavailableCount WRITE setUnavailableCount NOTIFY unavailableCountChanged)
    Q_PROPERTY(lyrio::Names names READ names WRITE setNames NOTIFY namesChanged)

public:
    // `libraryDefaults` holds "libraryPaths", "sort" and "albumSort";
    // "customNames" always lives in SettingsStore::standard(). Both stores
    // must outlive the Player.
    explicit Player(QUrl importRoot, SettingsStore& libraryDefaults = SettingsStore::standard(),
                    QObject* parent = nullptr);
    ~Player() override;

    // --- Observable fields -------------------------------------------------
    [[nodiscard]] const QList<Track>& library() const { return m_library; }
    // Also empties the three listing caches.
    void setLibrary(const QList<Track>& library);
    // The library with these tracks appended, their listing entries taken
    // from `prepared` where it fits (see TrackIndex::prepare, made with
    // names(), collationLocale() and sort()).
    void appendToLibrary(const QList<Track>& tracks, const TrackIndex::Prepared& prepared);

    [[nodiscard]] TrackSort sort() const { return m_sort; }
    // Every assignment empties the listing caches and saves "sort".
    void setSort(TrackSort sort);
    [[nodiscard]] AlbumSort albumSort() const { return m_albumSort; }
    // Every assignment empties the album cache and saves "albumSort".
    void setAlbumSort(AlbumSort sort);
    [[nodiscard]] const QString& query() const { return m_query; }
    // Empties the visible tracks and albums (not the sorted index).
    void setQuery(const QString& query);

    [[nodiscard]] const std::optional<QString>& alert() const { return m_alert; }
    void setAlert(const std::optional<QString>& alert);
    [[nodiscard]] bool importing() const { return m_importing; }
    void setImporting(bool importing);
    // From restore() until the import run it starts has ended: the library
    // may still be short of tracks it has, so an empty one says nothing.
    [[nodiscard]] bool restoring() const { return m_restoring; }

    [[nodiscard]] const std::optional<Track>& current() const { return m_current; }
    void setCurrent(const std::optional<Track>& track);
    [[nodiscard]] const std::optional<Track>& selected() const { return m_selected; }
    void setSelected(const std::optional<Track>& track);
    [[nodiscard]] double duration() const { return m_duration; }
    void setDuration(double seconds);
    [[nodiscard]] bool playing() const { return m_playing; }
    void setPlaying(bool playing);
    [[nodiscard]] bool loading() const { return m_loading; }
    void setLoading(bool loading);
    [[nodiscard]] bool shuffle() const { return m_shuffle; }
    void setShuffle(bool shuffle);
    [[nodiscard]] bool repeatAll() const { return m_repeatAll; }
    void setRepeatAll(bool repeatAll);
    // Fraction 0–1. The playback layer applies changes to the audio player.
    [[nodiscard]] double volume() const { return m_volume; }
    void setVolume(double volume);
    // Whether imports also take FLAC and Opus files; saved as
    // "addFlacAndOpus", off by default. Turning it off keeps the tracks it
    // let in: a restore reads every format.
    [[nodiscard]] bool addFlacAndOpus() const { return m_addFlacAndOpus; }
    void setAddFlacAndOpus(bool add);
    // The formats an import takes now.
    [[nodiscard]] FormatSet addedFormats() const
    {
        return m_addFlacAndOpus ? FormatSet::withFlacAndOpus : FormatSet::standard;
    }

    [[nodiscard]] int importRevision() const { return m_importRevision; }
    void setImportRevision(int revision);
    [[nodiscard]] const std::optional<DiscProgress>& discProgress() const { return m_discProgress; }
    void setDiscProgress(const std::optional<DiscProgress>& progress);
    [[nodiscard]] int unavailableCount() const { return m_unavailableCount; }
    void setUnavailableCount(int count);
    [[nodiscard]] const Names& names() const { return m_names; }
    void setNames(const Names& names);

    [[nodiscard]] PlaybackProgress& progress() { return m_progress; }
    [[nodiscard]] const PlaybackProgress& progress() const { return m_progress; }

    // --- Fields that change silently -------------------------------------
    QList<Track> selectionQueue;
    std::unique_ptr<AudioFilePlayer> audio;
    QList<Track> queue;
    int queueIndex = 0;
    QList<int> history;
    std::optional<QUrl> temporaryFile;
    std::optional<CancellationToken> decodeTask;
    QUuid request = QUuid::createUuid();
    QList<ImportJob> pending;

    [[nodiscard]] const QUrl& importRoot() const { return m_importRoot; }
    [[nodiscard]] SettingsStore& libraryDefaults() const { return m_libraryDefaults; }
    [[nodiscard]] static QString libraryKey() { return QStringLiteral("libraryPaths"); }
    [[nodiscard]] static QString addFlacAndOpusKey() { return QStringLiteral("addFlacAndOpus"); }

    // Paths of every track added and not removed since; loaded on first use.
    [[nodiscard]] const QSet<QString>& savedPaths();
    // Add to or take from savedPaths; when that changes it, the paths are
    // written under libraryKey, in plain text order. Paths added in that
    // order already are not sorted again.
    void savePaths(const QStringList& paths);
    void forgetPaths(const QSet<QString>& paths);

    // --- Import -------------------------------------------------------------
    void setImportRunner(ImportRunner* runner) { m_importRunner = runner; }
    // Queues a job and starts the import run unless one is going. The job
    // takes the formats added now; a restoring one, every format.
    void add(const QList<QUrl>& urls, bool restoring, bool recovering,
             const QHash<QUrl, CDTrackMetadata>& disc = {}, CDEncoding encoding = CDEncoding::aiff);
    // Queues a restoring job of the saved paths, if there are any.
    void restore();

    // --- Playback -------------------------------------------------------------
    // Carried out by the installed control (the playback engine); without one
    // these do nothing. The control must outlive its installation.
    void setPlaybackControl(PlaybackControl* control) { m_playback = control; }
    void select(const Track& track, const QList<Track>& list);
    void play(const Track& track, const QList<Track>& list);
    void activateTrack(const Track& track, const QList<Track>& list);
    void toggle();
    void toggleCurrentTrack();
    void seek(double seconds);
    void tick();
    void previous();
    void next();
    // Seconds: progress().elapsed().
    [[nodiscard]] double elapsed() const { return m_progress.elapsed(); }
    // The transport offers to pause: playing, and no other track selected.
    [[nodiscard]] bool transportShowsPause() const { return m_playing && !m_selected; }
    // Ends playback for good (the current track was removed): supersedes any
    // start in flight, drops the audio player and the decoded file, and
    // leaves nothing current.
    void stopPlayback();
    // Deletes temporaryFile, if any (errors ignored), and clears it.
    void cleanTemporaryFile();

    // --- Display names ------------------------------------------------------
    [[nodiscard]] QString name(NameField field, const Track& track) const;
    [[nodiscard]] QString albumName(const AlbumID& id) const;
    // The album identity a track is displayed and grouped under; its artist
    // is the album's artist (displayAlbumArtist of names.h), not the track's.
    [[nodiscard]] AlbumID displayAlbumID(const Track& track) const;
    void rename(NameField field, const Track& track, const QString& newName);
    void rename(NameField field, const QList<Track>& tracks, const QString& newName, bool individualAlbums = false);
    // Replaces the overrides and saves them under "customNames".
    void saveNames(const Names& names);

    // --- Listings -----------------------------------------------------------
    // The library sorted by `sort` and filtered by `query`.
    [[nodiscard]] const TrackList& tracks();
    // `tracks` grouped by displayed album, sorted by `albumSort`; each
    // album's tracks in the album's own order (model/albumorder.h), those
    // without numbers in the order of `tracks`.
    [[nodiscard]] const QList<Album>& albums();
    // The text a track sorts by under the current `sort`.
    [[nodiscard]] QString sortKey(const Track& track) const;
    // Empties all three caches (library or names changed).
    void clearListingCaches();
    // Empties the visible tracks and albums.
    void clearVisibleCaches();
    // The locale listings collate and search by; tests pin it.
    [[nodiscard]] const QLocale& collationLocale() const { return m_collationLocale; }
    void setCollationLocale(const QLocale& locale);

Q_SIGNALS:
    void libraryChanged();
    void sortChanged();
    void albumSortChanged();
    void queryChanged();
    void alertChanged();
    void importingChanged();
    void currentChanged();
    void selectedChanged();
    void durationChanged();
    void playingChanged();
    void loadingChanged();
    void shuffleChanged();
    void repeatAllChanged();
    void volumeChanged();
    void addFlacAndOpusChanged();
    void importRevisionChanged();
    void discProgressChanged();
    void unavailableCountChanged();
    void namesChanged();

private:
    const TrackIndex& indexedLibrary();
    // Bring the listing caches up to date after a change of the library or
    // of the names: the index, the sorted order and the album order follow
    // in small steps; the visible tracks and albums are emptied.
    void followLibrary(const QList<Track>& before, const TrackIndex::Prepared& prepared);
    void followNames(const Names& before);
    void afterIndexChange(const std::vector<int>& touchedAlbums);
    [[nodiscard]] QList<Album> unfilteredAlbums();
    // The library tracks displayed in the given tracks' albums, after them.
    [[nodiscard]] QList<Track> withWholeAlbums(const QList<Track>& tracks);

    QList<Track> m_library;
    TrackSort m_sort = TrackSort::title;
    AlbumSort m_albumSort = AlbumSort::title;
    QString m_query;
    std::optional<QString> m_alert;
    bool m_importing = false;
    bool m_restoring = false;
    std::optional<Track> m_current;
    std::optional<Track> m_selected;
    PlaybackProgress m_progress;
    double m_duration = 0;
    bool m_playing = false;
    bool m_loading = false;
    bool m_shuffle = false;
    bool m_repeatAll = false;
    double m_volume = 0.8;
    bool m_addFlacAndOpus = false;
    const QUrl m_importRoot;
    SettingsStore& m_libraryDefaults;
    int m_importRevision = 0;
    std::optional<DiscProgress> m_discProgress;
    std::optional<QSet<QString>> m_savedPaths;
    SavedOrder m_savedOrder;
    int m_unavailableCount = 0;
    Names m_names;
    ImportRunner* m_importRunner = nullptr;
    PlaybackControl* m_playback = nullptr;
    QLocale m_collationLocale;

    // Listing caches. The index holds the collation keys and folded texts of
    // the library in library order; it survives changes of the sort key and
    // the query, and follows changes of the library and of the names by
    // small steps, as the sorted order and the album order do: each is equal
    // to one built afresh, at a cost in proportion to the change.
    std::optional<TrackIndex> m_index;
    std::optional<std::vector<int>> m_sortedIndex;
    std::optional<TrackList> m_visibleTracks;
    std::optional<QList<Album>> m_visibleAlbums;
    std::optional<std::vector<int>> m_albumOrder; // album groups by albumSort
    // By album group: its tracks in album order, as the last unfiltered album
    // listing held them, kept until a change touches the group. Rebuilding
    // 10,000 albums costs a reference per album, not one per track.
    std::vector<std::optional<QList<Track>>> m_albumTracks;
    QList<int> m_visibleIndices; // library positions of m_visibleTracks
    // The last filter, so a query that narrows it only searches its matches.
    std::optional<SearchQuery> m_lastQuery;
    std::vector<int> m_lastMatches;
};

} // namespace lyrio
