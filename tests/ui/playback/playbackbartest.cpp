/*
 * Checks the playback bar and the pieces it is built from: the time formatter, the transport state
 * derived from the player, the space-bar handling, the position row and the volume slider.
 * PlaybackBarTest builds a LibraryState over the fixture's player with a RecordingPlayback as its
 * control. Commands the bar sends show up as strings in `playback.calls`, and the queue handed
 * over appears in `playback.lastList`. Tests either set player state and read the widgets, or
 * drive the widgets with mouse, keyboard and accessibility actions and read the player and the
 * recorded calls. Layout tests show the bar at a fixed size and compare widget positions mapped
 * into the bar.
 */
#include "eventcounter.h"
#include "uitestsupport.h"

#include "ui/controls/iconbutton.h"
#include "ui/playback/playbackbar.h"
#include "ui/playback/playbackposition.h"
#include "ui/playback/transportstate.h"
#include "ui/state/librarystate.h"
#include "ui/state/playbackspace.h"
#include "waitfor.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLabel>
#include <QSlider>
#include <QTest>

#include <cmath>
#include <limits>

namespace lyrio::test {
namespace {

// Titles in order, so queues can be compared and printed by name.
QStringList trackTitles(const QList<Track>& tracks)
{
    QStringList result;
    for (const Track& track : tracks)
        result.append(track.title());
    return result;
}

TEST(TimeText, ClampsTruncatesAndNeverFoldsMinutes)
{
    // 59.9 shows 0:59 because seconds are cut, not rounded. 3725 shows 62:05 because minutes are
    // not folded into hours. Negative values and NaN read as zero. Infinity and 1e12 both stop at
    // 1666666:40, which is 1666666 × 60 + 40 = 100 000 000 seconds.
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "0:00"},
        {59.9, "0:59"},
        {60, "1:00"},
        {3725, "62:05"},
        {-3, "0:00"},
        {std::numeric_limits<double>::quiet_NaN(), "0:00"},
        {std::numeric_limits<double>::infinity(), "1666666:40"},
        {1e12, "1666666:40"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(timeText(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
}

class PlaybackBarTest : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        // The control is set before LibraryState is made over the player.
        player().setPlaybackControl(&playback);
        state = std::make_unique<LibraryState>(player(), windowSettings);
    }
    void TearDown() override
    {
        // The state goes first: it was built over player() and is released before the base fixture
        // tears down.
        state.reset();
        UiFixture::TearDown();
    }

    RecordingPlayback playback;
    // a and c share the album One and b is on Two; each has a different file type.
    Track a = makeTrack(QStringLiteral("/m/a.mp3"), QStringLiteral("Alpha"), QStringLiteral("Ann"), QStringLiteral("One"));
    Track b = makeTrack(QStringLiteral("/m/b.m4a"), QStringLiteral("Beta"), QStringLiteral("Bob"), QStringLiteral("Two"));
    Track c = makeTrack(QStringLiteral("/m/c.wav"), QStringLiteral("Gamma"), QStringLiteral("Cid"), QStringLiteral("One"));
    // The bar at its usual size, shown, with `a` current and ten minutes long.
    std::unique_ptr<PlaybackBar> shownBarWithATenMinuteTrack()
    {
        // Ten minutes, 600 seconds, gives the position slider a range of 600 000 milliseconds.
        player().setLibrary({ a });
        player().setCurrent(a);
        player().setDuration(600);
        auto bar = std::make_unique<PlaybackBar>(*state);
        bar->resize(880, 94);
        bar->show();
        return bar;
    }

    std::unique_ptr<LibraryState> state;
};

TEST_F(PlaybackBarTest, TransportFollowsThePlayerState)
{
    // Every player input is set in each case, so none carries over from the case before.
    struct Case {
        const char* name;
        bool library, shuffle, repeat, playing, loading, selection, current;
        TransportState expected;
    };
    const QString play = QStringLiteral("play.fill");
    const QString pause = QStringLiteral("pause.fill");
    const QString off = QStringLiteral("Shuffle Off");
    const QString on = QStringLiteral("Shuffle On");
    const QString preparing = QStringLiteral("Preparing audio…");
    // With a track playing the button reads Pause, but once another track is selected it reads
    // Play again. While loading, the status reads Preparing audio… instead of the file type, which
    // is MP3 for a.mp3.
    const Case cases[] = {
        {"empty library", false, false, false, false, false, false, false,
         {false, off, play, QStringLiteral("Play"), false, false, {}}},
        {"idle", true, false, false, false, false, false, false, {false, off, play, QStringLiteral("Play"), true, false, {}}},
        {"shuffle and repeat", true, true, true, false, false, false, false,
         {true, on, play, QStringLiteral("Play"), true, true, {}}},
        {"playing", true, false, false, true, false, false, true,
         {false, off, pause, QStringLiteral("Pause"), true, false, QStringLiteral("MP3")}},
        {"playing, another selected", true, false, false, true, false, true, true,
         {false, off, play, QStringLiteral("Play"), true, false, QStringLiteral("MP3")}},
        {"loading", true, false, false, false, true, false, true,
         {false, off, play, QStringLiteral("Play"), false, false, preparing}},
        {"loading, a selection", true, false, false, false, true, true, true,
         {false, off, play, QStringLiteral("Play"), true, false, preparing}},
    };
    for (const Case& k : cases) {
        player().setLibrary(k.library ? QList<Track>{a, b} : QList<Track>{});
        player().setShuffle(k.shuffle);
        player().setRepeatAll(k.repeat);
        player().setPlaying(k.playing);
        player().setLoading(k.loading);
        player().setSelected(k.selection ? std::optional(b) : std::nullopt);
        player().setCurrent(k.current ? std::optional(a) : std::nullopt);
        EXPECT_EQ(transportState(player()), k.expected) << k.name;
    }
}

TEST_F(PlaybackBarTest, SpaceBarCases)
{
    // The library order a, b, c is the order the expected queues are built from.
    player().setLibrary({a, b, c});
    struct Case {
        const char* name;
        bool alert, current, repeat, showAlbums, trackList, descending;
        QList<Track> selected;
        bool handled;
        QStringList calls;
        QList<Track> queue;
    };
    const QString toggle = QStringLiteral("toggleCurrent");
    // An alert takes the key, and a current track is toggled. Without a current track, a selection
    // in the album grid is not handled. A track selection activates the selected track that comes
    // first in the queue: Beta in the ascending grid, and Beta in the descending list c, b, a. In
    // the album list a and c share album One, so the queue runs a, c, b. With `repeat` the key is
    // still handled, but nothing is called.
    const Case cases[] = {
        {"an alert is up", true, true, false, false, false, false, {}, false, {}, {}},
        {"current track", false, true, false, false, false, false, {}, true, {toggle}, {}},
        {"current track, repeat", false, true, true, false, false, false, {}, true, {}, {}},
        {"nothing selected", false, false, false, false, false, false, {}, false, {}, {}},
        {"album grid", false, false, false, true, false, false, {a}, false, {}, {}},
        {"track grid, two selected", false, false, false, false, false, false, {c, b}, true,
         {QStringLiteral("activate Beta")}, {a, b, c}},
        {"descending list", false, false, false, false, true, true, {a, b}, true,
         {QStringLiteral("activate Beta")}, {c, b, a}},
        {"album list", false, false, false, true, true, false, {c}, true, {QStringLiteral("activate Gamma")},
         {a, c, b}},
        {"selection, repeat", false, false, true, false, false, false, {a}, true, {}, {}},
    };
    for (const Case& k : cases) {
        playback.calls.clear();
        playback.lastList.clear();
        player().setAlert(k.alert ? std::optional(QStringLiteral("Oops")) : std::nullopt);
        player().setCurrent(k.current ? std::optional(a) : std::nullopt);
        state->setShowAlbums(k.showAlbums);
        state->setShowTrackList(k.trackList);
        state->setListDescending(k.descending);
        QSet<TileID> tiles;
        for (const Track& track : k.selected)
            tiles.insert(TileID(track.id()));
        state->setSelectedTiles(tiles);
        // Noted so the check below can see whether handling the key renewed the rename request.
        const QUuid before = state->renameRequest();
        EXPECT_EQ(handlePlaybackSpace(*state, k.repeat), k.handled) << k.name;
        EXPECT_EQ(playback.calls, k.calls) << k.name;
        EXPECT_EQ(trackTitles(playback.lastList), trackTitles(k.queue)) << k.name;
        // The request changes exactly when a call went out.
        EXPECT_EQ(state->renameRequest() != before, !k.calls.isEmpty()) << k.name;
    }
}

TEST_F(PlaybackBarTest, RepeatAndShuffleReadAsToggles)
{
    player().setLibrary({a, b});
    PlaybackBar bar(*state);
    bar.resize(880, 94);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    QAccessibleInterface* repeat = nullptr;
    QAccessibleInterface* shuffle = nullptr;
    // Buttons are found by icon name and reached through their accessibility interface, as a
    // screen reader would reach them.
    for (IconButton* button : bar.findChildren<IconButton*>()) {
        if (button->iconName() == QStringLiteral("repeat"))
            repeat = QAccessible::queryAccessibleInterface(button);
        if (button->iconName() == QStringLiteral("shuffle"))
            shuffle = QAccessible::queryAccessibleInterface(button);
    }
    ASSERT_TRUE(repeat && shuffle);
    EXPECT_TRUE(repeat->state().checkable);
    EXPECT_FALSE(repeat->state().checked);
    // The press acts through the event loop, so the test waits for the player to change.
    repeat->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(waitFor([&] { return player().repeatAll(); }));
    EXPECT_TRUE(repeat->state().checked);
    // Changes made on the player, not through the button, also show in the checked state.
    player().setRepeatAll(false);
    EXPECT_FALSE(repeat->state().checked);
    player().setShuffle(true);
    EXPECT_TRUE(shuffle->state().checkable && shuffle->state().checked);
}

TEST_F(PlaybackBarTest, ShowsWhatPlaysAndItsTransport)
{
    player().setLibrary({a, b});
    PlaybackBar bar(*state);
    bar.resize(880, 94);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    EXPECT_EQ(bar.height(), 94);
    EXPECT_EQ(bar.titleLine()->accessibleName(), QStringLiteral("Nothing playing"));
    EXPECT_EQ(bar.titleLine()->text(), QStringLiteral("Nothing playing"));
    EXPECT_FALSE(bar.artistLine()->isVisible());

    // Nothing is current, so a double click on the title sends nothing.
    QTest::mouseDClick(bar.titleLine(), Qt::LeftButton);
    EXPECT_TRUE(playback.calls.isEmpty());

    // The bar shows the renamed title, taken from the player rather than from the local track
    // value a.
    player().rename(NameField::title, a, QStringLiteral("Renamed"));
    player().setCurrent(a);
    player().setPlaying(true);
    EXPECT_EQ(bar.titleLine()->text(), QStringLiteral("Renamed"));
    EXPECT_EQ(bar.artistLine()->text(), QStringLiteral("Ann"));
    EXPECT_EQ(bar.albumLine()->text(), QStringLiteral("One"));
    EXPECT_TRUE(bar.artistLine()->isVisible());
    EXPECT_EQ(bar.statusLine()->text(), QStringLiteral("MP3"));
    EXPECT_EQ(bar.playButton()->label(), QStringLiteral("Pause"));
    EXPECT_EQ(bar.playButton()->toolTip(), QStringLiteral("Pause"));
    EXPECT_EQ(bar.previousButton()->label(), QStringLiteral("Previous Track"));
    EXPECT_EQ(bar.nextButton()->label(), QStringLiteral("Next Track"));
    EXPECT_EQ(bar.repeatButton()->label(), QStringLiteral("Repeat Queue"));

    QTest::mouseDClick(bar.titleLine(), Qt::LeftButton);
    EXPECT_EQ(playback.calls, QStringList{QStringLiteral("activate Alpha")});
    // The whole library is handed over as the queue.
    EXPECT_EQ(trackTitles(playback.lastList), trackTitles(player().tracks().toList()));

    playback.calls.clear();
    for (IconButton* button : {bar.previousButton(), bar.playButton(), bar.nextButton()})
        QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(playback.calls,
              (QStringList{QStringLiteral("previous"), QStringLiteral("toggle"), QStringLiteral("next")}));

    QTest::mouseClick(bar.shuffleButton(), Qt::LeftButton);
    EXPECT_TRUE(player().shuffle());
    EXPECT_TRUE(bar.shuffleButton()->active());
    EXPECT_EQ(bar.shuffleButton()->label(), QStringLiteral("Shuffle On"));
    QTest::mouseClick(bar.repeatButton(), Qt::LeftButton);
    EXPECT_TRUE(player().repeatAll());
    EXPECT_TRUE(bar.repeatButton()->active());

    // The layers stay centred on each other.
    const QPoint play = bar.playButton()->mapTo(&bar, bar.playButton()->rect().center());
    // The play button's centre lies within 2 pixels of the bar's centre.
    EXPECT_NEAR(play.x(), bar.width() / 2, 2);
}

TEST_F(PlaybackBarTest, TitleWidensOnlyWhereTheCentredLayerLeavesRoom)
{
    PlaybackBar bar(*state);
    bar.resize(670, 94);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    QLabel* title = bar.titleLine();
    const auto rightEdge = [&] { return title->mapTo(&bar, QPoint(title->width(), 0)).x(); };
    const int shuffleLeft = bar.shuffleButton()->mapTo(&bar, QPoint()).x();
    // At 670 wide the title keeps to 140 pixels and ends left of the shuffle button.
    EXPECT_LE(title->width(), 140);
    EXPECT_LT(rightEdge(), shuffleLeft);
    EXPECT_EQ(title->accessibleName(), QStringLiteral("Nothing playing"));

    bar.resize(880, 94);
    // Lets the resize be laid out before measuring.
    QTest::qWait(0);
    EXPECT_EQ(title->text(), QStringLiteral("Nothing playing"));
    EXPECT_LT(rightEdge(), bar.shuffleButton()->mapTo(&bar, QPoint()).x());
}

TEST_F(PlaybackBarTest, PositionRowFollowsProgressAndSeeks)
{
    player().setLibrary({a});
    PlaybackPosition row(player());
    // With no track the range falls back to 10 milliseconds, and the slider is disabled.
    EXPECT_EQ(row.slider()->maximum(), 10); // 0.01 s in milliseconds
    EXPECT_FALSE(row.slider()->isEnabled());
    EXPECT_EQ(row.elapsedText(), QStringLiteral("0:00"));
    EXPECT_EQ(row.slider()->accessibleName(), QStringLiteral("Playback Position"));

    player().setCurrent(a);
    player().setDuration(3725);
    player().progress().setElapsed(61.7);
    EXPECT_TRUE(row.slider()->isEnabled());
    EXPECT_EQ(row.durationText(), QStringLiteral("62:05"));
    EXPECT_EQ(row.elapsedText(), QStringLiteral("1:01"));
    // An elapsed time of 61.7 s becomes 61700 on the millisecond slider, while the text cuts it to
    // 1:01.
    EXPECT_EQ(row.slider()->value(), 61700);
    EXPECT_TRUE(playback.calls.isEmpty()); // following the clock is not a seek

    // Moving the slider from code counts as a seek, unlike the clock update above.
    row.slider()->setValue(120000);
    EXPECT_EQ(playback.calls, QStringList{QStringLiteral("seek")});

    player().setLoading(true);
    // Seeking is disabled while loading.
    EXPECT_FALSE(row.slider()->isEnabled());
}

// The elapsed time changes every second while playing: the new text is
// painted where the old one was, and the window is not laid out anew.
TEST_F(PlaybackBarTest, ANewElapsedTimeAsksForNoNewLayout)
{
    const auto bar = shownBarWithATenMinuteTrack();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    auto* row = bar->findChild<PlaybackPosition*>();
    // Layout requests already queued are delivered first, so only those caused by the new times
    // are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QRect slider = row->slider()->geometry();
    int requests = 0;
    EventCounter counter(QEvent::LayoutRequest, requests);
    // The row and every widget above it get the filter, so a request sent anywhere up the chain is
    // counted.
    for (QWidget* widget = row; widget; widget = widget->parentWidget())
        widget->installEventFilter(&counter);
    // The text changes each time, from 0:01 to 1:01 to 9:59.
    for (const double elapsed : {1.0, 61.0, 599.0}) {
        player().progress().setElapsed(elapsed);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(row->elapsedText(), QStringLiteral("9:59"));
    EXPECT_EQ(requests, 0);
    // The slider has neither moved nor been resized.
    EXPECT_EQ(row->slider()->geometry(), slider);
}

TEST_F(PlaybackBarTest, VolumeSliderIsBoundToThePlayer)
{
    PlaybackBar bar(*state);
    EXPECT_EQ(bar.volumeSlider()->accessibleName(), QStringLiteral("Volume"));
    // The volume slider runs from 0 to 1000: 800 is a player volume of 0.8, and 250 becomes 0.25.
    EXPECT_EQ(bar.volumeSlider()->value(), 800);
    bar.volumeSlider()->setValue(250);
    EXPECT_DOUBLE_EQ(player().volume(), 0.25);
    player().setVolume(1);
    EXPECT_EQ(bar.volumeSlider()->value(), 1000);
}

TEST_F(PlaybackBarTest, SlidersJumpToAClickMoveByFivePerKeyAndReadInTheirUnits)
{
    const auto bar = shownBarWithATenMinuteTrack();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    QSlider* position = bar->findChild<PlaybackPosition*>()->slider();
    QSlider* volume = bar->volumeSlider();

    // A click on the groove lands the thumb there, not a page further.
    QTest::mouseClick(position, Qt::LeftButton, {}, QPoint(position->width() * 3 / 4, position->height() / 2));
    // Three quarters of 600 s is 450 s; the 30 s margin allows for a groove that does not span the
    // whole widget.
    EXPECT_NEAR(position->value(), 450000, 30000);
    QTest::mouseClick(volume, Qt::LeftButton, {}, QPoint(volume->width() / 4, volume->height() / 2));
    EXPECT_NEAR(player().volume(), 0.25, 0.12);

    position->setValue(60000);
    QTest::keyClick(position, Qt::Key_Right);
    // One Right key adds 5 seconds, taking 60000 ms to 65000 ms.
    EXPECT_EQ(position->value(), 65000);
    volume->setValue(500);
    QTest::keyClick(volume, Qt::Key_Right);
    // On the volume, five per key is 50 slider units, taking 500 to 550, a volume of 0.55.
    EXPECT_DOUBLE_EQ(player().volume(), 0.55);

    QAccessibleValueInterface* seconds = QAccessible::queryAccessibleInterface(position)->valueInterface();
    ASSERT_TRUE(seconds);
    // The accessible value is given in seconds rather than milliseconds: 65 of 600.
    EXPECT_DOUBLE_EQ(seconds->currentValue().toDouble(), 65);
    EXPECT_DOUBLE_EQ(seconds->maximumValue().toDouble(), 600);
    seconds->setCurrentValue(90);
    EXPECT_EQ(position->value(), 90000);
    // The volume reads as 55, a percentage.
    EXPECT_DOUBLE_EQ(QAccessible::queryAccessibleInterface(volume)->valueInterface()->currentValue().toDouble(), 55);
}

TEST_F(PlaybackBarTest, ThePositionSliderGrowsWithTheBar)
{
    PlaybackBar bar(*state);
    bar.resize(880, 94);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    QSlider* position = bar.findChild<PlaybackPosition*>()->slider();
    const int narrow = position->width();
    bar.resize(1600, 94);
    // The extra 720 pixels widen the slider by more than 150.
    EXPECT_GT(position->width(), narrow + 150);
    // It stays clear of the now-playing column and the volume.
    const QRect slider(position->mapTo(&bar, QPoint()), position->size());
    // The slider starts more than 140 pixels right of the title's left edge and ends before the
    // volume slider.
    EXPECT_GT(slider.left(), bar.titleLine()->mapTo(&bar, QPoint()).x() + 140);
    EXPECT_LT(slider.right(), bar.volumeSlider()->mapTo(&bar, QPoint()).x());
}

} // namespace
} // namespace lyrio::test
