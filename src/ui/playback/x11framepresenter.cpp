#include "ui/playback/x11framepresenter.h"

#include <QGuiApplication>
#include <QImage>
#include <QWidget>

#include <sys/shm.h>
#include <sys/socket.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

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

bool X11FramePresenter::serverSharesMemory(xcb_connection_t* connection)
{
    // A segment's number means the same segment only on this machine, and a
    // connection through a local socket is one to this machine (one
    // forwarded from elsewhere arrives over the network).
    sockaddr_storage address {};
    socklen_t length = sizeof address;
    if (getsockname(xcb_get_file_descriptor(connection), reinterpret_cast<sockaddr*>(&address), &length) != 0
        || address.ss_family != AF_UNIX)
        return false;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shm_id);
    return extension && extension->present;
}

xcb_connection_t* X11FramePresenter::displayConnection()
{
    // Other platforms may answer for X11 too (the offscreen one does,
    // without a connection).
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 && QGuiApplication::platformName() == QLatin1String("xcb") ? x11->connection() : nullptr;
}

bool X11FramePresenter::available()
{
    return displayConnection() != nullptr;
}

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
    , m_canShare(serverSharesMemory(connection))
{
}

X11FramePresenter::~X11FramePresenter()
{
    releaseSharedFrames();
    xcb_free_gc(m_connection, m_context);
    xcb_flush(m_connection);
}

void X11FramePresenter::present(const QImage& frame)
{
    const qsizetype bytes = frame.sizeInBytes();
    if (m_canShare && (!m_shared || m_shared->frameBytes != bytes)) {
        releaseSharedFrames();
        m_shared = shareFrames(bytes);
        // A server that refused once refuses again.
        m_canShare = m_shared.has_value();
    }
    const auto width = quint16(frame.width());
    const auto height = quint16(frame.height());
    if (m_shared) {
        const qsizetype offset = m_nextFrame * bytes;
        std::memcpy(m_shared->memory + offset, frame.constBits(), size_t(bytes));
        xcb_shm_put_image(m_connection, m_window, m_context, width, height, 0, 0, width, height, 0, 0, m_depth,
            XCB_IMAGE_FORMAT_Z_PIXMAP, 0, m_shared->segment, quint32(offset));
        m_nextFrame = 1 - m_nextFrame;
    } else {
        xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_window, m_context, width, height, 0, 0, 0, m_depth,
            quint32(bytes), frame.constBits());
    }
    xcb_flush(m_connection);
}

std::optional<X11FramePresenter::SharedFrames> X11FramePresenter::shareFrames(qsizetype frameBytes) const
{
    const int id = shmget(IPC_PRIVATE, size_t(2 * frameBytes), IPC_CREAT | 0600);
    if (id < 0)
        return std::nullopt;
    void* memory = shmat(id, nullptr, 0);
    if (memory == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return std::nullopt;
    }
    const xcb_shm_seg_t segment = xcb_generate_id(m_connection);
    xcb_generic_error_t* error
        = xcb_request_check(m_connection, xcb_shm_attach_checked(m_connection, segment, quint32(id), 1));
    // Both sides hold it now: it goes once both let go, also when either
    // ends without a word.
    shmctl(id, IPC_RMID, nullptr);
    if (error) {
        std::free(error);
        shmdt(memory);
        return std::nullopt;
    }
    return SharedFrames { segment, static_cast<uchar*>(memory), frameBytes };
}

void X11FramePresenter::releaseSharedFrames()
{
    if (!m_shared)
        return;
    xcb_shm_detach(m_connection, m_shared->segment);
    shmdt(m_shared->memory);
    m_shared.reset();
}

} // namespace lyrio
