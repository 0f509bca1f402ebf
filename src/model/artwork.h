#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace lyrio {

// An artwork image as the raw bytes of an image file. Immutable and shared:
// tracks hold it through ArtworkRef, so copying a track never copies bytes.
// Implementations decide where the bytes live (in memory, or in a cache file
// read back on demand); every thread may call every member.
class Artwork {
public:
    virtual ~Artwork() = default;

    // SHA-256 of bytes(), 32 raw bytes.
    [[nodiscard]] const QByteArray& sha256() const { return m_sha256; }
    [[nodiscard]] QString sha256Hex() const;
    // Number of bytes of the image.
    [[nodiscard]] qint64 size() const { return m_size; }
    // The image bytes; empty only when a backing store became unreadable.
    [[nodiscard]] virtual QByteArray bytes() const = 0;
    // The file that holds exactly bytes(), when the image lives in one that
    // nobody changes; empty otherwise.
    [[nodiscard]] virtual QString storedFile() const { return {}; }

protected:
    Artwork(QByteArray sha256, qint64 size) : m_sha256(std::move(sha256)), m_size(size) {}

private:
    QByteArray m_sha256;
    qint64 m_size;
};

using ArtworkRef = std::shared_ptr<const Artwork>;

// Artwork held in memory. Returns null for empty bytes.
[[nodiscard]] ArtworkRef makeArtwork(const QByteArray& bytes);

[[nodiscard]] QByteArray sha256Of(QByteArrayView bytes);

} // namespace lyrio
