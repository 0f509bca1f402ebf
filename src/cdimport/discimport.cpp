/*
 * Backs the CD import sheet. The user picks mounted track files, a disc image or a drive, and the
 * rows and names are filled from that choice. A MusicBrainz lookup, by disc ID or by album and
 * artist, can then fill in the titles. Submit hands file URLs to the player's import or a rip
 * request to m_rip, beginning the cover download first. Shown state changes through setters that
 * emit only on change. Each coroutine checks a QPointer after its awaits and passes on the
 * lifetime token the destructor cancels. The lookup flag and m_rip.running() keep lookups, disc
 * opening and rips from overlapping.
 */
#include "cdimport/discimport.h"

#include "cdimport/coverdownloads.h"
#include "cdimport/discnames.h"
#include "cdimport/discsettings.h"
#include "cdimport/discsource.h"
#include "library/player.h"
#include "online/artworklibrary.h"
#include "online/catalogaddresses.h"
#include "platform/backgroundpools.h"
#include "platform/openpanel.h"
#include "platform/removablemedia.h"

#include <QCoro/QCoroFuture>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent>

namespace lyrio {

namespace {

// Settings key under which the chosen encoding is stored as text.
const QString encodingKey = QStringLiteral("cdEncoding");
// A lookup fetches the full record of at most this many search results: with
// the search itself, five requests spaced by the catalogue's rate limit.
constexpr qsizetype maxReleaseFetches = 4;

OpenPanelRequest discChooserRequest()
{
    OpenPanelRequest request;
    request.title = QStringLiteral("Choose a Mounted Audio CD");
    request.prompt = QStringLiteral("Choose");
    request.startFolder = removableMediaStartFolder();
    // One filter for all: gvfs shows an audio CD's tracks as WAV files
    // ("Track 1.wav", …), other mounts as AIFF; disc images are cue sheets,
    // cdrdao TOC files and Nero images, which have no MIME type.
    request.mimeTypes = { QStringLiteral("audio/x-aiff"), QStringLiteral("audio/x-aifc"), QStringLiteral("audio/x-wav"),
        QStringLiteral("application/x-cue"), QStringLiteral("application/x-cdrdao-toc") };
    request.extraPatterns = { QStringLiteral("*.nrg") };
    request.filterName = QStringLiteral("Audio CD Tracks and Disc Images");
    request.files = true;
    // Folders as well as files, and several at once, so a whole mounted disc or a set of tracks
    // can be chosen.
    request.folders = true;
    request.multiple = true;
    return request;
}

// Used to keep a release fetched twice from being listed twice.
bool containsRelease(const QList<CatalogRelease>& releases, const QString& id)
{
    return std::any_of(releases.begin(), releases.end(), [&](const CatalogRelease& r) { return r.id == id; });
}

} // namespace

DiscImport::DiscImport(
    Player& player, ArtworkLibrary& artwork, OpenPanel& chooser, SettingsStore& settings, QObject* parent)
    : QObject(parent)
    , m_player(player)
    , m_artwork(artwork)
    , m_chooser(chooser)
    , m_settings(settings)
    , m_rip(player)
{
    // FLAC stays stored while the user adds no FLAC files, but is not
    // offered then.
    if (const auto text = m_settings.text(encodingKey))
        m_encoding = cdEncodingFromText(*text).value_or(CDEncoding::aiff);
    // An encoding no longer offered also falls back to AIFF.
    if (!offeredEncodings().contains(m_encoding))
        m_encoding = CDEncoding::aiff;
}

const QList<CDEncoding>& DiscImport::offeredEncodings() const
{
    return cdEncodings(m_player.addedFormats());
}

DiscImport::~DiscImport()
{
    // Lookups copied this token, so their pending requests see the cancellation.
    m_lifetime.cancel();
}

Catalog& DiscImport::catalog() const
{
    // m_catalog when set, otherwise the shared catalog.
    return m_catalog ? *m_catalog : Catalog::shared();
}

void DiscImport::setRowTitle(qsizetype row, const QString& title)
{
    // Out-of-range rows and unchanged titles are ignored, and no signal is emitted for them.
    if (row < 0 || row >= m_rows.size() || m_rows.at(row).title == title)
        return;
    m_rows[row].title = title;
    Q_EMIT rowsChanged();
}

void DiscImport::setRowIncluded(qsizetype row, bool included)
{
    if (row < 0 || row >= m_rows.size() || m_rows.at(row).included == included)
        return;
    m_rows[row].included = included;
    Q_EMIT rowsChanged();
}

void DiscImport::selectAll()
{
    for (Row& row : m_rows)
        row.included = true;
    // Emits even when no row changed, unlike the per-row setters.
    Q_EMIT rowsChanged();
}

void DiscImport::selectNone()
{
    for (Row& row : m_rows)
        row.included = false;
    Q_EMIT rowsChanged();
}

void DiscImport::setAlbum(const QString& album)
{
    if (album == m_album)
        return;
    m_album = album;
    Q_EMIT albumChanged();
}

void DiscImport::setArtist(const QString& artist)
{
    if (artist == m_artist)
        return;
    m_artist = artist;
    Q_EMIT artistChanged();
}

void DiscImport::setFetchCover(bool fetchCover)
{
    if (fetchCover == m_fetchCover)
        return;
    m_fetchCover = fetchCover;
    Q_EMIT fetchCoverChanged();
}

void DiscImport::setEncoding(CDEncoding encoding)
{
    // An encoding not currently offered is refused silently. An accepted one is saved at once and
    // signalled, even when unchanged.
    if (!offeredEncodings().contains(encoding))
        return;
    m_encoding = encoding;
    m_settings.setText(encodingKey, storedText(encoding));
    Q_EMIT encodingChanged();
}

void DiscImport::setStatus(const QString& status)
{
    if (status == m_status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

void DiscImport::setLookingUp(bool lookingUp)
{
    if (lookingUp == m_lookingUp)
        return;
    m_lookingUp = lookingUp;
    Q_EMIT lookingUpChanged();
}

void DiscImport::setReleaseID(const std::optional<QString>& id)
{
    if (id == m_releaseID)
        return;
    m_releaseID = id;
    Q_EMIT releaseIDChanged();
}

void DiscImport::setMediumChoices(const QList<CatalogRelease>& choices)
{
    if (choices == m_mediumChoices)
        return;
    m_mediumChoices = choices;
    Q_EMIT mediumChoicesChanged();
}

void DiscImport::setDiscName(const QString& name)
{
    if (name == m_discName)
        return;
    m_discName = name;
    Q_EMIT discNameChanged();
}

qsizetype DiscImport::selectionCount() const
{
    return std::count_if(m_rows.begin(), m_rows.end(), [](const Row& row) { return row.included; });
}

QString DiscImport::effectiveAlbum() const
{
    const QString trimmed = m_album.trimmed();
    // A blank album field falls back to the disc's name, i.e. the CD-Text title, the image's base
    // name or the name from the chosen files.
    return trimmed.isEmpty() ? m_discName : trimmed;
}

bool DiscImport::canLookup() const
{
    // A lookup needs rows plus a non-blank album (or disc name) and artist.
    return !m_rows.isEmpty() && !effectiveAlbum().isEmpty() && !m_artist.trimmed().isEmpty();
}

bool DiscImport::canSubmit() const
{
    // At least one included row and no lookup or disc opening in progress.
    return selectionCount() > 0 && !m_lookingUp;
}

QString DiscImport::submitTitle() const
{
    const qsizetype count = selectionCount();
    if (count == 0)
        return QStringLiteral("Import");
    // E.g. one row gives "Import 1 Track", three give "Import 3 Tracks".
    return QStringLiteral("Import ") + QString::number(count)
        + (count == 1 ? QStringLiteral(" Track") : QStringLiteral(" Tracks"));
}

void DiscImport::chooseDisc()
{
    // Ignored while a lookup or disc opening runs, since both set the lookup flag, or while a rip
    // runs.
    if (m_lookingUp || m_rip.running())
        return;
    const QList<QUrl> chosen = m_chooser.run(discChooserRequest());
    if (chosen.isEmpty())
        return;
    // A disc image among the chosen items wins: the first one found is opened and the other
    // choices are ignored.
    const auto image = std::find_if(chosen.begin(), chosen.end(), [](const QUrl& url) {
        return url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile() && DiscSource::isImagePath(url.toLocalFile());
    });
    if (image != chosen.end()) {
        openDisc(image->toLocalFile());
        return;
    }
    // Otherwise the choices are read as track files. Any disc opened earlier is dropped, so submit
    // takes the file path.
    DiscChoice choice = readDiscChoice(chosen);
    if (m_disc) {
        m_disc.reset();
        Q_EMIT discChanged();
    }
    m_rows = std::move(choice.rows);
    // The disc number came from a release applied to the old rows.
    m_discNumber.reset();
    Q_EMIT rowsChanged();
    setDiscName(choice.discName);
    setReleaseID(std::nullopt);
    setMediumChoices({});
    setStatus(m_rows.isEmpty()
            ? QStringLiteral("No AIFF tracks were found. Select the audio CD as it appears in the file manager.")
            : QString());
}

QCoro::Task<> DiscImport::lookup()
{
    if (!canLookup() || m_lookingUp)
        co_return;
    // The object may be destroyed during the awaits below. The QPointer tells whether it still
    // exists, and the copied token carries the destructor's cancellation.
    const QPointer<DiscImport> alive(this);
    const CancellationToken cancel = m_lifetime;
    Catalog& client = catalog();

    setLookingUp(true);
    setStatus(QStringLiteral("Searching MusicBrainz…"));
    // A snapshot of the query, compared after the awaits to spot edits made in the meantime.
    const QString album = effectiveAlbum();
    const QString artist = m_artist;
    const qsizetype trackCount = m_rows.size();

    QList<CatalogRelease> matches;
    bool failed = false;
    try {
        // Each task is awaited as a named value: g++ 12 destroys the
        // temporaries of a co_await expression twice.
        QCoro::Task<QList<CatalogRelease>> search = client.releases(album, artist, std::nullopt, cancel);
        const QList<CatalogRelease> found = co_await search;
        // Only the first maxReleaseFetches results are fetched in full, one after another; ten
        // results give four fetches.
        for (const CatalogRelease& candidate : found.first(std::min(found.size(), maxReleaseFetches))) {
            QCoro::Task<CatalogRelease> fetch = client.release(candidate.id, cancel);
            CatalogRelease release = co_await fetch;
            // Kept only with a track list of the rows' length, and only the first time its ID
            // appears.
            if (trackListOfLength(release, trackCount) && !containsRelease(matches, release.id))
                matches.append(std::move(release));
        }
    } catch (const std::exception&) {
        // Any exception from the search or a fetch discards the matches gathered so far.
        failed = true;
    }
    // The object is gone, so nothing is touched, not even the lookup flag.
    if (!alive)
        co_return;

    if (failed) {
        setStatus(QStringLiteral("Lookup failed. You can still import with the names shown."));
    } else if (effectiveAlbum() != album || m_artist != artist || m_rows.size() != trackCount) {
        setStatus(QString());
    } else {
        // One match is applied at once; several are offered as choices.
        setMediumChoices(matches);
        if (matches.isEmpty())
            setStatus(QStringLiteral("No release with this track count was found. You can edit the names here."));
        else if (matches.size() == 1)
            apply(matches.first());
        else
            setStatus(QStringLiteral("Choose a matching release to fill in track names."));
    }
    // Cleared last, so canSubmit stays false until titles are applied.
    setLookingUp(false);
}

void DiscImport::apply(const CatalogRelease& release)
{
    // A release without a track list of the row count is ignored.
    const auto tracks = trackListOfLength(release, m_rows.size());
    if (!tracks)
        return;
    // Titles are copied by position: row k takes track k's title.
    for (qsizetype k = 0; k < m_rows.size(); ++k)
        m_rows[k].title = tracks->at(k).title;
    m_discNumber = discOfTrackList(release, m_rows.size());
    Q_EMIT rowsChanged();
    setReleaseID(release.id);
    setStatus(QStringLiteral("Track names loaded from MusicBrainz."));
}

void DiscImport::submit()
{
    if (!canSubmit() || m_rip.running())
        return;
    // An opened disc or image is ripped; otherwise the chosen track files go to the player's
    // import.
    if (m_disc) {
        submitDisc();
        return;
    }
    const DiscSubmission submission = discSubmission(m_rows, m_artist, effectiveAlbum(), m_discNumber);
    // Begun first, so that the copies' tags wait for it however soon the
    // import reaches them.
    beginCoverDownload(submission.album);
    m_player.add(submission.urls, false, false, submission.disc, m_encoding);
}

void DiscImport::beginCoverDownload(const AlbumID& album)
{
    // Only when fetching is on, both names are filled and the album has no custom artwork yet.
    if (m_fetchCover && !m_artist.trimmed().isEmpty() && !effectiveAlbum().isEmpty()
        && !m_artwork.custom(ArtworkLibrary::Target::album(album)))
        CoverDownloads::of(m_artwork).begin(album, m_releaseID);
}

} // namespace lyrio

namespace lyrio {

namespace {

// The disc's table of contents and identities, read off the main thread
// (a drive may take a while to answer).
std::optional<DiscImport::OpenedDisc> openedDisc(const QString& source, QString& failure)
{
    // A DiscError turns into the failure text and no disc. Other exceptions propagate to the
    // caller.
    try {
        const DiscSource disc(source);
        return DiscImport::OpenedDisc { disc.path(), disc.toc(), discIds(disc.toc()) };
    } catch (const DiscError& error) {
        failure = error.description();
    }
    return std::nullopt;
}

} // namespace

QStringList DiscImport::drivesWithDisc()
{
    QStringList found;
    // Opens every drive in turn. A drive counts only when its table of contents and identities
    // could be read.
    for (const QString& drive : DiscSource::drives()) {
        QString failure;
        if (openedDisc(drive, failure))
            found.append(drive);
    }
    return found;
}

QCoro::Task<> DiscImport::findDrives()
{
    // A call made during a search only asks the running one to go round again. Calls in between
    // merge into at most one more pass.
    if (m_findingDrives) {
        m_findDrivesAgain = true;
        co_return;
    }
    const QPointer<DiscImport> alive(this);
    m_findingDrives = true;
    do {
        m_findDrivesAgain = false;
        // m_driveFinder runs on the user-initiated pool while the coroutine waits.
        QFuture<QStringList> asking = QtConcurrent::run(&userInitiatedPool(), m_driveFinder);
        const QStringList found = co_await asking;
        if (!alive)
            co_return;
        // drivesChanged fires only when the list differs.
        if (found != m_drives) {
            m_drives = found;
            Q_EMIT drivesChanged();
        }
    } while (m_findDrivesAgain);
    m_findingDrives = false;
}

QCoro::Task<> DiscImport::openDisc(QString source, bool lookUp)
{
    // Refused while a lookup, another opening or a rip is busy.
    if (m_lookingUp || m_rip.running())
        co_return;
    const QPointer<DiscImport> alive(this);
    setLookingUp(true);
    setStatus(QStringLiteral("Reading the disc…"));
    // The source is captured by value. The worker returns the disc, or the failure text with no
    // disc, as a pair.
    QFuture<std::pair<std::optional<OpenedDisc>, QString>> opening = QtConcurrent::run(&userInitiatedPool(), [source] {
        QString failure;
        auto disc = openedDisc(source, failure);
        return std::make_pair(std::move(disc), failure);
    });
    const auto [opened, failure] = co_await opening;
    if (!alive)
        co_return;
    setLookingUp(false);
    // A failure shows its text as the status; the rows and any disc opened earlier stay as they
    // were.
    if (!opened) {
        setStatus(failure);
        co_return;
    }
    m_disc = opened;
    Q_EMIT discChanged();
    QList<Row> rows;
    for (const CDTocTrack& track : opened->toc.audioTracks()) {
        // Each row's URL is the source's file URL with the track number as fragment, e.g.
        // disc.cue#3 for track 3. This tells apart tracks that share one source.
        QUrl id = QUrl::fromLocalFile(opened->source);
        id.setFragment(QString::number(track.number));
        // An untitled track is named "Track n".
        rows.append(Row { id, track.number,
            track.title.isEmpty() ? QStringLiteral("Track ") + QString::number(track.number) : track.title, true });
    }
    m_rows = rows;
    Q_EMIT rowsChanged();
    // The disc name is the CD-Text title, else the source's base name, as in disc.cue giving
    // "disc".
    setDiscName(opened->toc.title.isEmpty() ? QFileInfo(opened->source).completeBaseName() : opened->toc.title);
    // CD-Text fills album and artist only where the fields are blank.
    if (m_album.trimmed().isEmpty() && !opened->toc.title.isEmpty())
        setAlbum(opened->toc.title);
    if (m_artist.trimmed().isEmpty() && !opened->toc.performer.isEmpty())
        setArtist(opened->toc.performer);
    setReleaseID(std::nullopt);
    setMediumChoices({});
    setStatus(QString());
    if (!lookUp)
        co_return;
    QCoro::Task<> lookingUp = lookupDisc();
    co_await lookingUp;
}

QCoro::Task<> DiscImport::lookupDisc()
{
    const QPointer<DiscImport> alive(this);
    const CancellationToken cancel = m_lifetime;
    // m_disc is read unchecked: openDisc, which calls this, stores it just before.
    const QString discId = m_disc->ids.musicBrainz;
    const qsizetype trackCount = m_rows.size();
    setLookingUp(true);
    setStatus(QStringLiteral("Searching MusicBrainz…"));
    QList<CatalogRelease> matches;
    bool failed = false;
    try {
        QCoro::Task<QList<CatalogRelease>> byDisc = catalog().releasesForDisc(discId, cancel);
        // Only releases with a track list of the rows' length are kept.
        for (const CatalogRelease& release : co_await byDisc)
            if (trackListOfLength(release, trackCount))
                matches.append(release);
    } catch (const std::exception&) {
        failed = true;
    }
    if (!alive)
        co_return;
    setLookingUp(false);
    // Results are dropped when another disc was opened or the rows changed in the meantime.
    if (!m_disc || m_disc->ids.musicBrainz != discId || m_rows.size() != trackCount) {
        setStatus(QString());
        co_return;
    }
    if (failed) {
        setStatus(QStringLiteral("Lookup failed. You can still import with the names shown."));
        co_return;
    }
    if (matches.isEmpty()) {
        setStatus(QStringLiteral("This disc is not in MusicBrainz. Type the album and artist to search by name."));
        // With no disc match, falls back to a name search when album and artist are filled. That
        // search sets its own status.
        if (canLookup()) {
            QCoro::Task<> search = lookup();
            co_await search;
        }
        co_return;
    }
    // The disc ID names this very disc: its first release is preselected.
    setMediumChoices(matches);
    // The first release also names the album when the field is blank.
    if (m_album.trimmed().isEmpty())
        setAlbum(matches.first().title);
    apply(matches.first());
}

void DiscImport::submitDisc()
{
    const DiscSubmission submission = discSubmission(m_rows, m_artist, effectiveAlbum(), m_discNumber);
    // Settings are read at submit time, so edits made after opening the disc apply.
    const DiscSettings settings = DiscSettings::read(m_settings);
    DiscRipRequest request;
    request.source = m_disc->source;
    // The offset belongs to the drive; an image holds the samples as a
    // ripper already placed them.
    request.settings.offset = DiscSource::isImagePath(m_disc->source) ? 0 : settings.readOffset;
    request.accurateRip = settings.accurateRip;
    request.userAgent = CatalogSettings::read(m_settings).userAgent();
    request.encoding = m_encoding;
    request.root = m_player.importRoot();
    // Per-track metadata in the submission's URL order. A URL missing from the map adds a
    // default-constructed entry.
    for (const QUrl& url : submission.urls)
        request.tracks.append(submission.disc.value(url));
    request.album.albumArtist = submission.album.artist();
    // Counts every audio track on the disc, not only the included ones.
    request.album.trackCount = int(m_disc->toc.audioTracks().size());
    // The rip asks for the cover later through this callable. It holds CoverDownloads by
    // reference, which lives on as the artwork library's child.
    request.cover = [&downloads = CoverDownloads::of(m_artwork), album = submission.album] {
        return downloads.coverForTags(album);
    };
    // Begun just before the rip starts, so coverForTags finds the download whenever tags are
    // written.
    beginCoverDownload(submission.album);
    m_rip.start(request);
}

} // namespace lyrio
