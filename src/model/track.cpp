/*
 * Builds tracks whose data sits in one shared immutable block, so copies share it, and derives
 * what the views ask for from that block: the album artist, the format from the file name's
 * extension, and whether a file name belongs to the accepted formats.
 */
#include "model/track.h"

namespace lyrio {

// The local path is derived once from the URL; a URL that is not a local file gives an empty path.
Track::Track(QUrl url, QString title, QString artist, QString album, double duration, ArtworkRef art,
             AlbumFacts facts)
    : d(std::make_shared<const Data>(Data{url, url.toLocalFile(), std::move(title), std::move(artist),
                                          std::move(album), duration, std::move(art), std::move(facts)}))
{
}

// Takes the local path as given and builds the URL from it, where the constructor derives the path
// from the URL.
Track Track::atPath(const QString& path, QString title, QString artist, QString album, double duration, ArtworkRef art,
                    AlbumFacts facts)
{
    return Track(std::make_shared<const Data>(Data{QUrl::fromLocalFile(path), path, std::move(title),
                                                   std::move(artist), std::move(album), duration, std::move(art),
                                                   std::move(facts)}));
}

const QString& Track::albumArtist() const
{
    if (d->facts.albumArtist)
        return *d->facts.albumArtist;
    return d->facts.compilation ? variousArtists : d->artist;
}

QString fileExtension(const QString& fileName)
{
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // "song.flac" gives "flac"; "dir.v2/song" gives empty, since its last dot comes before the
    // last slash.
    if (dot < 0 || dot < slash)
        return {};
    return fileName.mid(dot + 1);
}

QString Track::format() const
{
    return fileExtension(d->url.fileName()).toUpper();
}

bool Track::isVorbis() const
{
    const QString f = format();
    // Decided by extension alone: an .opus file is not counted.
    return f == QLatin1String("OGG") || f == QLatin1String("OGA");
}

Track Track::relocated(const QUrl& url) const
{
    // Recomputes the local path from the new URL.
    return Track(url, d->title, d->artist, d->album, d->duration, d->art, d->facts);
}

const QSet<QString>& Track::extensions(FormatSet formats)
{
    static const QSet<QString> standard{
        QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("wav"),
        QStringLiteral("wave"), QStringLiteral("aif"), QStringLiteral("aiff"),
        QStringLiteral("aifc"), QStringLiteral("ogg"), QStringLiteral("oga"),
    };
    static const QSet<QString> withFlacAndOpus = standard + QSet<QString>{QStringLiteral("flac"), QStringLiteral("opus")};
    return formats == FormatSet::standard ? standard : withFlacAndOpus;
}

bool Track::isSupported(const QString& fileName, FormatSet formats)
{
    // Matching is case-insensitive: "SONG.MP3" passes as mp3.
    return extensions(formats).contains(fileExtension(fileName).toLower());
}

} // namespace lyrio
