/*
 * Checks ChunkPipeline, which splits a file list into fixed-size chunks, reads each and copies it
 * into a managed folder or leaves it in place. take returns a chunk's entries in file order. The
 * tests check read-ahead across chunks, numbered copy names, and entries kept for unreadable
 * files. They also pin appliesNow, which decides when a chunk is applied to a library of a given
 * size.
 */
#include "../media/mediatestsupport.h"
#include "waitfor.h"

#include "import/applyingpace.h"
#include "import/chunkpipeline.h"
#include "platform/memorysettingsstore.h"

using namespace lyrio;
using namespace lyrio::test;

namespace {

class Pipeline : public ScratchFolder {
protected:
    // Untagged files of one name, each in a folder named "Same" of its own
    // and each with bytes of its own: their copies share one managed folder.
    QList<QUrl> sameNamedFiles(int count)
    {
        const QByteArray wave = contents(fixture(QStringLiteral("plain.wav")));
        QList<QUrl> urls;
        for (int i = 0; i < count; ++i) {
            QByteArray variant = wave;
            // Flipping the lowest bit of byte i from the end gives file i bytes of its own, so no
            // two files are duplicates.
            variant[variant.size() - 1 - i] = char(variant[variant.size() - 1 - i] ^ 1);
            urls.append(QUrl::fromLocalFile(write(QStringLiteral("in/%1/Same/p.wav").arg(i), variant)));
        }
        return urls;
    }
};

} // namespace

TEST_F(Pipeline, ReadsAheadAndCopiesInFileOrderAcrossChunks)
{
    const QList<QUrl> urls = sameNamedFiles(7);
    // Copying into Lyrio with chunks of 2, seven files make chunks of 2, 2, 2 and 1, so the fourth
    // chunk holds only the seventh URL.
    ChunkPipeline pipeline(urls, true, url(QStringLiteral("Lyrio")), FormatSet::standard, 2);
    ASSERT_EQ(pipeline.chunkCount(), 4);
    EXPECT_EQ(pipeline.files(3), urls.mid(6));
    QStringList names;
    for (qsizetype chunk = 0; chunk < pipeline.chunkCount(); ++chunk) {
        if (chunk == 1) {
            // Once the first is taken, the rest are read and copied without
            // being asked for.
            EXPECT_TRUE(waitFor([&] { return pipeline.ready(1) && pipeline.ready(2) && pipeline.ready(3); }, 30000));
        }
        // take returns a coroutine task; QCoro::waitFor blocks on it here.
        for (const ChunkEntry& entry : QCoro::waitFor(pipeline.take(chunk))) {
            ASSERT_TRUE(entry.track && !entry.copyError);
            names.append(entry.track->url().fileName());
        }
    }
    // All copies share one managed folder, so the numbering follows file order: p.wav first, then
    // p (2).wav up to p (7).wav.
    EXPECT_EQ(names,
        (QStringList{QStringLiteral("p.wav"), QStringLiteral("p (2).wav"), QStringLiteral("p (3).wav"),
            QStringLiteral("p (4).wav"), QStringLiteral("p (5).wav"), QStringLiteral("p (6).wav"),
            QStringLiteral("p (7).wav")}));
}

TEST_F(Pipeline, UnreadableFilesAndReadsWithoutCopiesKeepTheirPlaces)
{
    QList<QUrl> urls = sameNamedFiles(3);
    urls.insert(1, QUrl::fromLocalFile(write(QStringLiteral("in/broken.mp3"), "not audio")));
    // false reads without copying; a chunk size of 3 splits the four files into chunks of 3 and 1.
    ChunkPipeline pipeline(urls, false, url(QStringLiteral("Lyrio")), FormatSet::standard, 3);
    QList<ChunkEntry> entries = QCoro::waitFor(pipeline.take(0));
    entries.append(QCoro::waitFor(pipeline.take(1)));
    ASSERT_EQ(entries.size(), 4);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        if (i == 1) {
            // The broken file keeps its slot as an entry without a track, so entry indices still
            // match the url indices.
            EXPECT_FALSE(entries.at(i).track);
            continue;
        }
        ASSERT_TRUE(entries.at(i).track && entries.at(i).cached);
        // Read where they lie, as a restore reads them.
        EXPECT_EQ(entries.at(i).track->url(), urls.at(i));
        EXPECT_EQ(entries.at(i).cached->stamp, trackStamp(urls.at(i).toLocalFile()));
    }
    // Nothing was copied, so the managed folder was never created.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Lyrio"))));
}

TEST(ApplyingPace, ASmallLibraryGrowsByChunkALargeOneEveryFewSeconds)
{
    struct Case {
        qsizetype librarySize;
        qsizetype waiting;
        qint64 msSinceApplied;
        bool now;
    };
    // The cases pin the edges: below 2000 tracks a chunk applies at once; at 2000 tracks it waits
    // 80 ms, at 10000 it waits 400 ms, and at 50000 it waits 2000 ms or applies at once when 2000
    // files are waiting.
    for (const Case& c : {Case{0, 32, 0, true}, Case{1999, 32, 0, true}, Case{2000, 32, 0, false},
             Case{2000, 32, 79, false}, Case{2000, 32, 80, true}, Case{10000, 1999, 399, false},
             Case{10000, 32, 400, true}, Case{50000, 1999, 1999, false}, Case{50000, 2000, 0, true},
             Case{50000, 32, 2000, true}}) {
        SCOPED_TRACE(testing::Message() << c.librarySize << " tracks, " << c.waiting << " waiting, "
                                        << c.msSinceApplied << " ms");
        EXPECT_EQ(appliesNow(c.librarySize, c.waiting, c.msSinceApplied), c.now);
    }
}
