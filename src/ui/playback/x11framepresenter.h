#pragma once

#include <QtGlobal>

#include <memory>

class QImage;
class QWidget;
struct xcb_connection_t;

namespace lyrio {

// Shows whole frames in a native X window, each with one PutImage request,
// beside the window's backing store. A frame painted through the backing
// store costs a repaint pass over the window and, since the backing store
// hands its image to the server through shared memory, a round trip to the
// server before the next paint; for a small view that animates, those cost
// several times the painting. A small frame's pixels travel through the
// connection instead. Main thread only.
class X11FramePresenter {
public:
    // For `widget`'s native window (the widget is made native); null unless
    // the application runs on X11 and the server takes the frames' pixels
    // as they are laid out in memory.
    [[nodiscard]] static std::unique_ptr<X11FramePresenter> create(QWidget& widget);
    // Whether the application runs on X11, where create() may succeed.
    [[nodiscard]] static bool available();
    ~X11FramePresenter();

    X11FramePresenter(const X11FramePresenter&) = delete;
    X11FramePresenter& operator=(const X11FramePresenter&) = delete;

    // Shows `frame` (32-bit pixels, as many as the window has) in the window.
    void present(const QImage& frame);

private:
    X11FramePresenter(xcb_connection_t* connection, quint32 window, quint32 context, quint8 depth);
    [[nodiscard]] static xcb_connection_t* displayConnection();

    xcb_connection_t* m_connection;
    quint32 m_window;
    quint32 m_context;
    quint8 m_depth;
};

} // namespace lyrio
