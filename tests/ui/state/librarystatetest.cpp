/*
 * Tests LibraryState, the view state kept over a Player and a settings store, together with
 * handlePlaybackSpace. It covers malformed stored values read as defaults, each change written
 * back to the store, the track order of the album list, and list sorting that in album mode goes
 * through the album settings. LibraryStateTest gives each test a three-track library and a
 * RecordingPlayback. The parameterised suite runs handlePlaybackSpace over SpaceCase rows, each
 * setting the current track, mode, selection, order and alert, and checks whether the key was
 * taken and which call reached playback.
 */
#include "uitestsupport.h"

#include "platform/qsettingsstore.h"
#include "testenvironment.h"
#include "ui/state/librarystate.h"
#include "ui/state/nightshift.h"
#include "ui/state/playbackspace.h"

#include <QFile>

namespace lyrio::test {
namespace {

// Writes a real INI file through QSettingsStore so each key holds an unreadable or out-of-range
// value, and every one must read as its default.
TEST(WindowSettings, MalformedStoredValuesReadAsTheDefaults)
{
    const QString file = home() + QStringLiteral("/malformed.conf");
    QFile ini(file);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[General]\nshowAlbums=banana\nshowTrackList=2\ntrackListFirstDivider=1.7\n"
              "trackListSecondDivider=nan\nalbumListDescending=@Variant(garbage)\nnightShift=Sometimes\n");
    ini.close();
    QSettingsStore settings(file);
    MemorySettingsStore defaults;
    Player player(QUrl::fromLocalFile(QStringLiteral("/managed")), defaults);
    LibraryState state(player, settings);
    EXPECT_TRUE(state.showAlbums());
    EXPECT_FALSE(state.showTrackList());
    EXPECT_DOUBLE_EQ(state.firstDivider(), 0.55);
    EXPECT_DOUBLE_EQ(state.secondDivider(), 0.78);
    EXPECT_FALSE(state.albumListDescending());
    EXPECT_EQ(readNightShift(settings), NightShift::system);
}

class LibraryStateTest : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        player().setPlaybackControl(&playback);
        // Two tracks of Ann's "First" and one of Bob's "Second"; the titles "track 10", "Track 9"
        // and "track 9" test numeric, case-blind sorting.
        player().setLibrary({makeTrack(QStringLiteral("/m/1.mp3"), QStringLiteral("track 10"), QStringLiteral("Ann"),
                                       QStringLiteral("First")),
                             makeTrack(QStringLiteral("/m/2.mp3"), QStringLiteral("Track 9"), QStringLiteral("Ann"),
                                       QStringLiteral("First")),
                             makeTrack(QStringLiteral("/m/3.mp3"), QStringLiteral("track 9"), QStringLiteral("Bob"),
                                       QStringLiteral("Second"))});
        state = std::make_unique<LibraryState>(player(), windowSettings);
    }
    void TearDown() override
    {
        // The state is dropped before the base teardown, while the player it was built on still
        // exists.
        state.reset();
        UiFixture::TearDown();
    }

    QStringList paths(const QList<Track>& tracks)
    {
        QStringList result;
        for (const Track& track : tracks)
            result.append(track.path());
        return result;
    }

    RecordingPlayback playback;
    std::unique_ptr<LibraryState> state;
};

// Each setter writes to windowSettings at once; a second LibraryState over the same store reads
// the values back.
TEST_F(LibraryStateTest, SettingsAreStoredOnEveryChange)
{
    state->setShowTrackList(true);
    state->setFirstDivider(0.4);
    state->setTrackListDescending(true);
    EXPECT_EQ(windowSettings.boolean(QStringLiteral("showTrackList")), true);
    EXPECT_EQ(windowSettings.number(QStringLiteral("trackListFirstDivider")), 0.4);
    EXPECT_EQ(windowSettings.boolean(QStringLiteral("trackListDescending")), true);
    LibraryState again(player(), windowSettings);
    EXPECT_TRUE(again.showTrackList());
    EXPECT_DOUBLE_EQ(again.firstDivider(), 0.4);
}

TEST_F(LibraryStateTest, AlbumListSortsByTitleNumericallyAndStably)
{
    const QList<Album> albums = player().albums();
    // By default, tracks follow album order, then each album's own order.
    EXPECT_EQ(paths(state->albumListTracks(albums)), paths(QList<Track>(albums[0].tracks) + albums[1].tracks));
    state->setAlbumListSortByTrackName(true);
    // "Track 9" and "track 9" compare equal and keep their album order.
    EXPECT_EQ(paths(state->albumListTracks(albums)),
              (QStringList{QStringLiteral("/m/2.mp3"), QStringLiteral("/m/3.mp3"), QStringLiteral("/m/1.mp3")}));
}

TEST_F(LibraryStateTest, ListSortInAlbumBrowsingGoesThroughTheAlbumSettings)
{
    state->setShowTrackList(true);
    state->setAlbumListDescending(true);
    const QUuid scroll = state->tracksScrollReset();
    // In album mode with the track list shown, sorting by artist turns sort-by-name off, sets the
    // player's album sort, resets descending and issues a new scroll token; sorting by title only
    // turns sort-by-name on; outside album mode the player's track sort is set instead.
    state->setListSort(TrackSort::artist);
    EXPECT_FALSE(state->albumListSortByTrackName());
    EXPECT_EQ(player().albumSort(), AlbumSort::artist);
    EXPECT_FALSE(state->albumListDescending());
    EXPECT_NE(state->tracksScrollReset(), scroll);
    EXPECT_EQ(state->listSort(), TrackSort::artist);
    state->setListSort(TrackSort::title);
    EXPECT_TRUE(state->albumListSortByTrackName());
    EXPECT_EQ(player().albumSort(), AlbumSort::artist);
    state->setShowAlbums(false);
    state->setListSort(TrackSort::album);
    EXPECT_EQ(player().sort(), TrackSort::album);
}

// One row of the space-key table: how the state is set up, whether the key should be taken, and
// the joined playback calls expected.
struct SpaceCase {
    const char* name;
    bool current;
    bool repeat;
    int selected; // library position of the selected tile, or -1
    bool showAlbums;
    bool showTrackList;
    bool descending;
    bool alert;
    bool handled;
    const char* call; // what the Player was asked, or ""
};

class PlaybackSpaceTest : public LibraryStateTest, public ::testing::WithParamInterface<SpaceCase> {};

TEST_P(PlaybackSpaceTest, Decides)
{
    const SpaceCase& c = GetParam();
    if (c.current)
        player().setCurrent(player().library().first());
    // A change of mode clears the selection: choose the mode first.
    state->setShowAlbums(c.showAlbums);
    state->setShowTrackList(c.showTrackList);
    state->setListDescending(c.descending);
    // The selection is the chosen tile plus library track 2, so the order of the list decides
    // which track comes first.
    if (c.selected >= 0) {
        state->setSelectedTiles({TileID(player().library().at(c.selected).id()),
                                 TileID(player().library().at(2).id())});
    }
    if (c.alert)
        player().setAlert(QStringLiteral("Something."));
    // handled says whether the key was consumed; the expected call is compared with all recorded
    // calls joined by commas.
    EXPECT_EQ(handlePlaybackSpace(*state, c.repeat), c.handled);
    EXPECT_EQ(playback.calls.join(QLatin1Char(',')), QString::fromUtf8(c.call));
}

// For trackListFirstSelected the tiles are "track 10" and "track 9"; the sorted list puts "track
// 9" first, so it is activated, and descending order activates "track 10" instead. A repeated key
// is taken without a call.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaybackSpaceTest,
    ::testing::Values(
        SpaceCase{"currentToggles", true, false, -1, true, false, false, false, true, "toggleCurrent"},
        SpaceCase{"currentRepeatSwallowed", true, true, -1, true, false, false, false, true, ""},
        SpaceCase{"alertLetsThrough", true, false, -1, true, false, false, true, false, ""},
        SpaceCase{"nothingSelected", false, false, -1, false, true, false, false, false, ""},
        SpaceCase{"albumGridNotTaken", false, false, 0, true, false, false, false, false, ""},
        SpaceCase{"trackListFirstSelected", false, false, 0, false, true, false, false, true, "activate track 9"},
        SpaceCase{"descendingReversesOrder", false, false, 0, false, true, true, false, true, "activate track 10"},
        SpaceCase{"repeatSwallowedWithoutPlaying", false, true, 0, false, true, false, false, true, ""}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
} // namespace lyrio::test
