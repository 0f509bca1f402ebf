/*
 * Checks that CachedFileStream, a read-only TagLib IOStream over a file, returns the file's bytes
 * for reads at any offset and size and leaves tell() where the read ended. It must also ignore
 * every write-side call and refuse to open missing paths or folders. The fixture builds on
 * ScratchFolder, and its read helper seeks and then reads in one step.
 */
#include "mediatestsupport.h"

#include "media/cachedfilestream.h"

using namespace lyrio;
using namespace lyrio::test;

namespace {

class CachedStream : public ScratchFolder {
protected:
    // Bytes that differ from their neighbours, so a misplaced read shows.
    static QByteArray pattern(int size)
    {
        QByteArray bytes(size, '\0');
        for (int i = 0; i < size; ++i)
            bytes[i] = char((i * 31 + i / 251) % 256);
        return bytes;
    }

    static QByteArray read(CachedFileStream& stream, long offset, TagLib::IOStream::Position from, unsigned long size)
    {
        stream.seek(offset, from);
        const TagLib::ByteVector bytes = stream.readBlock(size);
        // Copies TagLib's bytes into a QByteArray so they can be compared with mid() of the
        // pattern.
        return { bytes.data(), qsizetype(bytes.size()) };
    }
};

TEST_F(CachedStream, ReadsWhatTheFileHoldsWhereverTheReadsFall)
{
    // Just over 3 MiB, so reads cover many blocks and the 1.5 MB row exceeds what the cache keeps.
    const QByteArray bytes = pattern(3 * 1024 * 1024 + 123);
    CachedFileStream stream(QFile::encodeName(write(QStringLiteral("a.bin"), bytes)));
    ASSERT_TRUE(stream.isOpen());
    EXPECT_EQ(stream.length(), bytes.size());
    using P = TagLib::IOStream::Position;
    const struct {
        long offset;
        P from;
        unsigned long size;
        qsizetype start;
        // start is the file offset the read begins at and expected is the count returned; a read
        // starting at or past the end returns nothing and leaves tell() at start.
        qsizetype expected;
    } reads[] = {
        { 0, P::Beginning, 10, 0, 10 },
        { 16380, P::Beginning, 10, 16380, 10 }, // across a block boundary
        { 5, P::Beginning, 100000, 5, 100000 }, // many blocks, some held
        { -5, P::End, 10, bytes.size() - 5, 5 }, // cut at the end
        { 0, P::End, 10, bytes.size(), 0 },
        { 100, P::End, 10, bytes.size() + 100, 0 }, // past the end
        { 2000000, P::Beginning, 1500000, 2000000, bytes.size() - 2000000 }, // more than the cache keeps
        { 0, P::Beginning, 3 * 1024 * 1024 + 123, 0, bytes.size() }, // the whole file after dropping the cache
    };
    for (const auto& r : reads) {
        const QByteArray got = read(stream, r.offset, r.from, r.size);
        EXPECT_EQ(got, bytes.mid(r.start, r.expected)) << r.offset << " " << r.size;
        // tell() has to advance by the bytes actually returned, so the past-end row reports
        // bytes.size() + 100.
        EXPECT_EQ(stream.tell(), r.start + r.expected) << r.offset << " " << r.size;
    }
    stream.seek(100);
    // A seek of -40 from offset 100, relative to the current position, lands at 60.
    stream.seek(-40, TagLib::IOStream::Current);
    EXPECT_EQ(read(stream, 0, TagLib::IOStream::Current, 4), bytes.mid(60, 4));
}

TEST_F(CachedStream, NeverWritesTheFile)
{
    const QByteArray bytes = pattern(1000);
    const QString file = write(QStringLiteral("a.bin"), bytes);
    {
        CachedFileStream stream(QFile::encodeName(file));
        EXPECT_TRUE(stream.readOnly());
        // Each write-side call on the stream must leave the file's bytes as they were written.
        stream.writeBlock(TagLib::ByteVector("new", 3));
        stream.insert(TagLib::ByteVector("new", 3), 0, 0);
        stream.removeBlock(0, 10);
        stream.truncate(0);
    }
    EXPECT_EQ(contents(file), bytes);
}

TEST_F(CachedStream, MissingFilesAndFoldersDoNotOpen)
{
    // The scratch folder itself is the second name, so a folder must not open as a stream either.
    for (const QString& name : { path(QStringLiteral("missing.mp3")), path() }) {
        CachedFileStream stream(QFile::encodeName(name));
        EXPECT_FALSE(stream.isOpen()) << qPrintable(name);
        EXPECT_TRUE(stream.readBlock(10).isEmpty());
    }
}

} // namespace
