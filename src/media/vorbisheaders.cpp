#include "media/vorbisheaders.h"

#include <QIODevice>
#include <QtEndian>

namespace lyrio {

namespace {

// Comment packets carry cover art, but never this much.
constexpr qint64 maximumCommentPacket = 64 * 1024 * 1024;

constexpr quint8 continuedPacket = 0x01;

struct Page {
    quint8 flags = 0;
    QByteArray lacing;
    QByteArray body;
};

bool readPage(QIODevice& stream, Page& page)
{
    const QByteArray header = stream.read(27);
    if (header.size() != 27 || !header.startsWith("OggS") || header.at(4) != 0)
        return false;
    page.flags = quint8(header.at(5));
    page.lacing = stream.read(quint8(header.at(26)));
    if (page.lacing.isEmpty() || page.lacing.size() != quint8(header.at(26)))
        return false;
    qint64 bodySize = 0;
    for (const char length : page.lacing)
        bodySize += quint8(length);
    page.body = stream.read(bodySize);
    return page.body.size() == bodySize;
}

// The second packet, which the decoder expects to start on the second page
// and to continue over pages flagged as continuations.
bool readCommentPacket(QIODevice& stream, QByteArray& packet)
{
    Page page;
    // The identification header alone fills the first page: one 30-byte segment.
    if (!readPage(stream, page) || page.lacing.size() != 1 || quint8(page.lacing.at(0)) != 30)
        return false;
    bool first = true;
    while (readPage(stream, page)) {
        if (bool(page.flags & continuedPacket) == first)
            return false;
        first = false;
        qint64 offset = 0;
        for (const char lacing : page.lacing) {
            const quint8 length = quint8(lacing);
            packet.append(page.body.mid(offset, length));
            offset += length;
            if (length < 255)
                return true;
        }
        if (packet.size() > maximumCommentPacket)
            return false;
    }
    return false;
}

class PacketReader {
public:
    explicit PacketReader(const QByteArray& packet)
        : m_packet(packet)
    {
    }

    [[nodiscard]] qint64 remaining() const { return m_packet.size() - m_position; }
    // A little-endian length that fits in what is left, or -1.
    [[nodiscard]] qint64 length()
    {
        if (remaining() < 4)
            return -1;
        const quint32 value = qFromLittleEndian<quint32>(m_packet.constData() + m_position);
        m_position += 4;
        return value <= quint32(remaining()) ? qint64(value) : -1;
    }
    void skip(qint64 bytes) { m_position += bytes; }

private:
    const QByteArray& m_packet;
    qint64 m_position = 0;
};

} // namespace

bool hasSoundVorbisHeaders(QIODevice& stream)
{
    QByteArray packet;
    if (!readCommentPacket(stream, packet) || !packet.startsWith("\x03vorbis"))
        return false;
    PacketReader reader(packet);
    reader.skip(7);
    const qint64 vendor = reader.length();
    if (vendor < 0)
        return false;
    reader.skip(vendor);
    const qint64 count = reader.length();
    // Each comment takes at least its four length bytes.
    if (count < 0 || count > reader.remaining() / 4)
        return false;
    for (qint64 i = 0; i < count; ++i) {
        const qint64 comment = reader.length();
        if (comment < 0)
            return false;
        reader.skip(comment);
    }
    // The framing bit follows the last comment.
    return reader.remaining() >= 1;
}

} // namespace lyrio
