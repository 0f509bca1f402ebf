/*
 * Derives the file-name key of an artwork target by hashing a length-prefixed encoding of its kind
 * and its parts.
 */
#include "online/artworktarget.h"

#include <QCryptographicHash>
#include <QDir>

namespace lyrio {

namespace {

QByteArray lengthPrefixed(const QString& part)
{
    const QByteArray utf8 = part.toUtf8();
    // The length prefix keeps the parts apart: artist "ab" with name "c" gives "2:ab1:c", while
    // artist "a" with name "bc" gives "1:a2:bc".
    return QByteArray::number(utf8.size()) + ':' + utf8;
}

QString standardisedPath(const QUrl& url)
{
    // cleanPath resolves "." and "..", so "/m/a/../b.mp3" and "/m/b.mp3" give one key.
    return QDir::cleanPath(url.isLocalFile() ? url.toLocalFile() : url.path());
}

} // namespace

QString ArtworkTarget::key() const
{
    QByteArray text;
    if (const auto* url = std::get_if<QUrl>(&m_value)) {
        text = lengthPrefixed(QStringLiteral("track")) + lengthPrefixed(standardisedPath(*url));
    } else {
        const auto& id = std::get<AlbumID>(m_value);
        text = lengthPrefixed(QStringLiteral("album")) + lengthPrefixed(id.artist()) + lengthPrefixed(id.name());
    }
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
}

} // namespace lyrio
