#pragma once

#include "model/albumid.h"
#include "model/artwork.h"

#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

namespace lyrio {

inline const QString unknownArtist = QStringLiteral("Unknown Artist");
inline const QString unknownAlbum = QStringLiteral("Unknown Album");

// One audio file of the library with the facts read from it. An immutable
// value; its identity is its file URL.
class Track {
public:
    Track(QUrl url, QString title, QString artist, QString album, double duration, ArtworkRef art);

    [[nodiscard]] const QUrl& url() const { return m_url; }
    [[nodiscard]] const QUrl& id() const { return m_url; }
    // The file-system path of url(): absolute, no trailing separator.
    [[nodiscard]] const QString& path() const { return m_path; }
    [[nodiscard]] const QString& title() const { return m_title; }
    [[nodiscard]] const QString& artist() const { return m_artist; }
    [[nodiscard]] const QString& album() const { return m_album; }
    // Seconds.
    [[nodiscard]] double duration() const { return m_duration; }
    [[nodiscard]] const ArtworkRef& art() const { return m_art; }

    [[nodiscard]] AlbumID albumID() const { return AlbumID(m_artist, m_album); }
    // Upper-cased file-name extension ("MP3"); empty without one.
    [[nodiscard]] QString format() const;
    [[nodiscard]] bool isVorbis() const;

    [[nodiscard]] Track relocated(const QUrl& url) const;

    // Reading and finding files belong to the media layer, which defines
    // these two (link lyrio_media to call them).
    // The track of a playable audio file, or none; never throws.
    [[nodiscard]] static std::optional<Track> read(const QUrl& url, bool inferAlbum, const QUrl& managedRoot);
    // The supported audio files in and under the given files and folders.
    [[nodiscard]] static QList<QUrl> discover(const QList<QUrl>& urls);

    // Lower-case extensions of the supported audio files.
    static const QSet<QString>& extensions();
    [[nodiscard]] static bool isSupported(const QString& fileName);

private:
    QUrl m_url;
    QString m_path;
    QString m_title;
    QString m_artist;
    QString m_album;
    double m_duration;
    ArtworkRef m_art;
};

// Extension of a file name after its last dot, as written; empty without one.
[[nodiscard]] QString fileExtension(const QString& fileName);

} // namespace lyrio
