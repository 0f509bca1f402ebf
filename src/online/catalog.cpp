/*
 * Implements the catalogue client. Each lookup builds its URL from the settings of the moment,
 * sends it through request and decodes the body. request spaces rate-limited calls by reserving a
 * start slot in m_nextRequest and sleeping on the injected clock until that slot. It then fetches
 * through fetchBounded on a network manager that is made on first use.
 */
#include "online/catalog.h"

#include "model/textorder.h"
#include "online/boundedfetch.h"
#include "online/catalogaddresses.h"
#include "online/onlineerror.h"
#include "platform/settingsstore.h"

#include <QNetworkAccessManager>

#include <algorithm>

namespace lyrio {

Catalog& Catalog::shared()
{
    // Never destroyed: it lives for the rest of the run, and its network
    // manager must not outlive the application object at exit.
    static Catalog* catalog = new Catalog(Options {});
    return *catalog;
}

Catalog::Catalog(Options options)
    : m_options(options)
    , m_nextRequest(options.clock->now())
{
}

Catalog::~Catalog() = default;

SettingsStore& Catalog::settings() const
{
    return m_options.settings ? *m_options.settings : SettingsStore::standard();
}

QNetworkAccessManager& Catalog::manager()
{
    // Made at the first request, not in the constructor, so a Catalog that is never used creates
    // no network manager.
    if (!m_manager)
        m_manager = std::make_unique<QNetworkAccessManager>();
    return *m_manager;
}

QCoro::Task<QList<Catalog::Release>> Catalog::releases(
    QString album, QString artist, std::optional<QString> track, CancellationToken cancel)
{
    const auto url
        = releaseSearchUrl(CatalogSettings::read(settings()).musicBrainz, releaseSearchQuery(album, artist, track));
    if (!url)
        throw OnlineError(OnlineError::badURL);
    const QByteArray body = co_await request(*url, true, cancel);
    QList<Release> found = decodeSearchResults(body);
    // The service's matches are narrowed here: a release stays only when its title equals the
    // asked album with case and diacritics ignored.
    found.removeIf([&album](const Release& release) { return !foldedEquals(release.title, album); });
    co_return found;
}

QCoro::Task<Catalog::Release> Catalog::release(QString id, CancellationToken cancel)
{
    const auto url = releaseLookupUrl(CatalogSettings::read(settings()).musicBrainz, id);
    if (!url)
        throw OnlineError(OnlineError::badURL);
    const QByteArray body = co_await request(*url, true, cancel);
    co_return decodeRelease(body);
}

QCoro::Task<QList<Catalog::Release>> Catalog::releasesForDisc(QString discId, CancellationToken cancel)
{
    const auto url = discLookupUrl(CatalogSettings::read(settings()).musicBrainz, discId);
    if (!url)
        throw OnlineError(OnlineError::badURL);
    try {
        const QByteArray body = co_await request(*url, true, cancel);
        co_return decodeSearchResults(body);
    } catch (const OnlineError& error) {
        // For a disc lookup a 404 means the disc is unknown, and it becomes an empty list. Every
        // other failure, cancellation included, propagates.
        if (error.kind() != OnlineError::fileDoesNotExist)
            throw;
    }
    co_return QList<Release>{};
}

QCoro::Task<QByteArray> Catalog::cover(QString id, CancellationToken cancel)
{
    const auto url = frontCoverUrl(CatalogSettings::read(settings()).coverArtArchive, id);
    if (!url)
        throw OnlineError(OnlineError::badURL);
    // Passing false sends the cover request without waiting for a slot.
    co_return co_await request(*url, false, cancel);
}

QCoro::Task<QByteArray> Catalog::request(QUrl url, bool rateLimited, CancellationToken cancel)
{
    if (rateLimited) {
        // Reserved before the first suspension, so concurrent callers take
        // consecutive slots in the order they called. A slot stays used even
        // when the request is later cancelled or fails.
        const MonotonicClock::Instant start = std::max(m_options.clock->now(), m_nextRequest);
        // Three calls made together at time t start at t, t + 1.1 s and t + 2.2 s, and leave
        // nextRequest at t + 3.3 s. A call made after nextRequest has passed starts at once.
        m_nextRequest = start + requestSpacing;
        // A false answer means the token was cancelled during the wait; the reserved slot is not
        // given back.
        if (!co_await m_options.clock->sleepUntil(start, cancel))
            throw OnlineError(OnlineError::cancelled);
    }
    FetchOptions options;
    // The user agent is read again at each request, so a change in the settings applies from the
    // next request on.
    options.userAgent = CatalogSettings::read(settings()).userAgent();
    options.transferTimeout = m_options.transferTimeout;
    co_return co_await fetchBounded(manager(), url, options, cancel);
}

} // namespace lyrio
