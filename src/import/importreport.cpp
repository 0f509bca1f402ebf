/*
 * Turns each chunk's entries into the tracks that go into the library and into a job's failure
 * lines, then builds the job's closing message and counts saved paths that have no track. The
 * importer calls newTracksOfChunk once per chunk with one id set it keeps across chunks, so a file
 * repeated in a later chunk is dropped as well.
 */
#include "import/importreport.h"

#include "model/playbackerror.h"

namespace lyrio {

namespace {

// A failure list shows at most this many lines under a heading that counts all of them: five
// failures read "Could not read 5 files:" and then the first three names.
constexpr qsizetype linesShown = 3;

QString listed(const QString& heading, const QStringList& lines)
{
    return heading + QLatin1Char('\n') + lines.mid(0, linesShown).join(QLatin1Char('\n'));
}

} // namespace

QList<Track> newTracksOfChunk(
    const QList<QUrl>& files, const QList<ChunkEntry>& entries, QSet<QUrl>& ids, JobReport& report)
{
    QList<Track> tracks;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const ChunkEntry& entry = entries.at(i);
        // Entries and files are paired by index.
        const QString name = files.at(i).fileName();
        if (!entry.track) {
            // An unreadable file is reported with its copy error if it has one, otherwise as
            // invalid audio.
            report.failures.append(name + QStringLiteral(": ")
                + entry.copyError.value_or(PlaybackError::description(PlaybackError::invalidAudio)));
            continue;
        }
        // A copy failure is noted before the duplicate check, so a duplicate track that failed to
        // copy is still reported.
        if (entry.copyError)
            report.copyFailures.append(name + QStringLiteral(": ") + *entry.copyError);
        // The set grows only for a new id. An equal size means a duplicate, and the track is
        // dropped.
        const qsizetype before = ids.size();
        ids.insert(entry.track->id());
        if (ids.size() != before)
            tracks.append(*entry.track);
    }
    return tracks;
}

std::optional<QString> jobMessage(bool discoveredAny, const JobReport& report)
{
    QStringList messages;
    // "Already in your library" appears only when files were found but nothing was added and
    // nothing failed.
    if (!discoveredAny)
        messages.append(QStringLiteral("No supported audio files were found in the selected locations."));
    else if (report.added == 0 && report.failures.isEmpty() && report.copyFailures.isEmpty())
        messages.append(QStringLiteral("These tracks are already in your library."));
    if (!report.failures.isEmpty())
        messages.append(listed(QStringLiteral("Could not read %1 files:").arg(report.failures.size()), report.failures));
    if (!report.copyFailures.isEmpty()) {
        messages.append(listed(QStringLiteral("Lyrio could not copy %1 tracks into Music/Lyrio and is using their "
                                              "original locations:")
                                   .arg(report.copyFailures.size()),
            report.copyFailures));
    }
    if (messages.isEmpty())
        return std::nullopt;
    return messages.join(QStringLiteral("\n\n"));
}

int countUnavailable(const QSet<QString>& savedPaths, const QList<Track>& library)
{
    // With the library's paths in a set, each saved path costs one lookup.
    QSet<QString> present;
    present.reserve(library.size());
    for (const Track& track : library)
        present.insert(track.path());
    int count = 0;
    for (const QString& path : savedPaths)
        count += present.contains(path) ? 0 : 1;
    return count;
}

} // namespace lyrio
