// Qt's split fills run in place on the thread that paints; every other job still goes to the pool.
#include "ui/PaintJobs.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QThreadPool>

#include <future>
#include <thread>

#include <gtest/gtest.h>

namespace {
// Large enough that Qt splits its blends: a gradient disc and a stroked outline, antialiased.
QImage paintLarge()
{
    QImage image(480, 360, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 480, 360);
    g.setColorAt(0, QColor(30, 120, 220, 200));
    g.setColorAt(1, QColor(240, 90, 40, 255));
    QPainterPath disc;
    disc.addEllipse(QRectF(10.5, 8.25, 450, 330));
    p.fillPath(disc, g);
    p.setPen(QPen(QColor(0, 0, 0, 90), 3));
    p.drawRoundedRect(QRectF(40.5, 30.5, 380, 290), 24, 24);
    return image;
}
}  // namespace

TEST(PaintJobs, QtsSplitFillsRunInPlaceWithTheSamePixelsAndOtherJobsGoToThePool)
{
    const int before = PaintJobs::inlined();
    const QImage here = paintLarge();
    EXPECT_GT(PaintJobs::inlined(), before);

    // The same drawing on a pool thread, where Qt never splits: the pixels are the same.
    std::promise<QImage> there;
    std::promise<std::thread::id> where;
    QThreadPool::globalInstance()->start([&there, &where] {
        where.set_value(std::this_thread::get_id());
        there.set_value(paintLarge());
    });
    EXPECT_NE(where.get_future().get(), std::this_thread::get_id());  // not run in place
    EXPECT_EQ(there.get_future().get(), here);
}
