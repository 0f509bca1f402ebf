#pragma once

#include "cdimport/cdtoc.h"
#include "platform/cancellation.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>

struct cdrom_drive_s;

namespace lyrio {

// A disc that cannot be opened or read: the description is a full sentence.
class DiscError : public std::exception {
public:
    explicit DiscError(QString description);
    [[nodiscard]] const QString& description() const { return m_description; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_description;
    QByteArray m_utf8;
};

// What paranoia went through while reading one stretch of the disc.
struct DiscReadReport {
    int retries = 0; // repairs paranoia made (jitter, dropped or duplicated bytes) and failed reads
    QList<int> skipped; // sectors it gave up on after its retries (hard errors)

    [[nodiscard]] bool failed() const { return !skipped.isEmpty(); }
};

// An audio CD in a drive, or a disc image (BIN/CUE, cdrdao TOC, NRG) that
// libcdio opens exactly as it opens a drive. Gives the table of contents with
// ISRCs, pre-gaps, MCN and CD-Text, and reads audio through paranoia (full
// checking, overlapped reads, a bounded number of retries before a sector is
// given up).
//
// One thread at a time: the reading thread creates, reads and destroys it.
class DiscSource {
public:
    // `path` is a drive's device (/dev/sr0) or an image; empty opens the
    // system's default drive. Throws DiscError when nothing can be opened
    // there or the disc holds no audio track.
    explicit DiscSource(const QString& path);
    ~DiscSource();
    DiscSource(const DiscSource&) = delete;
    DiscSource& operator=(const DiscSource&) = delete;

    // The drives libcdio finds, with a disc or not.
    [[nodiscard]] static QStringList drives();
    // Whether `path` names an image rather than a drive (by its extension).
    [[nodiscard]] static bool isImagePath(const QString& path);

    [[nodiscard]] const QString& path() const { return m_path; }
    [[nodiscard]] const CDToc& toc() const { return m_toc; }

    // Reads `count` stereo samples from disc sample `first` (sample 0 opens
    // sector 0) and hands them to consume(samples, frames) in blocks, in
    // order; the block is reused after each call. Samples outside the audio
    // the disc lets us read (before sector 0, past the audio lead-out) are
    // silence, as they are for any ripper: a read offset can reach there.
    // Each sector is read through paranoia with at most `retries` retries.
    // Throws CancellationError when `cancel` is cancelled (checked between
    // sectors).
    using Consume = std::function<void(const qint16* samples, qint64 frames)>;
    DiscReadReport read(
        qint64 first, qint64 count, int retries, const Consume& consume, const CancellationToken& cancel = {});

    // The read path under paranoia, for tests that inject read faults: once
    // set, every sector read goes through `hook`, which may call rawRead()
    // for the data the drive or image really holds. Same signature as
    // libcdio's driver read: the sectors read, or negative for an error.
    using ReadHook = std::function<long(void* buffer, int firstSector, long sectors)>;
    void setReadHook(ReadHook hook);
    long rawRead(void* buffer, int firstSector, long sectors);
    // How many calls of read() have begun: a hook tells one read of a track
    // from the next by it.
    [[nodiscard]] int readsBegun() const { return m_readsBegun; }

private:
    static long driveRead(cdrom_drive_s* drive, void* buffer, int firstSector, long sectors);
    long readSectors(char* buffer, int firstSector, long sectors);
    void readToc();

    QString m_path;
    cdrom_drive_s* m_drive = nullptr;
    CDToc m_toc;
    ReadHook m_hook;
    long (*m_driverRead)(cdrom_drive_s*, void*, int, long) = nullptr;
    int m_readsBegun = 0;
    // During read(): tries per sector, and the sectors that never read.
    int m_sectorTries = 1;
    QList<int> m_unreadable;
};

} // namespace lyrio
