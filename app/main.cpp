#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Lyrio"));
    QApplication::setApplicationName(QStringLiteral("Lyrio"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Lyrio"));
    window.resize(880, 710);
    window.show();
    return QApplication::exec();
}
