// The live badge's dot on a real X window: its fade is copied on the server, not repainted,
// and what the window shows after each step is what a repaint would have drawn. Where a copy
// could not show the same (covered, clipped, under an effect), the dot is repainted by Qt.
#include "monitor/LivePulse.h"
#include "support/ManualSharedClock.h"
#include "support/OnScreen.h"
#include "ui/FrameClock.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <QExposeEvent>

#include <functional>

#include <gtest/gtest.h>

namespace {

// The shared clock by hand for one test, motion on, the appearance the desktop's afterwards.
struct HandClock : ManualSharedClock {
    ~HandClock() { Theme::setForcedAppearance(std::nullopt); }
    // Runs each tick up to `end`, handing every step's state to `check`.
    template <typename Check>
    void runUntil(qint64 end, Check check)
    {
        while (const std::optional<qint64> next = clock.nextTick()) {
            if (*next > end) break;
            clock.setManualTime(*next);
            clock.tick();
            check();
        }
        clock.setManualTime(end);
    }
};

// Counts the paints a widget gets.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

QWidget* dotOf(LivePulse* pulse)
{
    const QList<QWidget*> children = pulse->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    return children.size() == 1 ? children.constFirst() : nullptr;
}

bool onX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// A window holding the badge, shown and painted.
struct BadgeWindow {
    explicit BadgeWindow(Qt::LayoutDirection direction = Qt::LeftToRight)
    {
        window.setLayoutDirection(direction);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(30, 30, 30, 30);
        pulse = new LivePulse;
        layout->addWidget(pulse, 0, Qt::AlignCenter);
        window.resize(240, 120);
        window.show();
        exposed = QTest::qWaitForWindowExposed(&window);
        QApplication::processEvents();
    }
    bool exposed = false;
    QWidget window;
    LivePulse* pulse = nullptr;
};

}  // namespace

TEST(LivePulseOnScreen, EachStepIsCopiedOnTheServerAndShowsWhatARepaintWould)
{
    if (!onX11()) GTEST_SKIP() << "no X display";
    for (const auto appearance : {Theme::Appearance::Light, Theme::Appearance::Dark}) {
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            HandClock clock;
            Theme::setForcedAppearance(appearance);
            BadgeWindow w(direction);
            ASSERT_TRUE(w.exposed);
            QWidget* dot = dotOf(w.pulse);
            ASSERT_NE(dot, nullptr);
            ASSERT_TRUE(w.pulse->isPulsing());
            PaintCounter counter(dot);
            QImage previous = OnScreen::shown(dot);
            int steps = 0, changes = 0;
            double opacity = w.pulse->dotOpacity();
            // A whole fade down and up again.
            clock.runUntil(1900, [&] {
                if (w.pulse->dotOpacity() == opacity) return;
                opacity = w.pulse->dotOpacity();
                ++steps;
                EXPECT_TRUE(w.pulse->lastStepOnServer()) << steps;
                const QImage now = OnScreen::shown(dot);
                const QImage painted = dot->grab().toImage().convertToFormat(QImage::Format_ARGB32);
                EXPECT_EQ(OnScreen::differingPixels(now, painted, 0), 0) << "step " << steps << " at opacity " << opacity;
                if (OnScreen::differingPixels(now, previous, 0) > 0) ++changes;
                previous = now;
            });
            EXPECT_GE(steps, 10);
            EXPECT_EQ(changes, steps) << "every step shows on screen";
            // grab() paints the dot once for each step; the window itself never repainted it.
            EXPECT_EQ(counter.paints, steps);
            EXPECT_DOUBLE_EQ(LivePulse::opacityAt(1800), 1.0);
        }
    }
}

// An exposure is answered from the window's backing store, where the dot is as Qt painted it
// last; the step shown now comes back over it.
TEST(LivePulseOnScreen, AnExposedWindowShowsTheStepOfNow)
{
    if (!onX11()) GTEST_SKIP() << "no X display";
    HandClock clock;
    BadgeWindow w;
    ASSERT_TRUE(w.exposed);
    QWidget* dot = dotOf(w.pulse);
    ASSERT_NE(dot, nullptr);
    clock.runUntil(500, [] {});
    ASSERT_TRUE(w.pulse->lastStepOnServer());
    ASSERT_LT(w.pulse->dotOpacity(), 0.8);
    QExposeEvent expose(QRegion(QRect(QPoint(), w.window.size())));
    QCoreApplication::sendEvent(w.window.windowHandle(), &expose);
    const QImage painted = dot->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(OnScreen::differingPixels(OnScreen::shown(dot), painted, 0), 0);
}

TEST(LivePulseOnScreen, ACoveredClippedOrEffectedDotIsRepaintedInstead)
{
    if (!onX11()) GTEST_SKIP() << "no X display";
    // Each case: the dot is not simply on screen, so a copy would draw over what lies on it or
    // draw what an effect would change.
    struct Case {
        const char* what;
        std::function<void(BadgeWindow&)> arrange;
    };
    const Case cases[] = {
        {"covered by a sibling",
         [](BadgeWindow& w) {
             auto* cover = new QWidget(&w.window);
             cover->setGeometry(w.pulse->geometry());
             cover->setAutoFillBackground(true);
             cover->show();
             cover->raise();
         }},
        {"under an effect",
         [](BadgeWindow& w) {
             auto* effect = new QGraphicsOpacityEffect;
             effect->setOpacity(0.5);
             w.window.setGraphicsEffect(effect);
         }},
    };
    for (const Case& c : cases) {
        HandClock clock;
        BadgeWindow w;
        ASSERT_TRUE(w.exposed);
        c.arrange(w);
        QApplication::processEvents();
        QWidget* dot = dotOf(w.pulse);
        ASSERT_NE(dot, nullptr);
        const QImage before = OnScreen::shown(&w.window);
        int steps = 0;
        double opacity = w.pulse->dotOpacity();
        clock.runUntil(600, [&] {
            if (w.pulse->dotOpacity() == opacity) return;
            opacity = w.pulse->dotOpacity();
            ++steps;
            EXPECT_FALSE(w.pulse->lastStepOnServer()) << c.what;
        });
        EXPECT_GE(steps, 2) << c.what;
        if (std::string(c.what) == "covered by a sibling")
            EXPECT_EQ(OnScreen::differingPixels(OnScreen::shown(&w.window), before, 0), 0) << "nothing drawn over the cover";
    }

    // Half scrolled out of a scroll area's view.
    HandClock clock;
    QScrollArea area;
    auto* inner = new QWidget;
    auto* layout = new QVBoxLayout(inner);
    layout->setContentsMargins(20, 20, 20, 400);
    auto* pulse = new LivePulse;
    layout->addWidget(pulse, 0, Qt::AlignLeft | Qt::AlignTop);
    area.setWidget(inner);
    area.resize(200, 120);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    QApplication::processEvents();
    QWidget* dot = dotOf(pulse);
    ASSERT_NE(dot, nullptr);
    area.verticalScrollBar()->setValue(dot->mapTo(inner, QPoint()).y() + dot->height() / 2);
    QApplication::processEvents();
    int steps = 0;
    double opacity = pulse->dotOpacity();
    clock.runUntil(600, [&] {
        if (pulse->dotOpacity() == opacity) return;
        opacity = pulse->dotOpacity();
        ++steps;
        EXPECT_FALSE(pulse->lastStepOnServer()) << "clipped";
    });
    EXPECT_GE(steps, 2);
}
