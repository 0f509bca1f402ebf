#pragma once

#include "online/catalogrecords.h"
#include "platform/cancellation.h"
#include "platform/monotonicclock.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace lyrio {

class SettingsStore;

// The client of the release catalogue (MusicBrainz) and of the cover service
// (Cover Art Archive). Rate-limited requests start at least 1.1 s apart for
// the whole process, in the order in which they were issued.
//
// Main thread only: the operations are coroutines on the main thread's event
// loop, so the slot reservation (read the clock, move nextRequest) can never
// interleave with another operation. Every operation throws OnlineError and
// can be cancelled through its token, also while it waits for its slot.
// Settings (base addresses, contact) are read at each request.
class Catalog {
public:
    using Release = CatalogRelease;
    using Medium = CatalogMedium;
    using Recording = CatalogRecording;

    static constexpr std::chrono::milliseconds requestSpacing { 1100 };

    struct Options {
        MonotonicClock* clock = &MonotonicClock::system();
        // Null: SettingsStore::standard() at each request.
        SettingsStore* settings = nullptr;
        std::chrono::milliseconds transferTimeout { 20000 };
    };

    // The shared instance, created on first use with the default options.
    static Catalog& shared();

    explicit Catalog(Options options);
    ~Catalog();
    Catalog(const Catalog&) = delete;
    Catalog& operator=(const Catalog&) = delete;

    // Releases matching album, artist and optionally a track name, in the
    // service's order, keeping only those whose title equals `album` when
    // case and diacritics are ignored. Rate-limited.
    [[nodiscard]] QCoro::Task<QList<Release>> releases(
        QString album, QString artist, std::optional<QString> track, CancellationToken cancel = {});
    // One release with its media and track titles. Rate-limited. badURL,
    // before any waiting, when `id` is not a UUID.
    [[nodiscard]] QCoro::Task<Release> release(QString id, CancellationToken cancel = {});
    // The releases holding the disc with this MusicBrainz disc ID, each with
    // its media and track titles; empty when the catalogue knows no such
    // disc. Rate-limited. badURL, before any waiting, when `discId` is not
    // 28 characters of the disc-ID alphabet.
    [[nodiscard]] QCoro::Task<QList<Release>> releasesForDisc(QString discId, CancellationToken cancel = {});
    // The raw bytes of a release's front cover at 500 pixels, not inspected.
    // Not rate-limited. badURL when `id` is not a UUID.
    [[nodiscard]] QCoro::Task<QByteArray> cover(QString id, CancellationToken cancel = {});

    // Earliest instant at which the next rate-limited request may start.
    [[nodiscard]] MonotonicClock::Instant nextRequest() const { return m_nextRequest; }

private:
    [[nodiscard]] QCoro::Task<QByteArray> request(QUrl url, bool rateLimited, CancellationToken cancel);
    [[nodiscard]] SettingsStore& settings() const;
    [[nodiscard]] QNetworkAccessManager& manager();

    Options m_options;
    MonotonicClock::Instant m_nextRequest;
    std::unique_ptr<QNetworkAccessManager> m_manager;
};

} // namespace lyrio
