/*
 * Starts the program: the allocator is set up before the toolkit, a running instance may take this
 * launch's files, and otherwise the application is built, tied to the desktop, started and given
 * the files.
 */
#include "lyrioapp.h"

#include "ui/shell/openedfiles.h"

#include <QApplication>
#include <QDir>
#include <QStyleFactory>

int main(int argc, char* argv[])
{
    // Must run before QApplication exists, so the toolkit's own start allocates on small pages
    // rather than huge ones.
    lyrio::LyrioApp::beforeToolkit();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Lyrio"));
    QApplication::setApplicationName(QStringLiteral("Lyrio"));
    QApplication::setApplicationVersion(QStringLiteral(LYRIO_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("org.lyrio.Lyrio"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    // One Lyrio per user: a running one takes this launch's files, and this
    // process ends before building anything.
    const QList<QUrl> files = lyrio::openedFileUrls(QApplication::arguments().mid(1), QDir::currentPath());
    lyrio::DesktopSession desktop;
    if (const auto code = desktop.handOver(files))
        return *code;

    lyrio::LyrioApp lyrio;
    lyrio.connectDesktop(desktop);
    lyrio.start();
    lyrio.open(files);
    return QApplication::exec();
}
