// The thumbnail under a real X server (ctest runs it through xvfb-run): its
// frames go straight into its own native window, and clicks still reach the
// button it sits on. Skipped where there is no X server.
#include "library/player.h"
#include "eventcounter.h"
#include "platform/memorysettingsstore.h"
#include "testenvironment.h"
#include "ui/playback/audiovisualizer.h"
#include "ui/playback/visualizerthumbnail.h"
#include "waitfor.h"

#include <QApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QTest>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

using namespace lyrio;

namespace {

bool onX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// What the X server shows in `window`, as 32-bit pixels.
QImage windowContents(WId window, QSize size)
{
    xcb_connection_t* connection = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    xcb_get_image_reply_t* reply = xcb_get_image_reply(connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, xcb_window_t(window), 0, 0, quint16(size.width()),
            quint16(size.height()), ~0U),
        nullptr);
    if (!reply)
        return {};
    const QImage image(xcb_get_image_data(reply), size.width(), size.height(), QImage::Format_RGB32);
    QImage copy = image.copy();
    std::free(reply);
    return copy;
}

class X11Thumbnail : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!onX11())
            GTEST_SKIP() << "no X server (ctest runs this through xvfb-run)";
        player.setPlaying(true);
        thumbnail = std::make_unique<VisualizerThumbnail>(player);
        thumbnail->move(40, 40);
        thumbnail->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(thumbnail.get()));
    }

    MemorySettingsStore settings;
    Player player { QUrl::fromLocalFile(test::home() + QStringLiteral("/managed")), settings };
    std::unique_ptr<VisualizerThumbnail> thumbnail;
};

// A tick shows its frame in the visualiser's own window without a paint
// event: the picture the view paints, rounded corners included.
TEST_F(X11Thumbnail, FramesReachTheirWindowWithoutARepaint)
{
    AudioVisualizer& view = *thumbnail->visualizer();
    ASSERT_TRUE(view.internalWinId());
    int paints = 0;
    test::EventCounter counter(QEvent::Paint, paints);
    view.installEventFilter(&counter);
    view.tick(view.lastTick() + 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(paints, 0);
    const QImage shown = windowContents(view.winId(), view.size() * view.devicePixelRatio());
    const QImage painted = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(shown.isNull());
    EXPECT_TRUE(shown == painted);
}

// The visualiser's window lets clicks through to the button beneath.
TEST_F(X11Thumbnail, AClickOpensWhatTheButtonOpens)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "xdotool is missing";
    QSignalSpy clicked(thumbnail.get(), &QAbstractButton::clicked);
    const QPoint centre = thumbnail->mapToGlobal(thumbnail->rect().center());
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"),
                  { QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y()),
                      QStringLiteral("click"), QStringLiteral("1") }),
        0);
    EXPECT_TRUE(test::waitFor([&] { return clicked.count() == 1; }));
}

} // namespace

int main(int argc, char* argv[])
{
    test::isolateHome();
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsSet("DISPLAY") ? "xcb" : "offscreen");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    int result = 0;
    {
        QApplication app(argc, argv);
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    test::removeHome();
    return result;
}
