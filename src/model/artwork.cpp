#include "model/artwork.h"

#include <openssl/sha.h>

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

QByteArray sha256Of(QByteArrayView bytes)
{
    // OpenSSL uses the processor's SHA instructions: every image read is
    // hashed, and Qt's own digest is about ten times slower.
    QByteArray digest(SHA256_DIGEST_LENGTH, Qt::Uninitialized);
    SHA256(reinterpret_cast<const unsigned char*>(bytes.constData()), std::size_t(bytes.size()),
        reinterpret_cast<unsigned char*>(digest.data()));
    return digest;
}

ArtworkRef makeArtwork(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return nullptr;
    return std::make_shared<MemoryArtwork>(bytes);
}

} // namespace lyrio
