#include "desktop/applicationservice.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace lyrio;

TEST(LaunchFiles, ResolvesPathsAgainstTheLaunchFolderAndKeepsFileUrls)
{
    const QString cwd = QStringLiteral("/home/u/in here");
    struct Case {
        QString argument;
        QString path;
    };
    const Case cases[] = {
        {QStringLiteral("song.mp3"), QStringLiteral("/home/u/in here/song.mp3")},
        {QStringLiteral("../b c#1.mp3"), QStringLiteral("/home/u/b c#1.mp3")},
        {QStringLiteral("./Albums/"), QStringLiteral("/home/u/in here/Albums")},
        {QStringLiteral("/music/x.ogg"), QStringLiteral("/music/x.ogg")},
        {QStringLiteral("file:///music/b%20c%231.mp3"), QStringLiteral("/music/b c#1.mp3")},
        // A name that merely looks like a URL is a file name.
        {QStringLiteral("http:odd.mp3"), QStringLiteral("/home/u/in here/http:odd.mp3")},
    };
    for (const Case& c : cases) {
        const QList<QUrl> files = launchFiles({c.argument}, cwd);
        ASSERT_EQ(files.size(), 1) << c.argument.toStdString();
        EXPECT_TRUE(files.first().isLocalFile()) << c.argument.toStdString();
        EXPECT_EQ(files.first().toLocalFile(), c.path) << c.argument.toStdString();
    }
    EXPECT_TRUE(launchFiles({QString()}, cwd).isEmpty());
}

TEST(ApplicationService, OpenHandsOnTheFilesDecodedAndInOrder)
{
    ApplicationService service;
    QSignalSpy opened(&service, &ApplicationService::opened);
    service.open({QStringLiteral("file:///music/b%20c%231.mp3"), QStringLiteral("file:///music/Album")});
    ASSERT_EQ(opened.count(), 1);
    const auto files = opened.at(0).at(0).value<QList<QUrl>>();
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files.at(0).toLocalFile(), QStringLiteral("/music/b c#1.mp3"));
    EXPECT_EQ(files.at(1).toLocalFile(), QStringLiteral("/music/Album"));
}

TEST(ApplicationService, RefusesTheWholeCallWhenAnyUriIsNotAFileUrl)
{
    ApplicationService service;
    QSignalSpy opened(&service, &ApplicationService::opened);
    service.open({QStringLiteral("file:///music/a.mp3"), QStringLiteral("https://example.org/b.mp3")});
    service.open({QStringLiteral("not a url")});
    EXPECT_EQ(opened.count(), 0);
}

TEST(ClaimInstance, RunsOnItsOwnWithoutASessionBus)
{
    const QDBusConnection none = QDBusConnection::connectToBus(QStringLiteral("disabled:"), QStringLiteral("none"));
    ASSERT_FALSE(none.isConnected());
    ApplicationService service;
    const Launch launch = claimInstance(none, service, {QUrl::fromLocalFile(QStringLiteral("/music/a.mp3"))});
    EXPECT_EQ(launch.outcome, Launch::Outcome::standalone);
    QDBusConnection::disconnectFromBus(QStringLiteral("none"));
}
