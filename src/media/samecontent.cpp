#include "media/samecontent.h"

#include "model/track.h"

#include <QCryptographicHash>
#include <QDir>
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
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return hash.result();
        hash.addData(QByteArrayView(block.constData(), got));
    }
}

} // namespace

std::optional<QString> fileWithSameContent(const QString& folder, const QString& source)
{
    const QFileInfo sourceInfo(source);
    const QString extension = fileExtension(sourceInfo.fileName());
    std::optional<QByteArray> sourceDigest;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.size() != sourceInfo.size()
            || fileExtension(entry.fileName()).compare(extension, Qt::CaseInsensitive) != 0)
            continue;
        if (!sourceDigest) {
            sourceDigest = fileDigest(source);
            if (!sourceDigest)
                return std::nullopt;
        }
        if (fileDigest(entry.filePath()) == sourceDigest)
            return entry.filePath();
    }
    return std::nullopt;
}

} // namespace lyrio
