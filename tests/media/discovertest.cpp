/*
 * Checks Track::discover, which expands file and folder URLs into the supported audio files under
 * them. The fixture's discovered() runs it and returns paths relative to the scratch folder, so
 * the expected lists hold short names. Cases cover recursion, hidden names, extension case, links,
 * folders named like files, ordering, duplicates, bad inputs and the FLAC and Opus format set.
 */
#include "mediatestsupport.h"

#include "model/track.h"

using namespace lyrio;
using namespace lyrio::test;

namespace {

class Discover : public ScratchFolder {
protected:
    [[nodiscard]] QStringList discovered(const QList<QUrl>& urls) const
    {
        QStringList relative;
        for (const QUrl& found : Track::discover(urls))
            relative.append(QDir(path()).relativeFilePath(found.toLocalFile()));
        return relative;
    }
};

} // namespace

TEST_F(Discover, FindsSupportedVisibleFilesAtEveryDepth)
{
    for (const char* name : { "music/a.MP3", "music/.b.mp3", "music/c.txt", "music/sub/d.ogg",
             "music/sub/deeper/e.Wave", "music/.hidden/f.mp3", "music/noext", "music/sub/g.flac" })
        write(QString::fromUtf8(name), "x");
    // A folder whose name ends in a supported extension must not be listed.
    QDir().mkpath(path(QStringLiteral("music/folder.mp3")));
    // A symlink to a supported file is left out, as the expected list below shows.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("music/a.MP3")), path(QStringLiteral("music/link.mp3"))));

    // Hidden files and everything in hidden folders are left out, along with .txt, extensionless
    // and .flac files under the default formats. The extensions .MP3 and .Wave match in any case.
    EXPECT_EQ(discovered({ url(QStringLiteral("music")) }),
        (QStringList { QStringLiteral("music/a.MP3"), QStringLiteral("music/sub/d.ogg"),
            QStringLiteral("music/sub/deeper/e.Wave") }));
    // A file given directly is taken without the hidden test.
    EXPECT_EQ(discovered({ url(QStringLiteral("music/.b.mp3")) }), QStringList { QStringLiteral("music/.b.mp3") });
}

TEST_F(Discover, SortsByCodePointAndListsOverlapsOnce)
{
    for (const char* name : { "m/b.mp3", "m/B.mp3", "m/a.mp3", "m/é.mp3", "m/z.mp3", "m/sub/x.mp3" })
        write(QString::fromUtf8(name), "x");
    // The same file through the folder, directly and through a "." step.
    const QStringList found = discovered({ url(QStringLiteral("m/sub/x.mp3")), url(QStringLiteral("m")),
        url(QStringLiteral("m/./b.mp3")), url(QStringLiteral("m/sub")) });
    EXPECT_EQ(found,
        (QStringList { QStringLiteral("m/B.mp3"), QStringLiteral("m/a.mp3"), QStringLiteral("m/b.mp3"),
            QStringLiteral("m/sub/x.mp3"), QStringLiteral("m/z.mp3"), QStringLiteral("m/é.mp3") }));
}

TEST_F(Discover, SkipsMissingUnsupportedAndNonFileInputs)
{
    write(QStringLiteral("notes.txt"), "x");
    // A missing file, an unsupported extension, a non-file URL and an empty URL each add nothing.
    EXPECT_TRUE(discovered({ url(QStringLiteral("gone.mp3")), url(QStringLiteral("notes.txt")),
                               QUrl(QStringLiteral("https://example.com/a.mp3")), QUrl() })
                    .isEmpty());
    EXPECT_TRUE(Track::discover({}).isEmpty());
}

TEST_F(Discover, FlacAndOpusOnlyWhenTheyAreAdded)
{
    for (const char* name : { "m/a.flac", "m/b.OPUS", "m/c.mp3", "m/d.fla" })
        write(QString::fromUtf8(name), "x");
    // The default formats skip .flac and .OPUS, even when such a file is named directly; .fla is
    // never taken.
    EXPECT_EQ(discovered({ url(QStringLiteral("m")) }), QStringList { QStringLiteral("m/c.mp3") });
    EXPECT_TRUE(Track::discover({ url(QStringLiteral("m/a.flac")) }).isEmpty());
    QStringList found;
    // FormatSet::withFlacAndOpus adds both kinds and matches .OPUS in any case.
    for (const QUrl& file : Track::discover({ url(QStringLiteral("m")) }, FormatSet::withFlacAndOpus))
        found.append(file.fileName());
    EXPECT_EQ(found, (QStringList { QStringLiteral("a.flac"), QStringLiteral("b.OPUS"), QStringLiteral("c.mp3") }));
}
