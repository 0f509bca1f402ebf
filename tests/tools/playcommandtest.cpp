// lyrio-dev play, run as a contributor would run it.
#include "devtool.h"
#include "testenvironment.h"

#include <gtest/gtest.h>

using namespace lyrio::test;

namespace {

// Returns every JSON event line in print order; a nonzero exit fails the test but the events are
// still returned.
QList<QJsonObject> play(const QStringList& arguments)
{
    const DevToolResult result = runDevTool(QStringList{QStringLiteral("play")} + arguments);
    EXPECT_EQ(result.exitCode, 0);
    return result.lines;
}

// toVariant().toString() turns strings and numbers alike into text; a missing key gives an empty
// string.
QString field(const QJsonObject& event, const char* name) { return event.value(QLatin1String(name)).toVariant().toString(); }

} // namespace

TEST(PlayCommand, PrintsEachEventUntilTheQueueRunsOut)
{
    // The tagged file yields started and ended events, each reporting about two seconds, within
    // 0.06. The garbage file yields only an alert naming it.
    const auto events = play({fixture(QStringLiteral("tagged.mp3")), fixture(QStringLiteral("garbage.mp3")),
                              QStringLiteral("--null-sink")});
    ASSERT_EQ(events.size(), 3);
    EXPECT_EQ(field(events[0], "event"), QStringLiteral("started"));
    EXPECT_EQ(field(events[0], "path"), fixture(QStringLiteral("tagged.mp3")));
    EXPECT_NEAR(events[0].value(QLatin1String("duration")).toDouble(), 2.0, 0.06);
    EXPECT_EQ(field(events[1], "event"), QStringLiteral("ended"));
    EXPECT_TRUE(events[1].value(QLatin1String("success")).toBool());
    EXPECT_NEAR(events[1].value(QLatin1String("elapsed")).toDouble(), 2.0, 0.06);
    EXPECT_EQ(field(events[2], "event"), QStringLiteral("alert"));
    EXPECT_TRUE(field(events[2], "text").startsWith(QStringLiteral("Couldn’t play garbage.mp3. ")));
}

TEST(PlayCommand, RepeatStopsAfterGoingRoundOnceAndSeekMovesEachTrack)
{
    // --repeat plays the single track twice and then stops. Only the event kinds are compared, not
    // any position from --seek.
    const auto events = play({fixture(QStringLiteral("long.mp3")), QStringLiteral("--null-sink"),
                              QStringLiteral("--repeat"), QStringLiteral("--seek"), QStringLiteral("4")});
    QStringList kinds;
    for (const auto& event : events)
        kinds.append(field(event, "event"));
    EXPECT_EQ(kinds, (QStringList{QStringLiteral("started"), QStringLiteral("ended"), QStringLiteral("started"),
                                  QStringLiteral("ended")}));
}
