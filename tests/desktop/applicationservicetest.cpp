/*
 * Checks that ApplicationService turns the URI strings given to open into one opened signal of
 * local-file URLs. It also checks that claimInstance runs standalone when its bus connection is
 * not connected.
 */
#include "desktop/applicationservice.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace lyrio;

TEST(ApplicationService, OpenHandsOnTheFilesDecodedAndInOrder)
{
    ApplicationService service;
    QSignalSpy opened(&service, &ApplicationService::opened);
    // %20 and %23 must decode to a space and a '#', and the folder URL follows as the second
    // entry, in call order.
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
    // Each of the three calls holds at least one entry that is not an absolute file URL, so none
    // may emit, not even for a valid first entry.
    service.open({QStringLiteral("file:///music/a.mp3"), QStringLiteral("https://example.org/b.mp3")});
    service.open({QStringLiteral("not a url")});
    service.open({QStringLiteral("file:relative.mp3")});
    EXPECT_EQ(opened.count(), 0);
}

TEST(ClaimInstance, RunsOnItsOwnWithoutASessionBus)
{
    // The disabled: address yields a connection that never connects, as on a machine without a
    // session bus.
    const QDBusConnection none = QDBusConnection::connectToBus(QStringLiteral("disabled:"), QStringLiteral("none"));
    ASSERT_FALSE(none.isConnected());
    ApplicationService service;
    const Launch launch = claimInstance(none, service, {QUrl::fromLocalFile(QStringLiteral("/music/a.mp3"))});
    EXPECT_EQ(launch.outcome, Launch::Outcome::standalone);
    QDBusConnection::disconnectFromBus(QStringLiteral("none"));
}
