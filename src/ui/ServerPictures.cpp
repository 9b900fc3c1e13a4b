/*
 * Keeps small pictures as pixmaps on the X server for one window and copies them into that window
 * there. `create` first checks that the server takes the window's pixels as 4-byte,
 * least-significant-byte-first 0x00RRGGBB, so a QImage buffer can be sent unchanged. `add` uploads
 * an image in one request, `show` copies it into the window and flushes, and `clear` and the
 * destructor free the pixmaps. Without XCB, every method gives nothing or false.
 */
#include "ui/ServerPictures.h"

#include <QGuiApplication>
#include <QWidget>

#if QRL_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>

namespace {
// xcb replies are allocated with malloc, so this holder frees them with std::free on every return
// path.
template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

// Whether `visual` keeps a pixel as 0x00RRGGBB, as a QImage of 32-bit RGB does.
bool isPlainTrueColour(const xcb_setup_t* setup, xcb_visualid_t visual, quint8 depth)
{
    // The first visual with this id at this depth decides the answer.
    for (xcb_screen_iterator_t screen = xcb_setup_roots_iterator(setup); screen.rem; xcb_screen_next(&screen)) {
        for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(screen.data); d.rem; xcb_depth_next(&d)) {
            if (d.data->depth != depth) continue;
            for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
                if (v.data->visual_id != visual) continue;
                return v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xff0000u &&
                       v.data->green_mask == 0x00ff00u && v.data->blue_mask == 0x0000ffu;
            }
        }
    }
    // A visual not listed at the window's depth makes `create` refuse.
    return false;
}

// RGB32 rows are 32-bit aligned, so a scanline pad of 32 lets QImage bytes go out as they are.
bool sendsThirtyTwoBitPixels(const xcb_setup_t* setup, quint8 depth)
{
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
    // Only the first pixmap format listed for the depth is considered.
    for (xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == depth) return f.data->bits_per_pixel == 32 && f.data->scanline_pad == 32;
    return false;
}
}  // namespace

std::unique_ptr<ServerPictures> ServerPictures::create(xcb_connection_t* connection, quint32 window)
{
    if (!connection || !window || xcb_connection_has_error(connection)) return nullptr;
    // Both requests go out before either reply is awaited, so the two queries share one round
    // trip.
    const auto geometryCookie = xcb_get_geometry(connection, window);
    const auto attributesCookie = xcb_get_window_attributes(connection, window);
    Owned<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(connection, geometryCookie, nullptr), &std::free);
    Owned<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, attributesCookie, nullptr), &std::free);
    if (!geometry || !attributes) return nullptr;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    if (!sendsThirtyTwoBitPixels(setup, geometry->depth) || !isPlainTrueColour(setup, attributes->visual, geometry->depth))
        return nullptr;
    // Pixmaps take the window's depth, which the copy from pixmap to window requires.
    return std::unique_ptr<ServerPictures>(new ServerPictures(connection, window, geometry->depth));
}

std::unique_ptr<ServerPictures> ServerPictures::forWindow(const QWidget* window)
{
    // qGuiApp is null without an application, and the X11 interface is null on other platforms.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // internalWinId is zero until the widget has its own native window.
    if (!x11 || !window || !window->internalWinId()) return nullptr;
    return create(x11->connection(), quint32(window->internalWinId()));
}

ServerPictures::ServerPictures(xcb_connection_t* connection, quint32 window, quint8 depth)
    : connection_(connection), window_(window), depth_(depth)
{
    // Copies into the window report nothing back: an exposure event per frame would wake
    // the application as often as the frames themselves.
    gc_ = xcb_generate_id(connection_);
    const quint32 noExposures = 0;
    xcb_create_gc(connection_, gc_, window_, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
}

ServerPictures::~ServerPictures()
{
    // The server frees everything of a connection that closes; a connection that is already
    // gone with the application takes no more requests.
    if (!qGuiApp || xcb_connection_has_error(connection_)) return;
    clear();
    xcb_free_gc(connection_, gc_);
    xcb_flush(connection_);
}

bool ServerPictures::add(int key, const QImage& image)
{
    if (image.isNull()) return false;
    // RGB32 keeps each pixel in 4 bytes, matching the 32 bits per pixel that `create` checked.
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    const quint64 bytes = quint64(pixels.sizeInBytes());
    // One request: the pictures this is for are a few hundred bytes.
    if (bytes + 24 > quint64(xcb_get_maximum_request_length(connection_)) * 4) return false;
    // The old pixmap is freed first, so a replaced key leaves nothing behind on the server.
    if (const auto it = pixmaps_.constFind(key); it != pixmaps_.cend()) {
        xcb_free_pixmap(connection_, it->pixmap);
        pixmaps_.erase(it);
    }
    const xcb_pixmap_t pixmap = xcb_generate_id(connection_);
    xcb_create_pixmap(connection_, depth_, pixmap, window_, quint16(pixels.width()), quint16(pixels.height()));
    xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc_, quint16(pixels.width()), quint16(pixels.height()), 0, 0,
                  0, depth_, quint32(bytes), pixels.constBits());
    // The size is stored so that `show` copies the whole picture.
    pixmaps_.insert(key, Picture{pixmap, pixels.size()});
    return true;
}

bool ServerPictures::show(int key, QPoint at)
{
    const auto it = pixmaps_.constFind(key);
    // False on a broken connection lets the caller fall back to repainting.
    if (it == pixmaps_.cend() || xcb_connection_has_error(connection_)) return false;
    xcb_copy_area(connection_, it->pixmap, window_, gc_, 0, 0, qint16(at.x()), qint16(at.y()), quint16(it->size.width()),
                  quint16(it->size.height()));
    // Flushed now so the frame does not wait for Qt's next flush of the connection.
    xcb_flush(connection_);
    return true;
}

void ServerPictures::clear()
{
    // These requests are only queued, and the destructor flushes them.
    for (const Picture& p : std::as_const(pixmaps_)) xcb_free_pixmap(connection_, p.pixmap);
    pixmaps_.clear();
}

#else
// Without XCB, no instance is ever made, so the remaining members only have to compile.
std::unique_ptr<ServerPictures> ServerPictures::create(xcb_connection_t*, quint32) { return nullptr; }
std::unique_ptr<ServerPictures> ServerPictures::forWindow(const QWidget*) { return nullptr; }
ServerPictures::ServerPictures(xcb_connection_t* connection, quint32 window, quint8 depth)
    : connection_(connection), window_(window), depth_(depth)
{
}
ServerPictures::~ServerPictures() = default;
bool ServerPictures::add(int, const QImage&) { return false; }
bool ServerPictures::show(int, QPoint) { return false; }
void ServerPictures::clear() {}
#endif
