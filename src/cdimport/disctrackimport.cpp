/*
 * Turns one CD track into a library entry. importDiscTrack makes a private WorkFolder, has
 * encode() write the track there, writes the given tags into the encoded file, times it with
 * encodedDuration, and hands a Track built from the metadata to MediaStore::copy. Any FileError,
 * PlaybackError or other std::exception becomes a ChunkEntry carrying only the reason. The
 * WorkFolder's destructor removes the folder on each of those exits. discTrackTags builds the
 * TrackTags that callers pass in.
 */
#include "cdimport/disctrackimport.h"

#include "cdimport/cdencoder.h"
#include "cdimport/encodedduration.h"
#include "media/mediastore.h"
#include "model/playbackerror.h"
#include "platform/fileerror.h"
#include "platform/standardfolders.h"

#include <QDir>
#include <QUuid>

#include <cerrno>

namespace lyrio {

namespace {

// Deletes the work folder with everything in it when the track is done.
class WorkFolder {
public:
    // Throws FileError when the folder cannot be made. A fresh name that
    // already exists counts as a failure rather than being shared.
    WorkFolder()
        : m_path(folders::temporary() + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        // Cleared first so that a stale errno from an earlier call is not reported; when neither
        // call sets it, the error falls back to EEXIST.
        errno = 0;
        if (!QDir().mkpath(folders::temporary())
            || !QDir().mkdir(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
            throw FileError::fromErrno(errno ? errno : EEXIST,
                                       QStringLiteral("The folder “") + m_path + QStringLiteral("” couldn’t be created"));
        }
    }
    // Runs on every exit from importDiscTrack, including exceptions, so nothing written inside the
    // folder outlives the call.
    ~WorkFolder() { QDir(m_path).removeRecursively(); }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    [[nodiscard]] QUrl url() const { return QUrl::fromLocalFile(m_path); }

private:
    QString m_path;
};

ChunkEntry failure(const QString& reason) { return ChunkEntry{std::nullopt, reason}; }

} // namespace

TrackTags discTrackTags(const CDTrackMetadata& metadata)
{
    TrackTags tags;
    tags.title = metadata.title;
    tags.artist = metadata.artist;
    tags.album = metadata.album;
    // The album artist is set from the track's own artist.
    tags.albumArtist = metadata.artist;
    tags.track = metadata.number;
    // A track with no disc number gets 0.
    tags.disc = metadata.disc.value_or(0);
    return tags;
}

ChunkEntry importDiscTrack(const QUrl& source, const CDTrackMetadata& metadata, CDEncoding encoding, const QUrl& root,
                           const TrackTags& tags)
{
    try {
        // Declared inside the try, so the folder is already deleted by the time a catch builds its
        // failure entry.
        const WorkFolder work;
        const QUrl encoded = encode(encoding, source, work.url());
        const QString tagFailure = writeTags(encoded.toLocalFile(), tags);
        // A tag failure comes back as text, not as an exception; an empty string means the tags
        // were written.
        if (!tagFailure.isEmpty())
            return failure(tagFailure);
        const auto duration = encodedDuration(encoded.toLocalFile());
        // A file whose container gives no usable time counts as invalid audio and is caught below
        // like any other PlaybackError.
        if (!duration)
            throw PlaybackError(PlaybackError::invalidAudio);
        const Track track(encoded, metadata.title, metadata.artist, metadata.album, *duration, nullptr,
                          metadata.albumFacts());
        return ChunkEntry{MediaStore::copy(track, root, true, metadata), std::nullopt};
    } catch (const FileError& error) {
        return failure(error.description());
    } catch (const PlaybackError& error) {
        return failure(error.description());
    } catch (const std::exception& error) {
        return failure(QString::fromUtf8(error.what()));
    }
}

} // namespace lyrio
