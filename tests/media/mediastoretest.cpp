/*
 * Exercises MediaStore, which copies a track into a managed root as album folder, then artist
 * folder, then file, with a cover sidecar and a CD-names sidecar beside the copy. Each test gets a
 * fresh scratch folder from ScratchFolder and uses its Lyrio subfolder as the root, so copy, owns
 * and existingCopy all work on paths inside it. The copy tests check the names chosen on
 * collisions, that a failure leaves nothing under the final name, and that existingCopy finds an
 * earlier copy by its bytes.
 */
#include "mediatestsupport.h"

#include "media/mediastore.h"
#include "platform/fileerror.h"

using namespace lyrio;
using namespace lyrio::test;

namespace {

// Adds the root every test passes to MediaStore and a maker of source tracks that all share one
// title, artist and album, so every copy from another folder lands in the same album/artist
// folder.
class MediaStoreTest : public ScratchFolder {
protected:
    // A root inside the scratch folder rather than MediaStore::root(), so no test writes into the
    // real music folder.
    [[nodiscard]] QUrl root() const { return url(QStringLiteral("Lyrio")); }

    // With no artwork given, copy has no cover to write, so no cover sidecar appears beside the
    // copy.
    [[nodiscard]] Track sourceTrack(const QString& relative, ArtworkRef art = nullptr) const
    {
        return Track(url(relative), QStringLiteral("Blue in Green"), QStringLiteral("Ruvav Vudoz"),
            QStringLiteral("Kind of Blue"), 2.0, std::move(art));
    }
};

} // namespace

TEST_F(MediaStoreTest, RootIsLyrioInTheMusicFolder)
{
    // The real root is the Lyrio folder directly inside whatever musicFolder() reports for the
    // test environment.
    EXPECT_EQ(MediaStore::root().toLocalFile(), musicFolder() + QStringLiteral("/Lyrio"));
}

TEST_F(MediaStoreTest, SidecarsSitBesideTheFileAndAreHidden)
{
    const QUrl audio = QUrl::fromLocalFile(QStringLiteral("/m/A/B/07 Blue in Green.m4a"));
    // Each sidecar is named by a leading dot, the full audio file name with its extension, and a
    // suffix, so one audio file maps to exactly one tags sidecar and one cover sidecar in its own
    // folder.
    EXPECT_EQ(
        MediaStore::metadataSidecar(audio).toLocalFile(), QStringLiteral("/m/A/B/.07 Blue in Green.m4a.lyrio-tags"));
    EXPECT_EQ(MediaStore::sidecar(audio).toLocalFile(), QStringLiteral("/m/A/B/.07 Blue in Green.m4a.lyrio-cover"));
}

TEST_F(MediaStoreTest, OwnsWhatLiesStrictlyInsideTheRoot)
{
    QDir().mkpath(path(QStringLiteral("Lyrio/A/B")));
    QDir().mkpath(path(QStringLiteral("Lyrio2")));
    // The link points at Lyrio/A, so link/B/x.mp3 names a file inside the root only once the link
    // is resolved.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("Lyrio/A")), path(QStringLiteral("link"))));
    // The root itself, with or without a trailing slash, is not owned; the sibling Lyrio2 shares
    // the root's name as a prefix but is not owned; dot and dot-dot segments count only once
    // resolved, so A/../../Lyrio2 escapes the root while ./A/. stays inside.
    const struct {
        const char* relative;
        bool owned;
    } cases[] = {
        { "Lyrio", false },
        { "Lyrio/", false },
        { "Lyrio/A/B/x.mp3", true },
        { "Lyrio/A", true },
        { "Lyrio/A/../../Lyrio2/x.mp3", false },
        { "Lyrio2/x.mp3", false },
        { "Lyrio/./A/./x.mp3", true },
        { "link/B/x.mp3", true }, // through a symbolic link into the root
        { "other/x.mp3", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(MediaStore::owns(url(QString::fromUtf8(c.relative)), root()), c.owned) << c.relative;
    // A root reached through a link owns the files below its target.
    EXPECT_TRUE(MediaStore::owns(url(QStringLiteral("Lyrio/A/B/x.mp3")), url(QStringLiteral("link"))));
}

TEST_F(MediaStoreTest, CopiesIntoAlbumAndArtistFoldersWithoutReusingNames)
{
    place(QStringLiteral("tagged.mp3"), QStringLiteral("in/Name.mp3"));
    const Track source = sourceTrack(QStringLiteral("in/Name.mp3"));
    QStringList paths;
    // With the third argument true, each call takes the next free name in the album/artist folder:
    // Name.mp3, then Name (2).mp3, then Name (3).mp3.
    for (int i = 0; i < 3; ++i)
        paths.append(MediaStore::copy(source, root(), true, std::nullopt).path());

    const QString folder = path(QStringLiteral("Lyrio/Kind of Blue/Ruvav Vudoz/"));
    EXPECT_EQ(paths,
        (QStringList { folder + QStringLiteral("Name.mp3"), folder + QStringLiteral("Name (2).mp3"),
            folder + QStringLiteral("Name (3).mp3") }));
    // The last copy holds the source's bytes. The listing that follows is sorted by name, and a
    // space sorts before a dot, so Name (2).mp3 and Name (3).mp3 come ahead of Name.mp3.
    EXPECT_EQ(contents(paths.last()), contents(source.path()));
    // No artwork, no CD names: no sidecars, and no temporary files left.
    EXPECT_EQ(entries(QStringLiteral("Lyrio/Kind of Blue/Ruvav Vudoz")),
        (QStringList { QStringLiteral("Name (2).mp3"), QStringLiteral("Name (3).mp3"), QStringLiteral("Name.mp3") }));

    // With the third argument false, copy returns the existing Name.mp3 instead of making a Name
    // (4).mp3.
    const Track copied = MediaStore::copy(source, root(), false, std::nullopt);
    EXPECT_EQ(copied.path(), folder + QStringLiteral("Name.mp3")) << "without duplicates the first copy is reused";
}

TEST_F(MediaStoreTest, CopyKeepsTheTrackFactsAndWritesTheCoverSidecar)
{
    place(QStringLiteral("tagged.mp3"), QStringLiteral("in/song.MP3"));
    // Artwork makes copy write a cover sidecar with exactly these bytes. Passing no CD names means
    // no tags sidecar is written.
    const Track source = sourceTrack(QStringLiteral("in/song.MP3"), makeArtwork(QByteArray("cover bytes")));
    const Track copied = MediaStore::copy(source, root(), true, std::nullopt);

    EXPECT_EQ(copied.path(), path(QStringLiteral("Lyrio/Kind of Blue/Ruvav Vudoz/song.MP3")));
    EXPECT_EQ(copied.title(), source.title());
    EXPECT_EQ(copied.album(), source.album());
    EXPECT_EQ(copied.duration(), source.duration());
    EXPECT_EQ(copied.art(), source.art());
    EXPECT_EQ(contents(MediaStore::sidecar(copied.url()).toLocalFile()), QByteArray("cover bytes"));
    EXPECT_FALSE(QFile::exists(MediaStore::metadataSidecar(copied.url()).toLocalFile()));
}

TEST_F(MediaStoreTest, CDTracksAreNamedByNumberAndTitleWithANamesSidecar)
{
    place(QStringLiteral("tagged.m4a"), QStringLiteral("work/encoded.m4a"));
    // The CD names choose the file name and fill the tags sidecar. The folder still comes from the
    // source track's album and artist. That is why the copy lands in the source's artist folder
    // and not in a folder named by the CD's artist.
    const CDTrackMetadata names { 7, QStringLiteral("Blue in Green"), QStringLiteral("Miles"),
        QStringLiteral("Kind of Blue") };
    const Track copied = MediaStore::copy(sourceTrack(QStringLiteral("work/encoded.m4a")), root(), true, names);

    // Track number 7 is padded to two digits and joined to the title by a space; the source's
    // extension is kept.
    EXPECT_EQ(copied.url().fileName(), QStringLiteral("07 Blue in Green.m4a"));
    EXPECT_EQ(entries(QStringLiteral("Lyrio/Kind of Blue/Ruvav Vudoz")),
        (QStringList { QStringLiteral(".07 Blue in Green.m4a.lyrio-tags"), QStringLiteral("07 Blue in Green.m4a") }));
    // The tags sidecar holds the CD names as JSON, and that JSON decodes back to an equal value.
    EXPECT_EQ(CDTrackMetadata::fromJson(contents(MediaStore::metadataSidecar(copied.url()).toLocalFile())), names);

    // A three-digit number is written without padding. An empty artist and an empty album are
    // accepted. The slash in the title becomes a division slash, so it cannot start a subfolder.
    const CDTrackMetadata hundreds { 123, QStringLiteral("A/B"), QString(), QString() };
    EXPECT_EQ(
        MediaStore::copy(sourceTrack(QStringLiteral("work/encoded.m4a")), root(), true, hundreds).url().fileName(),
        QStringLiteral("123 A∕B.m4a"));
}

TEST_F(MediaStoreTest, FilesInsideTheRootAreCopiedBesideThemselves)
{
    // The source already lies inside the root, so the copy goes into its own folder as x (2).mp3
    // and no album/artist folders are created.
    place(QStringLiteral("tagged.mp3"), QStringLiteral("Lyrio/A/B/x.mp3"));
    const Track copied = MediaStore::copy(sourceTrack(QStringLiteral("Lyrio/A/B/x.mp3")), root(), true, std::nullopt);
    EXPECT_EQ(copied.path(), path(QStringLiteral("Lyrio/A/B/x (2).mp3")));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Lyrio/Kind of Blue"))));
}

TEST_F(MediaStoreTest, AnExistingCopyIsFoundByItsBytesAmongTheNamesACopyWouldTake)
{
    place(QStringLiteral("tagged.mp3"), QStringLiteral("in/Name.mp3"));
    const Track source = sourceTrack(QStringLiteral("in/Name.mp3"));
    // existingCopy returns an empty optional while no copy of the source exists.
    EXPECT_FALSE(MediaStore::existingCopy(source, root())) << "nothing there yet";
    const QString first = MediaStore::copy(source, root(), true, std::nullopt).path();
    EXPECT_EQ(MediaStore::existingCopy(source, root())->path(), first);

    // One byte changed: another file that lands on the same name.
    QByteArray changed = contents(source.path());
    // Flipping the lowest bit of the middle byte keeps the size and file name but changes the
    // contents, so existingCopy has to compare bytes, not just names or sizes.
    changed[changed.size() / 2] = char(changed.at(changed.size() / 2) ^ 1);
    write(QStringLiteral("other/Name.mp3"), changed);
    const Track other = sourceTrack(QStringLiteral("other/Name.mp3"));
    EXPECT_FALSE(MediaStore::existingCopy(other, root()));
    // Name.mp3 is already taken by the first source's bytes, so this copy becomes Name (2).mp3. A
    // later existingCopy must look past the first name to find it.
    const QString second = MediaStore::copy(other, root(), true, std::nullopt).path();
    EXPECT_EQ(QFileInfo(second).fileName(), QStringLiteral("Name (2).mp3"));
    // Found behind a copy of other bytes under the first name.
    EXPECT_EQ(MediaStore::existingCopy(other, root())->path(), second);
    // A managed file is its own copy; the same bytes under another name are not.
    EXPECT_EQ(MediaStore::existingCopy(sourceTrack(QStringLiteral("Lyrio/Kind of Blue/Ruvav Vudoz/Name.mp3")), root())
                  ->path(),
              first);
    // These are identical bytes under a new name, yet they are not found. Only the names a copy of
    // Renamed.mp3 would take are checked.
    place(QStringLiteral("tagged.mp3"), QStringLiteral("in/Renamed.mp3"));
    EXPECT_FALSE(MediaStore::existingCopy(sourceTrack(QStringLiteral("in/Renamed.mp3")), root()));
}

TEST_F(MediaStoreTest, NamesThatWouldEscapeTheRootAreCleaned)
{
    place(QStringLiteral("tagged.mp3"), QStringLiteral("in/x.mp3"));
    // The artist ".." and the album "../../.." would climb out of the root. The expected path
    // shows each gets a leading underscore and has its slashes turned into division slashes, so
    // each stays a single folder inside the root.
    const Track source(url(QStringLiteral("in/x.mp3")), QStringLiteral("t"), QStringLiteral(".."),
        QStringLiteral("../../.."), 1.0, nullptr);
    const Track copied = MediaStore::copy(source, root(), true, std::nullopt);
    EXPECT_EQ(copied.path(), path(QStringLiteral("Lyrio/_..∕..∕../_../x.mp3")));
}

TEST_F(MediaStoreTest, AFailedCopyLeavesNothingUnderTheFinalName)
{
    place(QStringLiteral("tagged.mp3"), QStringLiteral("in/x.mp3"));
    const Track source = sourceTrack(QStringLiteral("in/x.mp3"), makeArtwork(QByteArray("art")));
    const QString folder = QStringLiteral("Lyrio/Kind of Blue/Ruvav Vudoz");
    {
        // Writes past 8 KiB fail as on a full disk until fullDisk goes out of scope at the end of
        // this block.
        const FileSizeLimit fullDisk(8 * 1024);
        try {
            (void)MediaStore::copy(source, root(), true, std::nullopt);
            ADD_FAILURE() << "the copy should fail";
        } catch (const FileError& error) {
            // The failure maps to outOfSpace, and the description names the source file.
            EXPECT_EQ(error.code(), FileError::outOfSpace);
            EXPECT_TRUE(error.description().startsWith(QStringLiteral("The file “x.mp3” couldn’t be copied: ")))
                << qPrintable(error.description());
        }
    }
    // The created folders stay, empty: no partial copy, no temporary file.
    EXPECT_TRUE(QFileInfo(path(folder)).isDir());
    EXPECT_EQ(entries(folder), QStringList());

    // An unreadable source (missing, or a folder) fails the same way.
    for (const QString& missing : { QStringLiteral("in/gone.mp3"), QStringLiteral("in") }) {
        // A missing file and a folder both throw FileError with a description. Neither leaves
        // anything in the album/artist folder.
        try {
            (void)MediaStore::copy(sourceTrack(missing), root(), true, std::nullopt);
            ADD_FAILURE() << "copying " << qPrintable(missing) << " should fail";
        } catch (const FileError& error) {
            EXPECT_FALSE(error.description().isEmpty());
        }
    }
    EXPECT_EQ(entries(folder), QStringList());
}

TEST_F(MediaStoreTest, AFailedSidecarWriteRemovesTheCopy)
{
    place(QStringLiteral("tagged.mp3"), QStringLiteral("in/x.mp3"));
    const QString folder = QStringLiteral("Lyrio/Kind of Blue/Ruvav Vudoz");
    // A folder where the cover sidecar of "01 x.mp3" belongs makes its write fail.
    QDir().mkpath(path(folder + QStringLiteral("/.01 x.mp3.lyrio-cover")));
    // Track number 1 names the copy 01 x.mp3, and its cover sidecar path is exactly the folder
    // created above.
    const CDTrackMetadata names { 1, QStringLiteral("x"), QStringLiteral("a"), QStringLiteral("b") };
    const Track withArt = sourceTrack(QStringLiteral("in/x.mp3"), makeArtwork(QByteArray("art")));
    // The cover write fails on that folder. The copy removes the audio it wrote and leaves no tags
    // sidecar, so only the blocking folder remains.
    EXPECT_THROW((void)MediaStore::copy(withArt, root(), true, names), FileError);
    EXPECT_EQ(entries(folder), QStringList { QStringLiteral(".01 x.mp3.lyrio-cover") });
}
