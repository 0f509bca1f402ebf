#include "model/track.h"

namespace lyrio {

Track::Track(QUrl url, QString title, QString artist, QString album, double duration, ArtworkRef art)
    : m_url(std::move(url))
    , m_path(m_url.toLocalFile())
    , m_title(std::move(title))
    , m_artist(std::move(artist))
    , m_album(std::move(album))
    , m_duration(duration)
    , m_art(std::move(art))
{
}

QString fileExtension(const QString& fileName)
{
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot < slash)
        return {};
    return fileName.mid(dot + 1);
}

QString Track::format() const
{
    return fileExtension(m_url.fileName()).toUpper();
}

bool Track::isVorbis() const
{
    const QString f = format();
    return f == QLatin1String("OGG") || f == QLatin1String("OGA");
}

Track Track::relocated(const QUrl& url) const
{
    return Track(url, m_title, m_artist, m_album, m_duration, m_art);
}

const QSet<QString>& Track::extensions()
{
    static const QSet<QString> set{
        QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("wav"),
        QStringLiteral("wave"), QStringLiteral("aif"), QStringLiteral("aiff"),
        QStringLiteral("aifc"), QStringLiteral("ogg"), QStringLiteral("oga"),
    };
    return set;
}

bool Track::isSupported(const QString& fileName)
{
    return extensions().contains(fileExtension(fileName).toLower());
}

} // namespace lyrio
