#include "tappedplayer.h"

#include <gtest/gtest.h>

using namespace lyrio;
using namespace lyrio::test;

// Its own process: the sound server connection is made once per process.
TEST(SinkOutput, WithoutASoundServerPlayReportsFailure)
{
    qputenv("PULSE_SERVER", "unix:/nonexistent/lyrio-test-socket");
    auto player = openAudioFilePlayer(TappedPlayer::url(QStringLiteral("tagged.mp3")));
    bool ended = false;
    player->setFinishedHandler([&](AudioFilePlayer*, bool) { ended = true; });
    EXPECT_FALSE(player->play());
    EXPECT_FALSE(player->isPlaying());
    QCoreApplication::processEvents();
    EXPECT_FALSE(ended);
}
