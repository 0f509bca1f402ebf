#include "ui/playback/x11framepresenter.h"

#include <QGuiApplication>
#include <QImage>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>

namespace lyrio {

namespace {

// Whether the server lays out pixels of `depth` as a 32-bit image in this
// process's memory does: 32 bits a pixel, rows on 32-bit boundaries, and
// the bytes in this processor's order.
bool takesImagesAsTheyAre(xcb_connection_t* connection, quint8 depth)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const auto order
        = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? XCB_IMAGE_ORDER_LSB_FIRST : XCB_IMAGE_ORDER_MSB_FIRST;
    if (setup->image_byte_order != order)
        return false;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats)) {
        if (formats.data->depth == depth)
            return formats.data->bits_per_pixel == 32 && formats.data->scanline_pad == 32;
    }
    return false;
}

} // namespace

xcb_connection_t* X11FramePresenter::displayConnection()
{
    // Other platforms may answer for X11 too (the offscreen one does,
    // without a connection).
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 && QGuiApplication::platformName() == QLatin1String("xcb") ? x11->connection() : nullptr;
}

bool X11FramePresenter::available() { return displayConnection() != nullptr; }

std::unique_ptr<X11FramePresenter> X11FramePresenter::create(QWidget& widget)
{
    xcb_connection_t* connection = displayConnection();
    if (!connection)
        return nullptr;
    const auto window = xcb_window_t(widget.winId());
    xcb_get_geometry_reply_t* geometry
        = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    if (!geometry)
        return nullptr;
    const quint8 depth = geometry->depth;
    std::free(geometry);
    if ((depth != 24 && depth != 32) || !takesImagesAsTheyAre(connection, depth))
        return nullptr;
    const xcb_gcontext_t context = xcb_generate_id(connection);
    xcb_create_gc(connection, context, window, 0, nullptr);
    return std::unique_ptr<X11FramePresenter>(new X11FramePresenter(connection, window, context, depth));
}

X11FramePresenter::X11FramePresenter(xcb_connection_t* connection, quint32 window, quint32 context, quint8 depth)
    : m_connection(connection)
    , m_window(window)
    , m_context(context)
    , m_depth(depth)
{
}

X11FramePresenter::~X11FramePresenter()
{
    xcb_free_gc(m_connection, m_context);
    xcb_flush(m_connection);
}

void X11FramePresenter::present(const QImage& frame)
{
    xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_window, m_context, quint16(frame.width()),
        quint16(frame.height()), 0, 0, 0, m_depth, quint32(frame.sizeInBytes()), frame.constBits());
    xcb_flush(m_connection);
}

} // namespace lyrio
