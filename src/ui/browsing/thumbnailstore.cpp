/*
 * Keeps thumbnails on disk as one raw file per artwork and size: a fixed 64-byte header followed
 * by the pixel rows, with no compression, so a read is one header check and one copy into a new
 * image. The header records the artwork's digest and byte count, and the size asked for, so a
 * stale or foreign file is refused rather than shown. Every read also updates the file's
 * modification time. Each write adds its growth to a running total, and past the bound the
 * oldest-touched files are deleted.
 */
#include "ui/browsing/thumbnailstore.h"

#include "platform/atomicwrite.h"
#include "platform/standardfolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

namespace lyrio {

namespace {

// The pixels as the covers paint them.
constexpr QImage::Format storedFormat = QImage::Format_ARGB32_Premultiplied;
// The fixed bytes every file starts with; a file without them is refused.
constexpr char magic[8] = { 'L', 'y', 'r', 'i', 'o', 'T', 'h', '1' };

// What precedes the pixels, in the machine's own byte order: the store is a
// cache of this computer.
struct Header {
    char magic[8];
    quint32 pixels;
    quint32 width;
    quint32 height;
    quint32 reserved;
    qint64 artworkBytes;
    char sha256[32];
};
// 8 + 4×4 + 8 + 32 = 64 bytes with no padding, so the header read and written as raw bytes has the
// same layout on every build for this machine.
static_assert(sizeof(Header) == 64);

bool belongsTo(const Header& header, const Artwork& art, int pixels)
{
    // A file matches only if its magic, size, digest and artwork byte count agree, and its
    // dimensions are non-zero and fit the size; a 130-pixel-wide image under the name for 128 is
    // refused.
    return std::memcmp(header.magic, magic, sizeof magic) == 0 && header.pixels == quint32(pixels) && header.width > 0
        && header.height > 0 && std::max(header.width, header.height) <= quint32(pixels)
        && header.artworkBytes == art.size() && art.sha256().size() == qsizetype(sizeof header.sha256)
        && std::memcmp(header.sha256, art.sha256().constData(), sizeof header.sha256) == 0;
}

qint64 bytesIn(const QFileInfoList& files)
{
    qint64 total = 0;
    for (const QFileInfo& file : files)
        total += file.size();
    return total;
}

} // namespace

ThumbnailStore::ThumbnailStore(QString folder, qint64 maximumBytes)
    : m_folder(std::move(folder))
    , m_maximumBytes(maximumBytes)
{
}

QString ThumbnailStore::standardFolder()
{
    return folders::cache() + QStringLiteral("/Thumbnails");
}

QString ThumbnailStore::fileOf(const Artwork& art, int pixels) const
{
    return m_folder + QLatin1Char('/') + art.sha256Hex() + QLatin1Char('-') + QString::number(pixels);
}

QImage ThumbnailStore::load(const Artwork& art, int pixels) const
{
    QFile file(fileOf(art, pixels));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    Header header {};
    if (file.read(reinterpret_cast<char*>(&header), sizeof header) != qint64(sizeof header)
        || !belongsTo(header, art, pixels))
        return {};
    QImage image(int(header.width), int(header.height), storedFormat);
    // The file must be exactly header plus pixels: a 100×80 thumbnail is 64 + 100×4×80 = 32064
    // bytes, and a shorter or longer file is refused.
    if (image.isNull() || file.size() != qint64(sizeof header) + image.sizeInBytes()
        || file.read(reinterpret_cast<char*>(image.bits()), image.sizeInBytes()) != image.sizeInBytes())
        return {};
    // A use: the thumbnails least recently used are the first to go.
    ::futimens(file.handle(), nullptr);
    return image;
}

bool ThumbnailStore::save(const Artwork& art, int pixels, const QImage& image)
{
    if (image.isNull() || art.sha256().size() != qsizetype(sizeof Header::sha256))
        return false;
    const QImage stored = image.convertToFormat(storedFormat);
    Header header {};
    std::memcpy(header.magic, magic, sizeof magic);
    header.pixels = quint32(pixels);
    header.width = quint32(stored.width());
    header.height = quint32(stored.height());
    header.artworkBytes = art.size();
    std::memcpy(header.sha256, art.sha256().constData(), sizeof header.sha256);
    // Four bytes per pixel in the stored format; each row is copied as `row` bytes, so the file
    // holds no line padding.
    const qsizetype row = qsizetype(stored.width()) * 4;
    QByteArray bytes;
    bytes.reserve(qsizetype(sizeof header) + row * stored.height());
    bytes.append(reinterpret_cast<const char*>(&header), sizeof header);
    for (int y = 0; y < stored.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(stored.constScanLine(y)), row);
    const QString path = fileOf(art, pixels);
    // Zero when there is no earlier file, so `trim` receives only the growth of the folder.
    const qint64 replaced = QFileInfo(path).size();
    if (!writeAtomically(path, bytes, WriteDurability::cached).isEmpty())
        return false;
    trim(bytes.size() - replaced);
    return true;
}

void ThumbnailStore::trim(qint64 added)
{
    const std::lock_guard lock(m_mutex);
    // Within the bound the running total is enough and the folder is not listed; a negative total
    // means it was never counted.
    if (m_bytes >= 0) {
        m_bytes += added;
        if (m_bytes <= m_maximumBytes)
            return;
    }
    // Oldest use first.
    const QFileInfoList files = QDir(m_folder).entryInfoList(QDir::Files, QDir::Time | QDir::Reversed);
    m_bytes = bytesIn(files);
    if (m_bytes <= m_maximumBytes)
        return;
    // Down to three quarters, so that the folder is not listed again at
    // every thumbnail made.
    for (const QFileInfo& file : files) {
        // With the 96 MB default, removal stops once 72 MB or less remain; a file that cannot be
        // removed is skipped and still counted.
        if (m_bytes <= m_maximumBytes / 4 * 3)
            break;
        if (QFile::remove(file.filePath()))
            m_bytes -= file.size();
    }
}

} // namespace lyrio
