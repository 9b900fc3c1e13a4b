/*
 * Tests ServerPictures against a private Xvfb display through raw xcb. A black window is mapped,
 * patterned images are added under integer keys and shown at chosen points, and the window's
 * pixels are read back with GetImage and compared. The tests also cover replacing a key, clear(),
 * an empty image, and create() refusing a 16-bit screen, window 0, an unknown window and a null
 * connection.
 */
#include "support/TestDisplay.h"
#include "ui/ServerPictures.h"

#include <QImage>

#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

namespace {

// xcb replies are allocated by libxcb and must be released with free(), so the deleter is
// std::free.
template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

// A mapped window on the display's first screen, in the screen's own depth and visual.
xcb_window_t mappedWindow(xcb_connection_t* c, int width, int height)
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t w = xcb_generate_id(c);
    const quint32 background = screen->black_pixel;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, quint16(width), quint16(height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, &background);
    xcb_map_window(c, w);
    // The blocking GetInputFocus round trip returns only after the server has handled the create
    // and map requests before it.
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return w;
}

// What the window shows in `area`, as 0xffRRGGBB.
QImage shown(xcb_connection_t* c, xcb_window_t w, const QRect& area)
{
    // Plane mask ~0u reads every plane; on an error the reply is null and an empty image comes
    // back.
    Owned<xcb_get_image_reply_t> reply(
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, qint16(area.x()), qint16(area.y()),
                                          quint16(area.width()), quint16(area.height()), ~0u),
                            nullptr),
        &std::free);
    if (!reply) return {};
    // The image only wraps the reply's buffer, so copy() must detach it before the reply is freed
    // on return.
    QImage image(xcb_get_image_data(reply.get()), area.width(), area.height(), area.width() * 4, QImage::Format_RGB32);
    return image.copy().convertToFormat(QImage::Format_RGB32);
}

// A picture no two pixels of which are alike, so a shift or a swapped channel shows.
QImage pattern(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb((x * 23 + seed) % 256, (y * 19 + seed * 3) % 256, (x * y + seed) % 256));
    return image;
}

}  // namespace

TEST(ServerPictures, ShowsEachPictureWhereAskedAsItWasSent)
{
    TestDisplay display;
    xcb_connection_t* c = display.connection();
    if (!c) GTEST_SKIP() << "no Xvfb to start a display with";
    const xcb_window_t w = mappedWindow(c, 120, 80);
    const std::unique_ptr<ServerPictures> pictures = ServerPictures::create(c, w);
    ASSERT_TRUE(pictures);
    const QImage a = pattern(10, 10, 1), b = pattern(13, 7, 2);
    // Showing a key before it was added must fail.
    EXPECT_FALSE(pictures->show(1, QPoint(5, 5))) << "nothing sent yet";
    ASSERT_TRUE(pictures->add(1, a));
    ASSERT_TRUE(pictures->add(2, b));
    EXPECT_TRUE(pictures->contains(1) && pictures->contains(2) && !pictures->contains(3));
    ASSERT_TRUE(pictures->show(1, QPoint(5, 5)));
    ASSERT_TRUE(pictures->show(2, QPoint(60, 40)));
    // The window has no alpha, so both sides compare as opaque RGB32.
    const QImage opaqueA = a.convertToFormat(QImage::Format_RGB32), opaqueB = b.convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown(c, w, QRect(5, 5, 10, 10)), opaqueA);
    EXPECT_EQ(shown(c, w, QRect(60, 40, 13, 7)), opaqueB);
    // Around the copies the window is untouched.
    EXPECT_EQ(shown(c, w, QRect(4, 4, 1, 1)).pixel(0, 0), qRgb(0, 0, 0));
    // (4,4) and (15,15) sit just outside a's 10x10 copy at (5,5) and must keep the black
    // background.
    EXPECT_EQ(shown(c, w, QRect(15, 15, 1, 1)).pixel(0, 0), qRgb(0, 0, 0));

    // A key sent again is the new picture; the server keeps none once cleared.
    const QImage a2 = pattern(10, 10, 77);
    ASSERT_TRUE(pictures->add(1, a2));
    ASSERT_TRUE(pictures->show(1, QPoint(5, 5)));
    EXPECT_EQ(shown(c, w, QRect(5, 5, 10, 10)), a2.convertToFormat(QImage::Format_RGB32));
    pictures->clear();
    EXPECT_FALSE(pictures->contains(1));
    EXPECT_FALSE(pictures->show(1, QPoint(5, 5)));
    // An empty image is refused.
    EXPECT_FALSE(pictures->add(4, QImage()));
}

TEST(ServerPictures, NoneForWindowsTheyCannotBeSentTo)
{
    // A 16-bit-deep screen.
    TestDisplay sixteenBit(QStringLiteral("320x240x16"));
    if (!sixteenBit.connection()) GTEST_SKIP() << "no Xvfb to start a display with";
    // 16-bit pixels are not the pictures' form.
    EXPECT_EQ(ServerPictures::create(sixteenBit.connection(), mappedWindow(sixteenBit.connection(), 40, 40)), nullptr);
    TestDisplay display;
    ASSERT_TRUE(display.connection());
    EXPECT_EQ(ServerPictures::create(display.connection(), 0), nullptr);
    // An id no window was created under.
    EXPECT_EQ(ServerPictures::create(display.connection(), 0x7fffff0), nullptr) << "no such window";
    EXPECT_EQ(ServerPictures::create(nullptr, 1), nullptr);
}
