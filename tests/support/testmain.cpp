/*
 * Isolates the home before the application object exists, runs every test within the application's
 * scope, and removes the home only after that object is gone.
 */
#include "testenvironment.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char* argv[])
{
    lyrio::test::isolateHome();
    int result = 0;
    {
        QCoreApplication app(argc, argv);
        QCoreApplication::setOrganizationName(QStringLiteral("Lyrio"));
        QCoreApplication::setApplicationName(QStringLiteral("Lyrio"));
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    lyrio::test::removeHome();
    return result;
}
