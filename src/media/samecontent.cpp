/*
 * Decides whether files hold the same bytes as a source file. Sizes are compared first; only when
 * they are equal are the whole contents hashed with SHA-256. The source's digest is computed at
 * most once, and a failed read is cached as well.
 */
#include "media/samecontent.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace lyrio {

namespace {

std::optional<QByteArray> fileDigest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Large blocks: QCryptographicHash reads a device a kilobyte at a time.
    constexpr qint64 blockSize = 256 * 1024;
    QByteArray block(blockSize, Qt::Uninitialized);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (;;) {
        const qint64 got = file.read(block.data(), blockSize);
        // A read error gives no digest, so the file matches nothing; a read of zero bytes means
        // end of file.
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return hash.result();
        hash.addData(QByteArrayView(block.constData(), got));
    }
}

} // namespace

SameContent::SameContent(QString source)
    : m_source(std::move(source))
    , m_size(QFileInfo(m_source).size())
{
}

bool SameContent::matches(const QString& candidate)
{
    const QFileInfo info(candidate);
    if (!info.isFile() || info.size() != m_size)
        return false;
    if (!m_digest)
        m_digest = fileDigest(m_source);
    // A source that could not be read keeps an empty inner optional, so every later candidate
    // fails without the source being read again.
    return *m_digest && fileDigest(candidate) == **m_digest;
}

} // namespace lyrio
