#include "model/artwork.h"

#include <QCryptographicHash>

namespace lyrio {

namespace {

class MemoryArtwork final : public Artwork {
public:
    explicit MemoryArtwork(const QByteArray& bytes)
        : Artwork(sha256Of(bytes), bytes.size()), m_bytes(bytes) {}
    QByteArray bytes() const override { return m_bytes; }

private:
    QByteArray m_bytes;
};

} // namespace

QString Artwork::sha256Hex() const
{
    return QString::fromLatin1(m_sha256.toHex());
}

QByteArray sha256Of(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

ArtworkRef makeArtwork(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return nullptr;
    return std::make_shared<MemoryArtwork>(bytes);
}

} // namespace lyrio
