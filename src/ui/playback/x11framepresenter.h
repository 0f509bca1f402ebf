#pragma once

#include <QtGlobal>

#include <memory>
#include <optional>

class QImage;
class QWidget;
struct xcb_connection_t;

namespace lyrio {

// Shows whole frames in a native X window, each with one PutImage request,
// beside the window's backing store. A frame painted through the backing
// store costs a repaint pass over the window and a round trip to the server
// (the backing store waits until the server has read its shared image)
// before the next paint; for a small view that animates, those cost
// several times the painting. A server on this machine reads the frames
// from memory shared with it, in turn from two places, so that a frame is
// written where the server finished reading one frame earlier, without
// waiting for word of it; a server elsewhere gets the pixels through the
// connection. Main thread only.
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
    // Memory the server reads two frames from, one after the other.
    struct SharedFrames {
        quint32 segment;
        uchar* memory;
        qsizetype frameBytes;
    };

    X11FramePresenter(xcb_connection_t* connection, quint32 window, quint32 context, quint8 depth);
    [[nodiscard]] static xcb_connection_t* displayConnection();
    [[nodiscard]] static bool serverSharesMemory(xcb_connection_t* connection);
    [[nodiscard]] std::optional<SharedFrames> shareFrames(qsizetype frameBytes) const;
    void releaseSharedFrames();

    xcb_connection_t* m_connection;
    quint32 m_window;
    quint32 m_context;
    quint8 m_depth;
    bool m_canShare;
    std::optional<SharedFrames> m_shared;
    int m_nextFrame = 0;
};

} // namespace lyrio
