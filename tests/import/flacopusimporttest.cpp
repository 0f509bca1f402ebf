// FLAC and Opus files, which imports take only while the user adds them.
#include "importtestsupport.h"

using namespace lyrio;
using namespace lyrio::test;

namespace {

class FlacOpusImport : public ImportFixture {
protected:
    // A folder of FLAC and Opus files (one an Opus stream in a .ogg), and an
    // MP3.
    void placeFiles()
    {
        for (const char* name : { "tagged.flac", "tagged.opus", "opus-stream.ogg", "plain.mp3" })
            place(QString::fromLatin1(name), QStringLiteral("in/") + QString::fromLatin1(name));
    }

    [[nodiscard]] QStringList libraryNames()
    {
        QStringList names;
        for (const Track& track : player().library())
            names.append(track.url().fileName());
        names.sort();
        return names;
    }
};

const QString invalidAudio = QStringLiteral("The audio could not be decoded.");

} // namespace

TEST_F(FlacOpusImport, OffTheyAreRefusedAsEverOnTheyAreAdded)
{
    place(QStringLiteral("plain.flac"), QStringLiteral("only-flac/a.flac"));
    import({ url(QStringLiteral("only-flac")) });
    EXPECT_EQ(player().alert(), QStringLiteral("No supported audio files were found in the selected locations."));

    placeFiles();
    EXPECT_FALSE(player().addFlacAndOpus());
    import({ url(QStringLiteral("in")) });
    EXPECT_EQ(libraryNames(), QStringList { QStringLiteral("plain.mp3") });
    // An Opus stream in a file named as Ogg Vorbis is unreadable, as before.
    EXPECT_EQ(player().alert(), QStringLiteral("Could not read 1 files:\nopus-stream.ogg: ") + invalidAudio);

    player().setAddFlacAndOpus(true);
    EXPECT_EQ(defaults.boolean(QStringLiteral("addFlacAndOpus")), true);
    player().setAlert(std::nullopt);
    import({ url(QStringLiteral("in")), url(QStringLiteral("only-flac")) });
    EXPECT_FALSE(player().alert());
    EXPECT_EQ(libraryNames(),
        (QStringList { QStringLiteral("a.flac"), QStringLiteral("opus-stream.ogg"), QStringLiteral("plain.mp3"),
            QStringLiteral("tagged.flac"), QStringLiteral("tagged.opus") }));
    // Copied into the managed folder as the others, with a cover sidecar
    // for the embedded artwork.
    EXPECT_TRUE(managedFiles().contains(QStringLiteral("Kind of Blue/Miles Davis/tagged.flac")))
        << qPrintable(managedFiles().join(u' '));
    EXPECT_TRUE(managedFiles().contains(QStringLiteral("Kind of Blue/Miles Davis/.tagged.opus.lyrio-cover")));
}

TEST_F(FlacOpusImport, TurnedOffLaterTheTracksStay)
{
    placeFiles();
    player().setAddFlacAndOpus(true);
    import({ url(QStringLiteral("in")) });
    ASSERT_EQ(player().library().size(), 4);
    player().setAddFlacAndOpus(false);

    // The next start restores every saved track, with and without the
    // track cache.
    for (const bool cached : { false, true, true }) {
        SCOPED_TRACE(cached);
        Player again(url(QStringLiteral("Lyrio")), defaults);
        Importer importer(again);
        if (cached)
            importer.useTrackCache(path(QStringLiteral("cache/Library.tracks")));
        EXPECT_FALSE(again.addFlacAndOpus());
        again.restore();
        ASSERT_TRUE(waitFor([&] { return !again.importing() && importer.trackCacheIdle(); }, 30000));
        EXPECT_EQ(again.library().size(), 4);
        EXPECT_EQ(again.unavailableCount(), 0);
    }
}
