#include "cdimport/discimport.h"

#include "cdimport/discnames.h"
#include "library/player.h"
#include "online/artworklibrary.h"
#include "platform/openpanel.h"
#include "platform/removablemedia.h"

#include <QPointer>

namespace lyrio {

namespace {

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
    request.mimeTypes
        = {QStringLiteral("audio/x-aiff"), QStringLiteral("audio/x-aifc"), QStringLiteral("audio/x-wav")};
    request.files = true;
    request.folders = true;
    request.multiple = true;
    return request;
}

bool containsRelease(const QList<CatalogRelease>& releases, const QString& id)
{
    return std::any_of(releases.begin(), releases.end(), [&](const CatalogRelease& r) { return r.id == id; });
}

// The cover download outlives the sheet and shows nothing of its outcome.
QCoro::Task<> downloadCoverQuietly(ArtworkLibrary& artwork, AlbumID album, std::optional<QString> releaseID)
{
    try {
        QCoro::Task<bool> download = artwork.downloadCover(album, std::nullopt, releaseID);
        co_await download;
    } catch (const std::exception&) {
    }
}

} // namespace

DiscImport::DiscImport(Player& player, ArtworkLibrary& artwork, OpenPanel& chooser, SettingsStore& settings,
                       QObject* parent)
    : QObject(parent), m_player(player), m_artwork(artwork), m_chooser(chooser), m_settings(settings)
{
    if (const auto text = m_settings.text(encodingKey))
        m_encoding = cdEncodingFromText(*text).value_or(CDEncoding::aiff);
}

DiscImport::~DiscImport() { m_lifetime.cancel(); }

Catalog& DiscImport::catalog() const { return m_catalog ? *m_catalog : Catalog::shared(); }

void DiscImport::setRowTitle(qsizetype row, const QString& title)
{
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
    return trimmed.isEmpty() ? m_discName : trimmed;
}

bool DiscImport::canLookup() const
{
    return !m_rows.isEmpty() && !effectiveAlbum().isEmpty() && !m_artist.trimmed().isEmpty();
}

bool DiscImport::canSubmit() const { return selectionCount() > 0 && !m_lookingUp; }

QString DiscImport::submitTitle() const
{
    const qsizetype count = selectionCount();
    if (count == 0)
        return QStringLiteral("Import");
    return QStringLiteral("Import ") + QString::number(count)
        + (count == 1 ? QStringLiteral(" Track") : QStringLiteral(" Tracks"));
}

void DiscImport::chooseDisc()
{
    if (m_lookingUp)
        return;
    const QList<QUrl> chosen = m_chooser.run(discChooserRequest());
    if (chosen.isEmpty())
        return;
    DiscChoice choice = readDiscChoice(chosen);
    m_rows = std::move(choice.rows);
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
    const QPointer<DiscImport> alive(this);
    const CancellationToken cancel = m_lifetime;
    Catalog& client = catalog();

    setLookingUp(true);
    setStatus(QStringLiteral("Searching MusicBrainz…"));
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
        for (const CatalogRelease& candidate : found.first(std::min(found.size(), maxReleaseFetches))) {
            QCoro::Task<CatalogRelease> fetch = client.release(candidate.id, cancel);
            CatalogRelease release = co_await fetch;
            if (trackListOfLength(release, trackCount) && !containsRelease(matches, release.id))
                matches.append(std::move(release));
        }
    } catch (const std::exception&) {
        failed = true;
    }
    if (!alive)
        co_return;

    if (failed) {
        setStatus(QStringLiteral("Lookup failed. You can still import with the names shown."));
    } else if (effectiveAlbum() != album || m_artist != artist || m_rows.size() != trackCount) {
        setStatus(QString());
    } else {
        setMediumChoices(matches);
        if (matches.isEmpty())
            setStatus(QStringLiteral("No release with this track count was found. You can edit the names here."));
        else if (matches.size() == 1)
            apply(matches.first());
        else
            setStatus(QStringLiteral("Choose a matching release to fill in track names."));
    }
    setLookingUp(false);
}

void DiscImport::apply(const CatalogRelease& release)
{
    const auto tracks = trackListOfLength(release, m_rows.size());
    if (!tracks)
        return;
    for (qsizetype k = 0; k < m_rows.size(); ++k)
        m_rows[k].title = tracks->at(k).title;
    m_discNumber = discOfTrackList(release, m_rows.size());
    Q_EMIT rowsChanged();
    setReleaseID(release.id);
    setStatus(QStringLiteral("Track names loaded from MusicBrainz."));
}

void DiscImport::submit()
{
    if (!canSubmit())
        return;
    const DiscSubmission submission = discSubmission(m_rows, m_artist, effectiveAlbum(), m_discNumber);
    m_player.add(submission.urls, false, false, submission.disc, m_encoding);
    if (m_fetchCover && !m_artist.trimmed().isEmpty() && !effectiveAlbum().isEmpty()
        && !m_artwork.custom(ArtworkLibrary::Target::album(submission.album)))
        downloadCoverQuietly(m_artwork, submission.album, m_releaseID);
}

} // namespace lyrio
