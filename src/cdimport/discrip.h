#pragma once

#include "cdimport/accuraterip.h"
#include "cdimport/cdtoc.h"
#include "cdimport/discids.h"
#include "platform/cancellation.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace lyrio {

class DiscSource;

// How a disc is read.
struct RipSettings {
    // The drive's read offset in samples: sample i of the disc is where the
    // drive delivers sample i + offset. The user enters it; 0 for images.
    int offset = 0;
    // Retries paranoia makes on a sector before giving it up.
    int paranoiaRetries = 20;
    // Further reads of a track whose test and copy differ, until two agree.
    int rereads = 3;
};

// Where the copy of a track goes while it is read. On the reading thread.
class TrackSink {
public:
    virtual ~TrackSink() = default;
    // A new copy of the track begins: drop whatever was written before.
    virtual void restart() = 0;
    // Offset-corrected stereo samples, in order.
    virtual void write(const qint16* samples, qint64 frames) = 0;
};

// The outcome of reading one audio track.
struct TrackRip {
    int number = 0;
    qint64 samples = 0;
    quint32 crcTest = 0;
    quint32 crcCopy = 0;
    // Two reads agreed: the test and the copy, or a re-read and an
    // earlier read.
    bool consistent = false;
    int rereads = 0; // reads beyond the test and the copy
    int paranoiaRetries = 0; // paranoia's re-reads and repairs over every read
    // A read that failed for good (sectors paranoia gave up on); no copy.
    std::optional<QString> error;
    quint32 accurateRipV1 = 0;
    quint32 accurateRipV2 = 0;
    // This track's share of the disc's CTDB CRC: the CRC32 of its copy's
    // samples that the disc's CRC covers, and their length in bytes.
    quint32 ctdbPart = 0;
    qint64 ctdbPartBytes = 0;
    // Filled in by verify(): absent until then.
    std::optional<AccurateRipVerdict> accurateRip;

    // The checksums and the copy can be trusted to stand for the track.
    [[nodiscard]] bool good() const { return !error && consistent; }
};

// The outcome of reading a disc.
struct DiscRip {
    QString source; // the drive or image
    int offset = 0;
    CDToc toc;
    DiscIds ids;
    QList<TrackRip> tracks; // the audio tracks read, in order
    // The CUETools database's CRC of the whole disc; absent unless every
    // audio track was read.
    std::optional<quint32> ctdbCrc;
};

// Progress of a rip, on the reading thread: the track and what happens to
// it ("reading", "verifying" for the re-reads).
using RipProgress = std::function<void(int number, const QString& step)>;

// Reads the audio track `number` of `source`: a test read, then a copy read
// handed to `sink` (may be null), each through paranoia and each summed with
// CRC32 over the offset-corrected samples; when they differ, up to
// `settings.rereads` more copies until one agrees with an earlier read.
// The AccurateRip sums are of the copy. `progress` (may be empty) hears
// "reading" before the test read and "verifying" before each copy. Throws
// CancellationError, and DiscError when the sink fails.
[[nodiscard]] TrackRip ripTrack(DiscSource& source, int number, const RipSettings& settings, TrackSink* sink,
    const CancellationToken& cancel = {}, const RipProgress& progress = {});

// The disc's CTDB CRC from the shares of its tracks, which must be every
// audio track of the disc, in order, each read; absent otherwise.
[[nodiscard]] std::optional<quint32> discCtdbCrc(const QList<TrackRip>& tracks, qsizetype audioTracks);

// Reads every audio track in `numbers` (all when empty) in order, then the
// disc's CTDB CRC when all were read. sinkFor(number) gives each track's
// sink (or null). Blocking; one thread. Throws CancellationError.
[[nodiscard]] DiscRip ripDisc(DiscSource& source, const RipSettings& settings, const QList<int>& numbers,
    const std::function<TrackSink*(int number)>& sinkFor, const RipProgress& progress,
    const CancellationToken& cancel = {});

} // namespace lyrio
