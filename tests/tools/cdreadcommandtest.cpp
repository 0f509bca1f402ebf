/*
 * Runs the dev tool's cd-read command on a cue-sheet fixture with an offset of 30, and checks the
 * JSON it prints. The checks cover the table of contents with pregaps, the disc identifiers, the
 * per-track test and copy CRCs, and the AccurateRip state when no database answers. A second test
 * passes a cue path that does not exist and expects a non-zero exit and an "error" field.
 */
#include "devtool.h"
#include "testenvironment.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace lyrio {
namespace {

TEST(CdReadCommand, PrintsTheDiscAsReadAndChecked)
{
    // Nothing listens on port 9 of this machine: the database is unavailable.
    const test::DevToolResult result = test::runDevTool(
        { QStringLiteral("cd-read"), test::fixture(QStringLiteral("offset+30.cue")), QStringLiteral("--offset"),
            QStringLiteral("30"), QStringLiteral("--accuraterip"), QStringLiteral("http://127.0.0.1:9") });
    ASSERT_EQ(result.exitCode, 0);
    const QJsonObject& disc = result.json;
    const QJsonObject toc = disc.value(QStringLiteral("toc")).toObject();
    EXPECT_EQ(toc.value(QStringLiteral("leadout")).toInt(), 900);
    const QJsonArray tocTracks = toc.value(QStringLiteral("tracks")).toArray();
    ASSERT_EQ(tocTracks.size(), 3);
    EXPECT_EQ(tocTracks[1].toObject().value(QStringLiteral("pregap")).toInt(), 375);
    // The last track has no pregap, so the field is JSON null rather than a number.
    EXPECT_TRUE(tocTracks[2].toObject().value(QStringLiteral("pregap")).isNull());
    const QJsonObject ids = disc.value(QStringLiteral("ids")).toObject();
    EXPECT_EQ(ids.value(QStringLiteral("accurateRip")).toString(), QStringLiteral("003-00000834-000019c8-0d000b03"));
    EXPECT_EQ(ids.value(QStringLiteral("cddb")).toString(), QStringLiteral("0d000b03"));
    const QJsonObject second = disc.value(QStringLiteral("tracks")).toArray().at(1).toObject();
    EXPECT_EQ(second.value(QStringLiteral("crc32Test")).toString(), QStringLiteral("386c0522"));
    // The test and copy CRCs of the second track match.
    EXPECT_EQ(second.value(QStringLiteral("crc32Copy")).toString(), QStringLiteral("386c0522"));
    const QJsonObject accurateRip = second.value(QStringLiteral("accurateRip")).toObject();
    EXPECT_EQ(accurateRip.value(QStringLiteral("v1")).toString(), QStringLiteral("64113e7d"));
    // With no server answering, the result is "unavailable" and confidence is null, while the v1
    // checksum is still reported.
    EXPECT_EQ(accurateRip.value(QStringLiteral("result")).toString(), QStringLiteral("unavailable"));
    EXPECT_TRUE(accurateRip.value(QStringLiteral("confidence")).isNull());
}

TEST(CdReadCommand, ASourceThatIsNoDiscIsAnError)
{
    // Nothing ever creates this file in the temporary home.
    const test::DevToolResult result
        = test::runDevTool({ QStringLiteral("cd-read"), test::home() + QStringLiteral("/nothing.cue") });
    EXPECT_NE(result.exitCode, 0);
    EXPECT_TRUE(result.json.contains(QStringLiteral("error")));
}

} // namespace
} // namespace lyrio
