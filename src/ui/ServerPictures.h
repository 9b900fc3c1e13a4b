#pragma once

#include <QHash>
#include <QImage>
#include <QPoint>

#include <memory>

class QWidget;
struct xcb_connection_t;

// Small pictures kept on the X server and copied into a window there. A frame of a small,
// endless animation (the live badge's dot) then costs one request written to the display,
// rather than a paint, a flush of the window's backing store and the round trip Qt makes
// before its next paint, which together are most of what such a frame costs.
//
// The window's backing store keeps what Qt painted last: a caller paints the same picture
// whenever Qt repaints that place, and copies only where nothing of ours lies over it. Off
// X11 there are no server pictures (`forWindow` gives nothing) and the caller repaints.
class ServerPictures {
public:
    // Pictures for `window` on `connection`, or nothing where the window's pixels are not
    // 32-bit, least significant byte first, red-green-blue in the usual places (the only form
    // the pictures are sent in). Asks the server about the window once.
    static std::unique_ptr<ServerPictures> create(xcb_connection_t* connection, quint32 window);
    // Pictures for the X window of `window` (a widget with a native window of its own), on
    // Qt's own connection; nothing off X11 or before the window exists.
    static std::unique_ptr<ServerPictures> forWindow(const QWidget* window);
    ~ServerPictures();
    ServerPictures(const ServerPictures&) = delete;
    ServerPictures& operator=(const ServerPictures&) = delete;

    quint32 window() const { return window_; }
    bool contains(int key) const { return pixmaps_.contains(key); }
    // Sends `image` (device pixels; its alpha is dropped) as picture `key`, in place of any
    // picture of that key.
    bool add(int key, const QImage& image);
    // Copies picture `key` to `at` (device pixels) in the window, and flushes the request.
    bool show(int key, QPoint at);
    // Frees every picture on the server.
    void clear();

private:
    ServerPictures(xcb_connection_t* connection, quint32 window, quint8 depth);
    struct Picture {
        quint32 pixmap;
        QSize size;
    };
    xcb_connection_t* connection_;
    quint32 window_;
    quint8 depth_;
    quint32 gc_ = 0;
    QHash<int, Picture> pixmaps_;
};
