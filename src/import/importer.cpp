#include "import/importer.h"

#include "import/discchunkreader.h"
#include "import/importchunk.h"
#include "import/importreport.h"
#include "library/player.h"
#include "platform/backgroundpools.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent>

namespace lyrio {

namespace {

constexpr qsizetype chunkSize = 32;
// CD tracks are encoded one at a time, each appended as soon as it is done.
constexpr qsizetype discChunkSize = 1;

QSet<QUrl> libraryIds(const QList<Track>& library)
{
    QSet<QUrl> ids;
    ids.reserve(library.size());
    for (const Track& track : library)
        ids.insert(track.id());
    return ids;
}

// A library's ids, kept while the library stays the same list. The list
// held here shares the library's data, so that data cannot change: an
// equal data pointer means an unchanged library.
class LibraryIds {
public:
    QSet<QUrl>& of(const QList<Track>& library)
    {
        if (!m_valid || library.constData() != m_library.constData() || library.size() != m_library.size()) {
            m_ids = libraryIds(library);
            m_library = library;
            m_valid = true;
        }
        return m_ids;
    }

    // After the tracks whose ids of() gained were appended: the library is
    // the old one and those, unless something else changed it as well.
    void follow(const QList<Track>& library, qsizetype appended)
    {
        m_valid = library.size() == m_library.size() + appended && m_ids.size() == library.size();
        m_library = library;
    }

private:
    QList<Track> m_library;
    QSet<QUrl> m_ids;
    bool m_valid = false;
};

QCoro::Task<QList<ChunkEntry>> unreadable(qsizetype count) { co_return QList<ChunkEntry>(count); }

} // namespace

Importer::Importer(Player& player, DiscChunkReader* discReader)
    : m_player(player)
    , m_discReader(discReader)
{
    m_player.setImportRunner(this);
}

Importer::~Importer()
{
    *m_alive = false;
    m_player.setImportRunner(nullptr);
}

void Importer::startRun()
{
    // The run goes on by itself; its task object is not needed.
    static_cast<void>(run());
}

QCoro::Task<> Importer::run()
{
    const std::shared_ptr<bool> alive = m_alive;
    while (!m_player.pending.isEmpty()) {
        ImportJob job = m_player.pending.takeFirst();
        try {
            QCoro::Task<> processing = process(std::move(job));
            co_await processing;
        } catch (const std::exception&) {
            // Only exhaustion gets here (reading never throws): the job is
            // given up, and the run goes on with the next one.
        }
        if (!*alive)
            co_return;
    }
    m_player.setUnavailableCount(countUnavailable(m_player.savedPaths(), m_player.library()));
    m_player.setImporting(false);
}

QCoro::Task<> Importer::process(ImportJob job)
{
    const std::shared_ptr<bool> alive = m_alive;
    const bool disc = !job.disc.isEmpty();
    // An audio-CD job names its tracks itself: there is nothing to scan.
    QList<QUrl> discovered = job.urls;
    if (!disc) {
        // Awaited as a named value: g++ 12 destroys temporaries of a co_await
        // expression twice.
        QFuture<QList<QUrl>> scan
            = QtConcurrent::run(&utilityPool(), [urls = job.urls] { return Track::discover(urls); });
        discovered = co_await scan;
        if (!*alive)
            co_return;
    }

    QList<QUrl> candidates = discovered;
    if (job.restoring) {
        const QSet<QUrl> loaded = libraryIds(m_player.library());
        candidates.removeIf([&loaded](const QUrl& url) { return loaded.contains(url); });
    }
    const bool copy = !job.restoring && !job.recovering;

    JobReport outcome;
    // The ids of the library as it was when last looked at. Building them
    // costs a pass over the whole library, so they are carried from chunk to
    // chunk and built again only when someone else changed the library.
    LibraryIds known;
    const qsizetype size = disc ? discChunkSize : chunkSize;
    for (qsizetype start = 0; start < candidates.size(); start += size) {
        const QList<QUrl> files = candidates.mid(start, size);
        if (disc)
            m_player.setDiscProgress(DiscProgress{int(start), int(candidates.size())});
        QCoro::Task<QList<ChunkEntry>> reading = readChunk(files, job, copy);
        const QList<ChunkEntry> entries = co_await reading;
        if (!*alive)
            co_return;
        // Tracks may have been added or removed while the chunk was read.
        const QList<Track> tracks = newTracksOfChunk(files, entries, known.of(m_player.library()), outcome);
        append(tracks, outcome);
        known.follow(m_player.library(), tracks.size());
    }
    if (disc) {
        m_player.setDiscProgress(std::nullopt);
        if (outcome.failures.isEmpty())
            m_player.setAlert(QStringLiteral("Imported %1 of %2 CD tracks.").arg(outcome.added).arg(candidates.size()));
    }
    if (!job.restoring)
        report(!discovered.isEmpty(), outcome);
}

QCoro::Task<QList<ChunkEntry>> Importer::readChunk(const QList<QUrl>& files, const ImportJob& job, bool copy)
{
    if (job.disc.isEmpty())
        return readImportChunk(files, copy, m_player.importRoot());
    if (!m_discReader)
        return unreadable(files.size());
    return m_discReader->read(files, m_player.importRoot(), job.disc, job.encoding);
}

void Importer::append(const QList<Track>& tracks, JobReport& report)
{
    if (tracks.isEmpty())
        return;
    m_player.setLibrary(m_player.library() + tracks);
    QSet<QString>& saved = m_player.savedPaths();
    const qsizetype before = saved.size();
    for (const Track& track : tracks)
        saved.insert(track.path());
    if (saved.size() != before)
        m_player.saveLibrary();
    report.added += int(tracks.size());
}

void Importer::report(bool discoveredAny, const JobReport& report)
{
    if (report.added > 0) {
        m_player.setQuery(QString());
        m_player.clearVisibleCaches();
        m_player.setImportRevision(m_player.importRevision() + 1);
    }
    if (const auto message = jobMessage(discoveredAny, report))
        m_player.setAlert(*message);
}

} // namespace lyrio
