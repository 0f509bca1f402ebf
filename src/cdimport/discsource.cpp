#include "cdimport/discsource.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QScopeGuard>

#include <cdio/cdio.h>
#include <cdio/cdtext.h>
#include <cdio/logging.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace lyrio {

namespace {

// libcdio's driver read takes no context of its own: each hooked drive finds
// its source here.
QMutex registryLock;
QHash<cdrom_drive_t*, DiscSource*>& hookedDrives()
{
    static QHash<cdrom_drive_t*, DiscSource*> drives;
    return drives;
}

// Paranoia's progress callback takes no context either; reading is confined
// to one thread per source, so the report being filled is a thread's own.
thread_local DiscReadReport* currentReport = nullptr;

void noteParanoiaEvent(long position, paranoia_cb_mode_t mode)
{
    if (!currentReport)
        return;
    switch (mode) {
    case PARANOIA_CB_FIXUP_EDGE:
    case PARANOIA_CB_FIXUP_ATOM:
    case PARANOIA_CB_FIXUP_DROPPED:
    case PARANOIA_CB_FIXUP_DUPED:
    case PARANOIA_CB_READERR:
        ++currentReport->retries;
        break;
    case PARANOIA_CB_SKIP: {
        // Positions are in 16-bit words: two per stereo sample.
        const int sector = int(position / (2 * samplesPerSector));
        if (currentReport->skipped.isEmpty() || currentReport->skipped.last() != sector)
            currentReport->skipped.append(sector);
        break;
    }
    default:
        break;
    }
}

// Lyrio writes no log of its own, and libcdio's warnings about a drive or
// image mean nothing to the user: failures reach them as DiscError.
void quietLog(cdio_log_level_t, const char*) { }

QString takeText(char* text)
{
    const QString value = text ? QString::fromLatin1(text).trimmed() : QString();
    cdio_free(text);
    return value;
}

QString cdText(cdtext_t* text, cdtext_field_t field, track_t track)
{
    const char* value = text ? cdtext_get_const(text, field, track) : nullptr;
    return value ? QString::fromUtf8(value).trimmed() : QString();
}

struct ParanoiaFree {
    void operator()(cdrom_paranoia_t* paranoia) const { cdio_paranoia_free(paranoia); }
};

// Hands samples on in blocks of this many sectors.
constexpr int blockSectors = 16;

} // namespace

DiscError::DiscError(QString description)
    : m_description(std::move(description))
    , m_utf8(m_description.toUtf8())
{
}

DiscSource::DiscSource(const QString& path)
    : m_path(path)
{
    static const bool quiet = (cdio_log_set_handler(quietLog), true);
    Q_UNUSED(quiet);
    const QByteArray native = path.toLocal8Bit();
    CdIo_t* cdio = cdio_open(path.isEmpty() ? nullptr : native.constData(), DRIVER_UNKNOWN);
    if (!cdio)
        throw DiscError(QStringLiteral("No disc could be read at “") + path + QStringLiteral("”."));
    m_drive = cdio_cddap_identify_cdio(cdio, CDDA_MESSAGE_FORGETIT, nullptr);
    if (!m_drive) {
        cdio_destroy(cdio);
        throw DiscError(QStringLiteral("“") + path + QStringLiteral("” holds no audio CD."));
    }
    if (m_path.isEmpty() && m_drive->cdda_device_name)
        m_path = QString::fromLocal8Bit(m_drive->cdda_device_name);
    if (cdio_cddap_open(m_drive) != 0) {
        cdio_cddap_close(m_drive);
        throw DiscError(QStringLiteral("“") + m_path + QStringLiteral("” holds no audio CD."));
    }
    // Every read goes through our own path: a sector the drive cannot read
    // is tried a bounded number of times and then given as silence and
    // reported, where paranoia alone would try it without end.
    m_driverRead = m_drive->read_audio;
    {
        const QMutexLocker lock(&registryLock);
        hookedDrives().insert(m_drive, this);
    }
    m_drive->read_audio = driveRead;
    readToc();
    if (m_toc.audioTracks().isEmpty()) {
        cdio_cddap_close(m_drive);
        throw DiscError(QStringLiteral("“") + m_path + QStringLiteral("” holds no audio track."));
    }
}

DiscSource::~DiscSource()
{
    {
        const QMutexLocker lock(&registryLock);
        hookedDrives().remove(m_drive);
    }
    cdio_cddap_close(m_drive);
}

QStringList DiscSource::drives()
{
    QStringList found;
    char** devices = cdio_get_devices(DRIVER_DEVICE);
    for (char** device = devices; device && *device; ++device)
        found.append(QString::fromLocal8Bit(*device));
    cdio_free_device_list(devices);
    return found;
}

bool DiscSource::isImagePath(const QString& path)
{
    static const QStringList extensions { QStringLiteral("cue"), QStringLiteral("toc"), QStringLiteral("nrg"),
        QStringLiteral("bin") };
    return extensions.contains(QFileInfo(path).suffix().toLower());
}

void DiscSource::readToc()
{
    CdIo_t* cdio = m_drive->p_cdio;
    const track_t first = cdio_get_first_track_num(cdio);
    const track_t count = cdio_get_num_tracks(cdio);
    if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK)
        return;
    cdtext_t* text = cdio_get_cdtext(cdio);
    m_toc.first = first;
    m_toc.last = first + count - 1;
    m_toc.leadout = cdio_get_track_lsn(cdio, CDIO_CDROM_LEADOUT_TRACK);
    m_toc.mcn = takeText(cdio_get_mcn(cdio));
    m_toc.title = cdText(text, CDTEXT_FIELD_TITLE, 0);
    m_toc.performer = cdText(text, CDTEXT_FIELD_PERFORMER, 0);
    for (track_t number = first; number <= m_toc.last; ++number) {
        CDTocTrack track;
        track.number = number;
        track.start = cdio_get_track_lsn(cdio, number);
        const lsn_t pregap = cdio_get_track_pregap_lsn(cdio, number);
        if (pregap != CDIO_INVALID_LSN && pregap < track.start)
            track.pregap = pregap;
        track.audio = cdio_get_track_format(cdio, number) == TRACK_FORMAT_AUDIO;
        track.isrc = takeText(cdio_get_track_isrc(cdio, number));
        track.title = cdText(text, CDTEXT_FIELD_TITLE, number);
        track.performer = cdText(text, CDTEXT_FIELD_PERFORMER, number);
        m_toc.tracks.append(track);
    }
}

DiscReadReport DiscSource::read(
    qint64 first, qint64 count, int retries, const Consume& consume, const CancellationToken& cancel)
{
    DiscReadReport report;
    ++m_readsBegun;
    m_sectorTries = std::max(retries, 1);
    m_unreadable.clear();
    // The audio we may read: from the disc's start when it opens with audio
    // (hidden audio before track 1 lies there), to the audio lead-out.
    const CDTocTrack& opening = m_toc.tracks.first();
    const qint64 readable0 = qint64(opening.audio ? 0 : m_toc.audioTracks().first().start) * samplesPerSector;
    const qint64 readable1 = qint64(m_toc.audioLeadout()) * samplesPerSector;
    const qint64 end = first + count;

    std::vector<qint16> block(size_t(blockSectors) * samplesPerSector * 2);
    qint64 filled = 0; // frames in `block`
    const auto flush = [&] {
        if (filled > 0)
            consume(block.data(), filled);
        filled = 0;
    };
    const auto append = [&](const qint16* samples, qint64 frames) {
        while (frames > 0) {
            const qint64 room = blockSectors * samplesPerSector - filled;
            const qint64 take = std::min(room, frames);
            if (samples)
                std::copy_n(samples, take * 2, block.data() + filled * 2);
            else
                std::fill_n(block.data() + filled * 2, take * 2, qint16(0));
            filled += take;
            frames -= take;
            if (samples)
                samples += take * 2;
            if (filled == blockSectors * samplesPerSector)
                flush();
        }
    };

    qint64 at = first;
    if (at < readable0) {
        const qint64 silent = std::min(end, readable0) - at;
        append(nullptr, silent);
        at += silent;
    }
    if (at < std::min(end, readable1)) {
        const std::unique_ptr<cdrom_paranoia_t, ParanoiaFree> paranoia(cdio_paranoia_init(m_drive));
        cdio_paranoia_modeset(paranoia.get(), PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
        cdio_paranoia_set_range(
            paranoia.get(), long(readable0 / samplesPerSector), long(readable1 / samplesPerSector) - 1);
        int sector = int(at / samplesPerSector);
        cdio_paranoia_seek(paranoia.get(), sector, SEEK_SET);
        qint64 skip = at - qint64(sector) * samplesPerSector; // samples before `at` in the first sector
        currentReport = &report;
        const auto done = qScopeGuard([] { currentReport = nullptr; });
        while (at < std::min(end, readable1)) {
            cancel.throwIfCancelled();
            const int16_t* samples = cdio_paranoia_read_limited(paranoia.get(), noteParanoiaEvent, retries);
            if (!samples) {
                report.skipped.append(sector);
                throw DiscError(QStringLiteral("Sector ") + QString::number(sector)
                    + QStringLiteral(" of the disc could not be read."));
            }
            const qint64 take = std::min<qint64>(samplesPerSector - skip, std::min(end, readable1) - at);
            append(samples + skip * 2, take);
            at += take;
            skip = 0;
            ++sector;
        }
    }
    if (at < end)
        append(nullptr, end - at);
    flush();
    // Paranoia reads a little around the stretch asked for: only what lies
    // inside it concerns this read.
    for (const int sector : std::as_const(m_unreadable))
        if (qint64(sector + 1) * samplesPerSector > first && qint64(sector) * samplesPerSector < end
            && !report.skipped.contains(sector))
            report.skipped.append(sector);
    std::sort(report.skipped.begin(), report.skipped.end());
    return report;
}

void DiscSource::setReadHook(ReadHook hook)
{
    m_hook = std::move(hook);
}

long DiscSource::rawRead(void* buffer, int firstSector, long sectors)
{
    return m_driverRead(m_drive, buffer, firstSector, sectors);
}

long DiscSource::driveRead(cdrom_drive_s* drive, void* buffer, int firstSector, long sectors)
{
    DiscSource* source = nullptr;
    {
        const QMutexLocker lock(&registryLock);
        source = hookedDrives().value(drive);
    }
    return source ? source->readSectors(static_cast<char*>(buffer), firstSector, sectors) : -1;
}

long DiscSource::readSectors(char* buffer, int firstSector, long sectors)
{
    const auto attempt = [&](char* into, int first, long count) {
        return m_hook ? m_hook(into, first, count) : rawRead(into, first, count);
    };
    // Paranoia moves the drive with reads into no buffer, to get past its
    // cache: those pass as they are.
    if (!buffer)
        return attempt(buffer, firstSector, sectors);
    const long got = std::max(attempt(buffer, firstSector, sectors), 0L);
    if (got >= sectors)
        return sectors;
    // A short or failed read: the rest sector by sector.
    for (long i = got; i < sectors; ++i) {
        char* into = buffer + i * bytesPerSector;
        const int sector = firstSector + int(i);
        bool read = false;
        for (int tries = 0; !read && !m_unreadable.contains(sector) && tries < m_sectorTries; ++tries)
            read = attempt(into, sector, 1) == 1;
        if (!read) {
            std::fill_n(into, bytesPerSector, char(0));
            if (!m_unreadable.contains(sector))
                m_unreadable.append(sector);
        }
    }
    return sectors;
}

} // namespace lyrio
