#pragma once

#include <QByteArray>

#include <taglib/tiostream.h>

#include <vector>

namespace lyrio {

// A read-only TagLib stream over a file that reads whole blocks, each with
// one system call, and keeps them while the stream lives. TagLib reads a
// few bytes at a time, seeking back and forth over the same regions (the
// start of the file, its end); through the C library every one of those
// would cost a seek and a read of its own. Writes are refused.
class CachedFileStream final : public TagLib::IOStream {
public:
    explicit CachedFileStream(QByteArray path);
    CachedFileStream(const CachedFileStream&) = delete;
    CachedFileStream& operator=(const CachedFileStream&) = delete;
    ~CachedFileStream() override;

    TagLib::FileName name() const override { return m_path.constData(); }
    TagLib::ByteVector readBlock(unsigned long length) override;
    void writeBlock(const TagLib::ByteVector& /*data*/) override { }
    void insert(const TagLib::ByteVector& /*data*/, unsigned long /*start*/, unsigned long /*replace*/) override { }
    void removeBlock(unsigned long /*start*/, unsigned long /*length*/) override { }
    bool readOnly() const override { return true; }
    bool isOpen() const override { return m_descriptor >= 0; }
    void seek(long offset, Position from = Beginning) override;
    long tell() const override { return m_position; }
    long length() override { return m_length; }
    void truncate(long /*length*/) override { }

private:
    // Consecutive blocks read with one call.
    struct Run {
        long first = 0; // byte offsets, first and one past the last
        long end = 0;
        QByteArray bytes;
    };

    // The run holding the byte at offset, if one does.
    const Run* runHolding(long offset) const;
    // Makes sure the bytes from first to end are held, reading each stretch
    // of missing blocks at once; false if the file could not be read.
    bool load(long first, long end);

    QByteArray m_path;
    int m_descriptor = -1;
    long m_length = 0;
    long m_position = 0;
    std::vector<Run> m_runs;
    qsizetype m_cachedBytes = 0;
};

} // namespace lyrio
