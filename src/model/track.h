#pragma once

#include "model/albumfacts.h"
#include "model/albumid.h"
#include "model/artwork.h"

#include <QSet>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace lyrio {

// Which audio files the library takes in: the nine formats every library
// takes, or those and FLAC and Opus, which the user may ask for
// ("addFlacAndOpus").
enum class FormatSet { standard, withFlacAndOpus };

inline const QString unknownArtist = QStringLiteral("Unknown Artist");
inline const QString unknownAlbum = QStringLiteral("Unknown Album");

// One audio file of the library with the facts read from it. An immutable
// value; its identity is its file URL.
class Track {
public:
    Track(QUrl url, QString title, QString artist, QString album, double duration, ArtworkRef art,
          AlbumFacts facts = {});
    // The same for a local file's path as a track's path() gave it, without
    // working the path out of the URL again.
    [[nodiscard]] static Track atPath(const QString& path, QString title, QString artist, QString album,
                                      double duration, ArtworkRef art, AlbumFacts facts = {});

    [[nodiscard]] const QUrl& url() const { return d->url; }
    [[nodiscard]] const QUrl& id() const { return d->url; }
    // The file-system path of url(): absolute, no trailing separator.
    [[nodiscard]] const QString& path() const { return d->path; }
    [[nodiscard]] const QString& title() const { return d->title; }
    [[nodiscard]] const QString& artist() const { return d->artist; }
    [[nodiscard]] const QString& album() const { return d->album; }
    // Seconds.
    [[nodiscard]] double duration() const { return d->duration; }
    [[nodiscard]] const ArtworkRef& art() const { return d->art; }
    [[nodiscard]] const AlbumFacts& facts() const { return d->facts; }

    // The artist of the track's album by its tags: the album artist, else
    // "Various Artists" for a compilation, else the track's artist.
    [[nodiscard]] const QString& albumArtist() const;
    // The album by its tags: the album artist and the album.
    [[nodiscard]] AlbumID albumID() const { return AlbumID(albumArtist(), d->album); }
    // Upper-cased file-name extension ("MP3"); empty without one.
    [[nodiscard]] QString format() const;
    [[nodiscard]] bool isVorbis() const;

    [[nodiscard]] Track relocated(const QUrl& url) const;

    // Whether both are copies of one value, not merely equal ones: copies
    // share their fields.
    [[nodiscard]] bool isCopyOf(const Track& other) const { return d == other.d; }

    // Reading and finding files belong to the media layer, which defines
    // these two (link lyrio_media to call them).
    // The track of a playable audio file of `formats`, or none; never
    // throws. An Ogg file is read as the codec of its stream, whatever its
    // extension says: one holding Opus or FLAC counts as of those formats.
    // By default every format Lyrio reads, as a restore of the library
    // reads its files whichever formats the user adds now.
    [[nodiscard]] static std::optional<Track> read(const QUrl& url, bool inferAlbum, const QUrl& managedRoot,
                                                   FormatSet formats = FormatSet::withFlacAndOpus);
    // The audio files of `formats` in and under the given files and folders.
    [[nodiscard]] static QList<QUrl> discover(const QList<QUrl>& urls, FormatSet formats = FormatSet::standard);

    // Lower-case extensions of the audio files of `formats`.
    static const QSet<QString>& extensions(FormatSet formats = FormatSet::standard);
    [[nodiscard]] static bool isSupported(const QString& fileName, FormatSet formats = FormatSet::standard);

private:
    struct Data {
        QUrl url;
        QString path;
        QString title;
        QString artist;
        QString album;
        double duration;
        ArtworkRef art;
        AlbumFacts facts;
    };
    // The fields never change, so copies share them: libraries of 100,000
    // tracks are copied into listings with one reference count each.
    std::shared_ptr<const Data> d;

    explicit Track(std::shared_ptr<const Data> data) : d(std::move(data)) {}
};

// Extension of a file name after its last dot, as written; empty without one.
[[nodiscard]] QString fileExtension(const QString& fileName);

} // namespace lyrio
