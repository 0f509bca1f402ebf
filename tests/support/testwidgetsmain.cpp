#include "testenvironment.h"

#include <QApplication>
#include <QStyleFactory>

#include <gtest/gtest.h>

// The main of widget tests: a QApplication on the offscreen platform, the
// window's style, and no session bus, so nothing outside the test answers.
int main(int argc, char* argv[])
{
    lyrio::test::isolateHome();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    int result = 0;
    {
        QApplication app(argc, argv);
        QApplication::setOrganizationName(QStringLiteral("Lyrio"));
        QApplication::setApplicationName(QStringLiteral("Lyrio"));
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    lyrio::test::removeHome();
    return result;
}
