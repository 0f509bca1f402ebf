/*
 * Serialises the path-to-entry hash with QDataStream and frames it as magic bytes, a 4-byte format
 * version, the SHA-256 of the payload, then the payload. Decoding checks each part of that frame
 * before parsing. It answers nullopt on any mismatch, unreadable field or leftover byte.
 * readLoudnessStore turns that answer, or a file it cannot open, into an empty hash, and writing
 * goes through writeAtomically.
 */
#include "loudness/loudnessstore.h"

#include "platform/atomicwrite.h"
#include "platform/standardfolders.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>

namespace lyrio {

namespace {

// Changed whenever the layout below or what an analysis gives changes: a
// store of another version is dropped, never converted.
constexpr quint32 formatVersion = 1;
constexpr char magic[8] = { 'L', 'y', 'r', 'i', 'o', 'L', 'S', '\n' };
constexpr qsizetype digestBytes = 32;
// 8 + 4 + 32 = 44 bytes come before the payload.
constexpr qsizetype headerBytes = sizeof(magic) + 4 + digestBytes;
// Beyond these a count is damage, not data: 24 hours of blocks per track.
constexpr quint32 largestBlockCount = 24 * 3600 * 10;

void write(QDataStream& out, const std::optional<double>& value)
{
    // The double is written even when the value is absent, so each optional takes the same bytes
    // and the reader can always read both fields.
    out << value.has_value() << value.value_or(0.0);
}

std::optional<double> readOptional(QDataStream& in)
{
    bool present = false;
    double value = 0;
    in >> present >> value;
    return present ? std::optional<double>(value) : std::nullopt;
}

void write(QDataStream& out, const LoudnessEntry& entry)
{
    const FileIdentity& id = entry.identity;
    out << id.kind << id.size << id.modified << id.changed << id.inode << id.device;
    write(out, entry.tags.trackGain);
    write(out, entry.tags.trackPeak);
    write(out, entry.tags.albumGain);
    write(out, entry.tags.albumPeak);
    out << entry.measurement.has_value();
    if (!entry.measurement)
        return;
    const LoudnessMeasurement& m = *entry.measurement;
    out << m.integrated << m.samplePeak;
    write(out, m.truePeak);
    out << quint32(m.blocks.size());
    for (const BlockLoudness block : m.blocks)
        out << block;
}

std::optional<LoudnessEntry> readEntry(QDataStream& in)
{
    LoudnessEntry entry;
    FileIdentity& id = entry.identity;
    in >> id.kind >> id.size >> id.modified >> id.changed >> id.inode >> id.device;
    entry.tags.trackGain = readOptional(in);
    entry.tags.trackPeak = readOptional(in);
    entry.tags.albumGain = readOptional(in);
    entry.tags.albumPeak = readOptional(in);
    bool measured = false;
    in >> measured;
    if (measured) {
        LoudnessMeasurement m;
        in >> m.integrated >> m.samplePeak;
        m.truePeak = readOptional(in);
        quint32 count = 0;
        in >> count;
        // Checked before resize, so a damaged count cannot ask for an allocation of up to four
        // billion blocks; 24 × 3600 × 10 is 864000.
        if (count > largestBlockCount)
            return std::nullopt;
        m.blocks.resize(count);
        for (BlockLoudness& block : m.blocks)
            in >> block;
        entry.measurement = std::move(m);
    }
    // A stream that ran out mid-entry leaves default values behind, so the stream status decides,
    // not the values read.
    if (in.status() != QDataStream::Ok)
        return std::nullopt;
    return entry;
}

QByteArray digest(QByteArrayView payload)
{
    return QCryptographicHash::hash(payload, QCryptographicHash::Sha256);
}

} // namespace

QString loudnessStorePath()
{
    return folders::cache() + QStringLiteral("/Loudness.store");
}

QByteArray encodeLoudnessStore(const LoudnessEntries& entries)
{
    QByteArray payload;
    {
        QDataStream out(&payload, QIODevice::WriteOnly);
        // Both sides fix the stream version, so the encoding of doubles and strings does not
        // change with the Qt version in use.
        out.setVersion(QDataStream::Qt_6_4);
        out << quint32(entries.size());
        for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
            out << it.key();
            write(out, it.value());
        }
    }
    QByteArray bytes(magic, sizeof(magic));
    QDataStream header(&bytes, QIODevice::Append);
    header.setVersion(QDataStream::Qt_6_4);
    header << formatVersion;
    // The digest covers the payload only; the magic bytes and the version are checked by direct
    // comparison.
    bytes += digest(payload);
    bytes += payload;
    return bytes;
}

std::optional<LoudnessEntries> decodeLoudnessStore(const QByteArray& bytes)
{
    if (bytes.size() < headerBytes || !bytes.startsWith(QByteArrayView(magic, sizeof(magic))))
        return std::nullopt;
    QDataStream header(bytes.sliced(sizeof(magic), 4));
    quint32 version = 0;
    // Read big-endian, QDataStream's default, which matches how the encoder appended it.
    header >> version;
    const QByteArrayView payload = QByteArrayView(bytes).sliced(headerBytes);
    if (version != formatVersion || bytes.sliced(sizeof(magic) + 4, digestBytes) != digest(payload))
        return std::nullopt;
    QDataStream in(payload.toByteArray());
    in.setVersion(QDataStream::Qt_6_4);
    quint32 count = 0;
    in >> count;
    LoudnessEntries entries;
    for (quint32 i = 0; i < count; ++i) {
        QString path;
        in >> path;
        auto entry = readEntry(in);
        if (!entry)
            return std::nullopt;
        // A path that appears twice in the payload keeps its last entry.
        entries.insert(path, std::move(*entry));
    }
    // Bytes left over after the last entry reject the whole store, as a wrong count would.
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    return entries;
}

LoudnessEntries readLoudnessStore(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A damaged file gives the same empty result as a missing one.
    return decodeLoudnessStore(file.readAll()).value_or(LoudnessEntries {});
}

QString writeLoudnessStore(const QString& path, const LoudnessEntries& entries)
{
    return writeAtomically(path, encodeLoudnessStore(entries), WriteDurability::cached);
}

} // namespace lyrio
