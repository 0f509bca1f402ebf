#include "import/trackcache.h"

#include "media/trackartwork.h"
#include "model/textorder.h"
#include "platform/sidebyside.h"
#include "platform/standardfolders.h"

#include <QFile>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace lyrio {

namespace {

// Changed whenever the layout below or what a read gives for the same files
// changes: a cache of another version is ignored, never converted.
constexpr quint32 formatVersion = 3;
constexpr char magic[8] = {'L', 'y', 'r', 'i', 'o', 'T', 'C', '\n'};
constexpr int digestBytes = 32; // an artwork's SHA-256
constexpr qsizetype headerBytes = sizeof(magic) + 4 + 4 + 8 + 4;
constexpr quint32 noArtwork = std::numeric_limits<quint32>::max();
constexpr quint32 noText = std::numeric_limits<quint32>::max();
constexpr quint32 compilationFlag = 1;

// The cache guards against damage, not forgery: a CRC-32 catches it as well
// as a cryptographic digest and needs no library beyond the zlib Qt loads
// anyway, so a start served by the cache loads no cryptography.
quint32 checksumOf(QByteArrayView bytes)
{
    return quint32(crc32_z(0, reinterpret_cast<const Bytef*>(bytes.constData()), std::size_t(bytes.size())));
}

// Appends fixed-size little-endian numbers and texts to a byte array.
class Writer {
public:
    template <typename T> void number(T value)
    {
        static_assert(std::is_arithmetic_v<T>);
        char raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        bytes.append(raw, sizeof(T));
    }
    void text(const QString& value)
    {
        const QByteArray utf8 = value.toUtf8();
        number(quint32(utf8.size()));
        bytes.append(utf8);
    }
    void identity(const FileIdentity& id)
    {
        number(id.kind);
        number(id.size);
        number(id.modified);
        number(id.changed);
        number(id.inode);
        number(id.device);
    }

    QByteArray bytes;
};

// Reads what Writer wrote; any read past the end marks the whole input bad.
class Reader {
public:
    explicit Reader(QByteArrayView bytes) : m_bytes(bytes) {}

    template <typename T> T number()
    {
        T value{};
        if (!take(sizeof(T)))
            return value;
        std::memcpy(&value, m_bytes.data() + m_at - qsizetype(sizeof(T)), sizeof(T));
        return value;
    }
    QString text()
    {
        const auto size = number<quint32>();
        if (!take(size))
            return {};
        return QString::fromUtf8(m_bytes.sliced(m_at - size, size));
    }
    QByteArray raw(qsizetype size)
    {
        if (!take(size))
            return {};
        return m_bytes.sliced(m_at - size, size).toByteArray();
    }
    FileIdentity identity()
    {
        FileIdentity id;
        id.kind = number<quint32>();
        id.size = number<qint64>();
        id.modified = number<qint64>();
        id.changed = number<qint64>();
        id.inode = number<quint64>();
        id.device = number<quint64>();
        return id;
    }
    // A count of items of at least `itemBytes` each that can still be there.
    [[nodiscard]] bool plausible(quint32 count, qsizetype itemBytes) const
    {
        return qsizetype(count) <= (m_bytes.size() - m_at) / itemBytes;
    }

    // The next `size` bytes; empty past the end.
    QByteArrayView view(qsizetype size)
    {
        if (!take(size))
            return {};
        return m_bytes.sliced(m_at - size, size);
    }
    // What is left, all taken.
    QByteArrayView rest()
    {
        const QByteArrayView left = m_bytes.sliced(m_at);
        m_at = m_bytes.size();
        return left;
    }
    [[nodiscard]] bool bad() const { return m_bad; }

private:
    bool take(qsizetype size)
    {
        if (m_bad || size > m_bytes.size() - m_at) {
            m_bad = true;
            return false;
        }
        m_at += size;
        return true;
    }

    QByteArrayView m_bytes;
    qsizetype m_at = 0;
    bool m_bad = false;
};

// Index of each distinct value, in order of first use.
template <typename Key> class Table {
public:
    quint32 of(const Key& key)
    {
        const auto found = m_indices.constFind(key);
        if (found != m_indices.cend())
            return *found;
        const auto index = quint32(m_keys.size());
        m_indices.insert(key, index);
        m_keys.append(key);
        return index;
    }
    [[nodiscard]] const QList<Key>& keys() const { return m_keys; }

private:
    QHash<Key, quint32> m_indices;
    QList<Key> m_keys;
};

struct Located {
    QString folder;
    QString name;
};

Located locate(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return { path.left(slash), path.mid(slash + 1) };
}

// Five texts, the album artist, the artwork, the duration, disc, number and
// year (0 when unknown), the flags, and two stamps.
constexpr qsizetype entryBytes = 7 * 4 + 8 + 4 * 4 + 2 * (4 + 5 * 8);

void writeAlbumFacts(Writer& entries, const AlbumFacts& facts)
{
    entries.number(facts.disc.value_or(0));
    entries.number(facts.number.value_or(0));
    entries.number(facts.year.value_or(0));
    entries.number(facts.compilation ? compilationFlag : quint32(0));
}

// None when a number is negative or a flag unknown: not a file we wrote.
std::optional<AlbumFacts> readAlbumFacts(Reader& reader, quint32 albumArtist, const QList<QString>& texts)
{
    AlbumFacts facts;
    if (albumArtist != noText) {
        if (albumArtist >= quint32(texts.size()))
            return std::nullopt;
        facts.albumArtist = texts.at(albumArtist);
    }
    const auto known = [](qint32 value) { return value > 0 ? std::optional<int>(value) : std::nullopt; };
    const auto disc = reader.number<qint32>();
    const auto number = reader.number<qint32>();
    const auto year = reader.number<qint32>();
    const auto flags = reader.number<quint32>();
    if (disc < 0 || number < 0 || year < 0 || (flags & ~compilationFlag) != 0)
        return std::nullopt;
    facts.disc = known(disc);
    facts.number = known(number);
    facts.year = known(year);
    facts.compilation = flags & compilationFlag;
    return facts;
}
constexpr qsizetype artworkBytes = digestBytes + 8;

// The covers [first, last) of the artwork table. Artwork whose cache file is
// gone stays null: its tracks are read again.
QList<ArtworkRef> cachedArtworks(QByteArrayView table, quint32 first, quint32 last)
{
    Reader reader(table.sliced(qsizetype(first) * artworkBytes, qsizetype(last - first) * artworkBytes));
    QList<ArtworkRef> artworks;
    artworks.reserve(last - first);
    for (quint32 i = first; i < last; ++i) {
        const QByteArray sha256 = reader.raw(digestBytes);
        const auto size = reader.number<qint64>();
        artworks.append(cachedTrackArtwork(sha256, size));
    }
    return artworks;
}

// The records [first, last) of the entry table; none when any is malformed.
// Records whose artwork cache file is gone are left out.
std::optional<QList<CachedTrack>> decodeEntries(QByteArrayView entries, quint32 first, quint32 last,
    const QList<QString>& texts, const QList<ArtworkRef>& artworks, const QSet<QString>& pathTexts)
{
    Reader reader(entries.sliced(qsizetype(first) * entryBytes, qsizetype(last - first) * entryBytes));
    QList<CachedTrack> tracks;
    tracks.reserve(last - first);
    QString folder; // the last folder's texts, so paths of one folder share it
    quint32 folderIndex = noArtwork;
    for (quint32 i = first; i < last; ++i) {
        quint32 indices[5];
        for (quint32& index : indices) {
            index = reader.number<quint32>();
            if (index >= quint32(texts.size()))
                return std::nullopt;
        }
        const auto albumArtist = reader.number<quint32>();
        const auto artwork = reader.number<quint32>();
        const auto duration = reader.number<double>();
        std::optional<AlbumFacts> facts = readAlbumFacts(reader, albumArtist, texts);
        TrackStamp stamp{reader.identity(), reader.identity()};
        if (reader.bad() || !facts || !std::isfinite(duration) || duration <= 0
            || (artwork != noArtwork && artwork >= quint32(artworks.size())))
            return std::nullopt;
        if (artwork != noArtwork && !artworks.at(artwork))
            continue;
        if (indices[0] != folderIndex) {
            folderIndex = indices[0];
            folder = texts.at(folderIndex) + QLatin1Char('/');
        }
        QString path = folder + texts.at(indices[1]);
        if (const auto known = pathTexts.constFind(path); known != pathTexts.cend())
            path = *known;
        tracks.append(CachedTrack{Track::atPath(path, texts.at(indices[2]), texts.at(indices[3]),
                                      texts.at(indices[4]), duration, artwork == noArtwork ? nullptr : artworks.at(artwork),
                                      std::move(*facts)),
            stamp});
    }
    return tracks;
}

} // namespace

QString folderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

std::optional<TrackStamp> trackStamp(const QString& path)
{
    auto file = fileIdentity(path);
    if (!file || !file->isRegularFile())
        return std::nullopt;
    auto folder = fileIdentity(folderOf(path));
    if (!folder)
        return std::nullopt;
    return TrackStamp{*file, *folder};
}

QByteArray encodeTrackCache(const QList<CachedTrack>& tracks, const TrackCacheScope& scope)
{
    Table<QString> texts;
    Table<QByteArray> digests;
    QList<qint64> artworkSizes;
    Writer entries;
    quint32 count = 0;
    std::vector<const CachedTrack*> inOrder;
    inOrder.reserve(std::size_t(tracks.size()));
    for (const CachedTrack& cached : tracks)
        inOrder.push_back(&cached);
    std::sort(inOrder.begin(), inOrder.end(),
        [](const CachedTrack* a, const CachedTrack* b) { return plainTextLess(a->track.path(), b->track.path()); });
    for (const CachedTrack* entry : inOrder) {
        const CachedTrack& cached = *entry;
        const Track& track = cached.track;
        quint32 artwork = noArtwork;
        if (const ArtworkRef& art = track.art()) {
            if (art->storedFile().isEmpty())
                continue;
            artwork = digests.of(art->sha256());
            if (artwork == artworkSizes.size())
                artworkSizes.append(art->size());
        }
        const Located located = locate(track.path());
        entries.number(texts.of(located.folder));
        entries.number(texts.of(located.name));
        entries.number(texts.of(track.title()));
        entries.number(texts.of(track.artist()));
        entries.number(texts.of(track.album()));
        const std::optional<QString>& albumArtist = track.facts().albumArtist;
        entries.number(albumArtist ? texts.of(*albumArtist) : noText);
        entries.number(artwork);
        entries.number(track.duration());
        writeAlbumFacts(entries, track.facts());
        entries.identity(cached.stamp.file);
        entries.identity(cached.stamp.folder);
        ++count;
    }

    Writer payload;
    payload.text(scope.home);
    payload.text(scope.managedRoot);
    payload.number(quint32(texts.keys().size()));
    for (const QString& text : texts.keys())
        payload.text(text);
    payload.number(quint32(digests.keys().size()));
    for (qsizetype i = 0; i < digests.keys().size(); ++i) {
        payload.bytes.append(digests.keys().at(i));
        payload.number(artworkSizes.at(i));
    }
    payload.number(count);
    payload.bytes.append(entries.bytes);

    Writer file;
    file.bytes.reserve(headerBytes + payload.bytes.size());
    file.bytes.append(magic, sizeof(magic));
    file.number(formatVersion);
    file.number(quint32(0));
    file.number(quint64(payload.bytes.size()));
    file.number(checksumOf(payload.bytes));
    file.bytes.append(payload.bytes);
    return file.bytes;
}

TrackCacheContents decodeTrackCache(const QByteArray& bytes, const TrackCacheScope& scope,
                                    const QFuture<QSet<QString>>& pathTexts)
{
    Reader header(bytes);
    if (header.raw(sizeof(magic)) != QByteArrayView(magic, sizeof(magic)) || header.number<quint32>() != formatVersion
        || header.number<quint32>() != 0)
        return {};
    const auto length = header.number<quint64>();
    const auto checksum = header.number<quint32>();
    if (header.bad() || length != quint64(bytes.size() - headerBytes))
        return {};
    const QByteArrayView payloadBytes = QByteArrayView(bytes).sliced(headerBytes);
    if (checksumOf(payloadBytes) != checksum)
        return {};

    Reader payload(payloadBytes);
    TrackCacheScope written;
    written.home = payload.text();
    written.managedRoot = payload.text();
    if (payload.bad() || written != scope)
        return {};

    const auto textCount = payload.number<quint32>();
    if (!payload.plausible(textCount, 4))
        return {};
    QList<QString> texts;
    texts.reserve(textCount);
    for (quint32 i = 0; i < textCount; ++i)
        texts.append(payload.text());

    const auto digestCount = payload.number<quint32>();
    if (!payload.plausible(digestCount, artworkBytes))
        return {};
    const QByteArrayView artworkTable = payload.view(qsizetype(digestCount) * artworkBytes);
    if (payload.bad())
        return {};
    // A look at each cover's cache file: the halves side by side.
    const quint32 artworkHalf = digestCount / 2;
    const auto [firstArtworks, secondArtworks]
        = sideBySide([&] { return cachedArtworks(artworkTable, 0, artworkHalf); },
                     [&] { return cachedArtworks(artworkTable, artworkHalf, digestCount); });
    const QList<ArtworkRef> artworks = firstArtworks + secondArtworks;

    const auto entryCount = payload.number<quint32>();
    const QByteArrayView entries = payload.rest();
    if (payload.bad() || entries.size() != qsizetype(entryCount) * entryBytes)
        return {};
    // The records have one size, so the two halves decode side by side: the
    // start-up waits for this, and the other core is idle meanwhile.
    const quint32 half = entryCount / 2;
    QFuture<QSet<QString>> told = pathTexts;
    told.waitForFinished();
    const QSet<QString> known = told.resultCount() > 0 ? told.result() : QSet<QString>{};
    const auto [secondTracks, firstTracks]
        = sideBySide([&] { return decodeEntries(entries, half, entryCount, texts, artworks, known); },
                     [&] { return decodeEntries(entries, 0, half, texts, artworks, known); });
    if (!firstTracks || !secondTracks)
        return {};
    // Joined in a list of just their size: the contents are kept while the
    // program runs, and appending to the first half would leave room to grow.
    TrackCacheContents contents;
    contents.reserve(firstTracks->size() + secondTracks->size());
    contents.append(*firstTracks);
    contents.append(*secondTracks);
    return contents;
}

TrackCacheContents readTrackCache(const QString& file, const TrackCacheScope& scope,
                                  const QFuture<QSet<QString>>& pathTexts)
{
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly) || input.size() == 0)
        return {};
    // Mapped rather than read: a copy of several megabytes costs a page
    // fault per page of a fresh buffer, and the decode only reads it once.
    // Every text is copied out, so nothing outlives the mapping.
    const uchar* mapped = input.map(0, input.size());
    if (!mapped)
        return decodeTrackCache(input.readAll(), scope, pathTexts);
    return decodeTrackCache(QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), input.size()), scope,
                            pathTexts);
}

QString defaultTrackCacheFile()
{
    return folders::cache() + QStringLiteral("/Library.tracks");
}

} // namespace lyrio
