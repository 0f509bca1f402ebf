#include "lyrioapp.h"

#include "ui/openedfiles.h"

#include <QApplication>
#include <QDir>
#include <QStyleFactory>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Lyrio"));
    QApplication::setApplicationName(QStringLiteral("Lyrio"));
    QApplication::setApplicationVersion(QStringLiteral(LYRIO_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("org.lyrio.Lyrio"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    lyrio::LyrioApp lyrio;
    lyrio.start();
    lyrio.open(lyrio::openedFileUrls(QApplication::arguments().mid(1), QDir::currentPath()));
    return QApplication::exec();
}
