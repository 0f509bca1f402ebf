/*
 * Drives MprisService over the engine fixture's player and checks the values it answers and the
 * propertiesChanged and seeked signals it emits. The Mpris fixture gives the player three library
 * tracks and a service whose raise and quit hooks only count calls, and it spies on both signals.
 * reported and reportedTitle read back what the property spy caught. Reports reach the spy through
 * the event loop, so each step that expects one runs processEvents or settleAndReport first.
 */
#include "../playback/enginefixture.h"
#include "desktop/mprisservice.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTimer>

using namespace lyrio;
using namespace lyrio::test;

namespace {

// An import run that "copies" each file of a job into the managed folder
// under a numbered name, as a second copy of the same name gets.
class FakeImportRunner final : public ImportRunner {
public:
    // Registers itself with the player when built and unregisters when destroyed, so it must not
    // outlive the player it was given.
    explicit FakeImportRunner(Player& player) : m_player(player) { m_player.setImportRunner(this); }
    ~FakeImportRunner() override { m_player.setImportRunner(nullptr); }

    void startRun() override
    {
        // The zero-delay timer runs the drain on a later event-loop pass, so startRun returns
        // before any job is taken, and a test must wait for the result, as
        // OpenUriImportsTheFileAndPlaysItsCopy does with waitFor.
        QTimer::singleShot(0, &m_player, [this] {
            // Takes jobs from the front until none are left, so every queued job lands before
            // importing is switched off.
            while (!m_player.pending.isEmpty()) {
                const ImportJob job = m_player.pending.takeFirst();
                for (const QUrl& url : job.urls) {
                    const QFileInfo file(url.toLocalFile());
                    // The library is re-read for each URL, so each append builds on the one
                    // before. For /elsewhere/new one.mp3 the added path is
                    // /managed/Album/Artist/new one (2).mp3, titled new one.
                    QList<Track> library = m_player.library();
                    library.append(makeTrack(QStringLiteral("/managed/Album/Artist/") + file.completeBaseName()
                                                 + QStringLiteral(" (2).") + file.suffix(),
                                             file.completeBaseName()));
                    m_player.setLibrary(library);
                }
            }
            m_player.setImporting(false);
        });
    }

private:
    Player& m_player;
};

class Mpris : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        // Titles reported later equal these file names, e.g. a.mp3 as the first track's
        // xesam:title.
        tracks = list({QStringLiteral("a.mp3"), QStringLiteral("b.mp3"), QStringLiteral("c.mp3")});
        player().setLibrary(tracks);
        // With no artwork hook, this service's metadata never carries mpris:artUrl, as the artwork
        // test checks.
        service = std::make_unique<MprisService>(player(), MprisHooks{
                                                               .raise = [this] { ++raised; },
                                                               .quit = [this] { ++quit; },
                                                               .artwork = {},
                                                           });
        // The spies are made after the service, so anything it emits while being built is not
        // counted.
        changes = std::make_unique<QSignalSpy>(service.get(), &MprisService::propertiesChanged);
        seeks = std::make_unique<QSignalSpy>(service.get(), &MprisService::seeked);
    }
    void TearDown() override
    {
        // Tears down in reverse order of creation: first the spies watching the service, then the
        // service, then the fixture it was built on.
        changes.reset();
        seeks.reset();
        service.reset();
        EngineFixture::TearDown();
    }

    // Lets the start in flight finish and the service report it.
    void settleAndReport()
    {
        // The service's reports reach the spies only once the event loop runs, hence processEvents
        // after settle.
        settle();
        QCoreApplication::processEvents();
    }

    // The values each report carried for `property`, in order.
    QVariantList reported(const QString& property) const
    {
        QVariantList values;
        // Each emission carries the interface name and a map of only the properties that changed.
        // An emission without `property` adds nothing, so the list holds one entry per report of
        // it.
        for (const QList<QVariant>& report : *changes) {
            EXPECT_EQ(report.at(0).toString(), QStringLiteral("org.mpris.MediaPlayer2.Player"));
            const QVariantMap changed = report.at(1).toMap();
            if (changed.contains(property))
                values.append(changed.value(property));
        }
        return values;
    }

    QString reportedTitle() const
    {
        const QVariantList metadata = reported(QStringLiteral("Metadata"));
        // Takes the last Metadata report, so it gives the newest title; empty when no Metadata was
        // reported.
        return metadata.isEmpty() ? QString() : metadata.last().toMap().value(QStringLiteral("xesam:title")).toString();
    }

    QList<Track> tracks;
    int raised = 0;
    int quit = 0;
    std::unique_ptr<MprisService> service;
    std::unique_ptr<QSignalSpy> changes;
    std::unique_ptr<QSignalSpy> seeks;
};

} // namespace

TEST_F(Mpris, PlayStartsTheFirstTrackAndReportsTheChangeOnce)
{
    // Before any play nothing is current: status Stopped, play allowed, pause not.
    EXPECT_EQ(service->playbackStatus(), QStringLiteral("Stopped"));
    EXPECT_TRUE(service->canPlay());
    EXPECT_FALSE(service->canPause());
    service->play();
    settleAndReport();

    EXPECT_EQ(service->playbackStatus(), QStringLiteral("Playing"));
    // Loading and then playing are one status to a client.
    EXPECT_EQ(reported(QStringLiteral("PlaybackStatus")), QVariantList{QStringLiteral("Playing")});
    EXPECT_EQ(reportedTitle(), QStringLiteral("a.mp3"));
    EXPECT_EQ(reported(QStringLiteral("CanSeek")), QVariantList{true});
    EXPECT_EQ(reported(QStringLiteral("CanGoNext")), QVariantList{true});
    // mpris:length is in microseconds, so 100'000'000 is the first track's 100 seconds; the seek
    // and set-position tests below rely on that length.
    EXPECT_EQ(service->metadata().value(QStringLiteral("mpris:length")).toLongLong(), 100'000'000); // the player's
}

TEST_F(Mpris, PauseStopAndPlayAgainFromTheStart)
{
    service->play();
    settleAndReport();
    // Moving the audio clock to 12 s makes position answer 12'000'000 µs while paused.
    audio().time = 12;
    service->pause();
    QCoreApplication::processEvents();
    EXPECT_EQ(service->playbackStatus(), QStringLiteral("Paused"));
    EXPECT_EQ(service->position(), 12'000'000);

    service->stop();
    QCoreApplication::processEvents();
    EXPECT_EQ(service->playbackStatus(), QStringLiteral("Stopped"));
    EXPECT_DOUBLE_EQ(audio().time, 0);
    EXPECT_FALSE(audio().playing);

    service->play();
    QCoreApplication::processEvents();
    EXPECT_TRUE(audio().playing);
    // The restart after stop is a single Playing report, with no separate loading state reported
    // before it.
    EXPECT_EQ(reported(QStringLiteral("PlaybackStatus")),
              (QVariantList{QStringLiteral("Playing"), QStringLiteral("Paused"), QStringLiteral("Stopped"),
                            QStringLiteral("Playing")}));
    // Play while playing changes nothing.
    const qsizetype opened = players.count();
    service->play();
    QCoreApplication::processEvents();
    EXPECT_EQ(players.count(), opened);
}

TEST_F(Mpris, NextPreviousAndPlayPauseDriveTheQueue)
{
    service->play();
    settleAndReport();
    service->next();
    settleAndReport();
    EXPECT_EQ(currentTitle(), QStringLiteral("b.mp3"));
    EXPECT_EQ(reportedTitle(), QStringLiteral("b.mp3"));
    service->previous();
    settleAndReport();
    EXPECT_EQ(currentTitle(), QStringLiteral("a.mp3"));
    service->playPause();
    QCoreApplication::processEvents();
    EXPECT_EQ(service->playbackStatus(), QStringLiteral("Paused"));
    service->playPause();
    QCoreApplication::processEvents();
    EXPECT_EQ(service->playbackStatus(), QStringLiteral("Playing"));
}

TEST_F(Mpris, LoopStatusMapsToRepeatAllAndRefusesTrack)
{
    EXPECT_EQ(service->loopStatus(), QStringLiteral("None"));
    // Track is a valid MPRIS value the player cannot honour, so it is unsupported; an unknown
    // string is invalid; neither changes repeatAll.
    EXPECT_EQ(service->setLoopStatus(QStringLiteral("Track")), MprisService::Refusal::unsupported);
    EXPECT_EQ(service->setLoopStatus(QStringLiteral("Bogus")), MprisService::Refusal::invalid);
    EXPECT_FALSE(player().repeatAll());
    EXPECT_EQ(service->setLoopStatus(QStringLiteral("Playlist")), MprisService::Refusal::none);
    EXPECT_TRUE(player().repeatAll());
    QCoreApplication::processEvents();
    // The window's toggle is reported as well.
    player().setRepeatAll(false);
    QCoreApplication::processEvents();
    // Both the service's own write and the toggle made on the player directly are reported, once
    // each.
    EXPECT_EQ(reported(QStringLiteral("LoopStatus")), (QVariantList{QStringLiteral("Playlist"), QStringLiteral("None")}));
    // A refused value is answered with the real one.
    EXPECT_EQ(service->setLoopStatus(QStringLiteral("Track")), MprisService::Refusal::unsupported);
    QCoreApplication::processEvents();
    EXPECT_FALSE(player().repeatAll());
    EXPECT_EQ(reported(QStringLiteral("LoopStatus")),
              (QVariantList{QStringLiteral("Playlist"), QStringLiteral("None"), QStringLiteral("None")}));
}

TEST_F(Mpris, SetPositionSeeksOnlyInTheCurrentTrack)
{
    service->play();
    settleAndReport();
    // The id names the second track while the first plays, so the call is ignored: no move and no
    // seeked.
    service->setPosition(mpris::trackId(tracks[1].url()), 30'000'000);
    EXPECT_DOUBLE_EQ(audio().time, 0);
    EXPECT_EQ(seeks->count(), 0);
    // 130 s is beyond the first track's 100 s, so this call is ignored as well.
    service->setPosition(mpris::trackId(tracks[0].url()), 130'000'000); // past the end
    EXPECT_DOUBLE_EQ(audio().time, 0);

    // A matching id within range seeks to 30 s and emits seeked once, with the new position in
    // microseconds.
    service->setPosition(mpris::trackId(tracks[0].url()), 30'000'000);
    EXPECT_DOUBLE_EQ(audio().time, 30);
    ASSERT_EQ(seeks->count(), 1);
    EXPECT_EQ(seeks->at(0).at(0).toLongLong(), 30'000'000);
}

TEST_F(Mpris, SeekMovesRelativelyAndPastTheEndActsAsNext)
{
    service->play();
    settleAndReport();
    audio().time = 40;
    // From 40 s, going back 50 s would drop below zero, so the position is clamped to 0.
    service->seek(-50'000'000);
    EXPECT_DOUBLE_EQ(audio().time, 0);
    // 0 + 20 s = 20 s; each of the two moves emits seeked.
    service->seek(20'000'000);
    EXPECT_DOUBLE_EQ(audio().time, 20);
    EXPECT_EQ(seeks->count(), 2);
    EXPECT_EQ(seeks->at(1).at(0).toLongLong(), 20'000'000);

    // 20 + 81 = 101 s passes the 100 s end, so the service goes to the next track instead of
    // seeking.
    service->seek(81'000'000);
    settleAndReport();
    EXPECT_EQ(currentTitle(), QStringLiteral("b.mp3"));
}

TEST_F(Mpris, ASeekFromTheWindowIsAnnouncedButPlayingOnIsNot)
{
    service->play();
    settleAndReport();
    // A 0.25 s advance picked up by tick is ordinary playback and emits no seeked; the player's
    // own seek to 50 s does emit one.
    audio().time = 0.25;
    player().tick();
    EXPECT_EQ(seeks->count(), 0);
    player().seek(50);
    ASSERT_EQ(seeks->count(), 1);
    EXPECT_EQ(seeks->at(0).at(0).toLongLong(), 50'000'000);
}

TEST_F(Mpris, OpenUriRefusesAnythingButAFileUrl)
{
    // None of these names an absolute file path: a web URL, plain text, an empty file URL, a
    // relative file URL and an empty string.
    for (const QString& uri : {QStringLiteral("https://example.org/a.mp3"), QStringLiteral("not a url at all"),
                               QStringLiteral("file:"), QStringLiteral("file:relative.mp3"), QString()}) {
        EXPECT_EQ(service->openUri(uri), MprisService::Refusal::unsupported) << uri.toStdString();
    }
    EXPECT_TRUE(player().pending.isEmpty());
    EXPECT_FALSE(player().current());
}

TEST_F(Mpris, OpenUriPlaysALibraryTrackAtOnce)
{
    // The URL of a track already in the library plays directly, with no import job queued.
    EXPECT_EQ(service->openUri(tracks[2].url().toString()), MprisService::Refusal::none);
    settle();
    EXPECT_EQ(currentTitle(), QStringLiteral("c.mp3"));
    EXPECT_TRUE(player().pending.isEmpty());
}

TEST_F(Mpris, OpenUriImportsTheFileAndPlaysItsCopy)
{
    // The runner completes the queued job by adding a numbered copy, which the service must then
    // start.
    FakeImportRunner runner(player());
    EXPECT_EQ(service->openUri(QStringLiteral("file:///elsewhere/new%20one.mp3")), MprisService::Refusal::none);
    ASSERT_EQ(player().pending.size(), 1);
    // The percent-encoded URI is queued decoded, as a local-file URL.
    EXPECT_EQ(player().pending.first().urls, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/elsewhere/new one.mp3"))});
    ASSERT_TRUE(waitFor([&] { return player().current().has_value(); }));
    EXPECT_EQ(player().current()->path(), QStringLiteral("/managed/Album/Artist/new one (2).mp3"));
}

TEST_F(Mpris, MetadataShowsTheDisplayNamesAndTheArtworkOfTheWindow)
{
    const QUrl art = QUrl::fromLocalFile(QStringLiteral("/art/cover.png"));
    // A second service on the same player, whose artwork hook returns one fixed file URL for any
    // track.
    MprisService withArt(player(), {.raise = {}, .quit = {}, .artwork = [&](const Track&) { return art; }});
    QSignalSpy artChanges(&withArt, &MprisService::propertiesChanged);
    service->play();
    settleAndReport();
    // A rename on the player shows up as the title in the next Metadata report.
    player().rename(NameField::title, tracks[0], QStringLiteral("Renamed"));
    QCoreApplication::processEvents();
    EXPECT_EQ(reportedTitle(), QStringLiteral("Renamed"));
    EXPECT_EQ(withArt.metadata().value(QStringLiteral("mpris:artUrl")).toString(), QStringLiteral("file:///art/cover.png"));
    EXPECT_FALSE(service->metadata().contains(QStringLiteral("mpris:artUrl"))); // the fake tracks have none
}

TEST_F(Mpris, VolumeAndShuffleWritesReachThePlayerAndAreReported)
{
    // 1.7 is above the range, so the player's volume is capped at 1.0.
    service->setVolume(1.7);
    EXPECT_DOUBLE_EQ(player().volume(), 1.0);
    service->setVolume(0.25);
    service->setShuffle(true);
    EXPECT_TRUE(player().shuffle());
    QCoreApplication::processEvents();
    // Only one Volume report is expected, carrying the last value written, 0.25.
    EXPECT_EQ(reported(QStringLiteral("Volume")), QVariantList{0.25});
    EXPECT_EQ(reported(QStringLiteral("Shuffle")), QVariantList{true});
}

TEST_F(Mpris, RaiseAndQuitGoToTheApplication)
{
    service->raise();
    service->quit();
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(quit, 1);
}
