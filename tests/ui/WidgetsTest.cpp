/*
 * Tests the app's widgets through their public behaviour: status icons and capability rows, the
 * score ring and ring gauge, tiles, pills, headers, empty states, cards and the adaptive grid. The
 * MotionOff and MotionOn fixtures force reduced motion off or on for one test. MotionOn also holds
 * a FakeAnimationClock that tests advance by hand, so every timing check depends on advance()
 * calls rather than on real time. Both fixtures clear the motion and appearance overrides in
 * TearDown, so a forced theme never leaks into a later test. Helpers turn angles into ring pixels
 * (onRing), compare images channel by channel (largestDifference), host a ring on an opaque window
 * (RingOnWindow) and count paint events (PaintCounter).
 */
#include "support/AnimationClock.h"
#include "support/Input.h"
#include "support/PixelProbe.h"
#include "support/Render.h"
#include "ui/AdaptiveGridLayout.h"
#include "ui/CapabilityRowView.h"
#include "ui/Card.h"
#include "ui/ScoreRing.h"
#include "ui/StatusIcon.h"
#include "ui/Tiles.h"
#include "ui/UiLanguage.h"
#include "ui/UntrustedText.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

#include <gtest/gtest.h>

using Theme::Appearance;

namespace {
class RecordingClipboard : public Clipboard {
public:
    // Entries are "clear" or "text:" followed by the text, in the order the calls arrived; the
    // list is never emptied, so one instance serves one row.
    QStringList log;
    void clear() override { log << "clear"; }
    void setText(const QString& text) override { log << "text:" + text; }
};

// Reduced motion makes animations jump straight to their end values, so these tests need no clock.
class MotionOff : public ::testing::Test {
protected:
    void SetUp() override { Theme::setReduceMotion(true); }
    void TearDown() override
    {
        // Both overrides are reset because several tests force an appearance, and a leftover
        // override would change the colours every later test sees.
        Theme::setReduceMotion(std::nullopt);
        Theme::setForcedAppearance(std::nullopt);
    }
};

// Motion is forced on so animations really run; their progress is driven only by clock.advance(ms)
// in each test.
class MotionOn : public ::testing::Test {
protected:
    void SetUp() override { Theme::setReduceMotion(false); }
    void TearDown() override
    {
        Theme::setReduceMotion(std::nullopt);
        Theme::setForcedAppearance(std::nullopt);
    }
    // The timing expectations (200 ms for a hover fade, 1000 ms for a ring sweep, 400 ms for a
    // roll) are measured against this clock.
    FakeAnimationClock clock;
};

// The point on a ring's centre line at `degrees` clockwise from twelve o'clock.
QPoint onRing(QPointF centre, qreal radius, qreal degrees)
{
    // Uses sine for x and minus cosine for y because screen y grows downward, so 0° lands at the
    // top and 90° at the right. With centre (50, 50), radius 45 and 90°, the point is (95, 50).
    const qreal a = degrees * M_PI / 180;
    return QPointF(centre.x() + radius * std::sin(a), centre.y() - radius * std::cos(a)).toPoint();
}

// Both stops have the same colour and the start angle is 0, so every point of the arc is that
// colour and pixel probes can test for a single colour.
AngularGradient solid(const QColor& c) { return AngularGradient{{{0, c}, {1, c}}, 0}; }
}  // namespace

// ---- Status icon and row ------------------------------------------------------------------

TEST(StatusIcon, EachStatusHasItsSymbolColourAndSpokenName)
{
    // One row per status whose symbol is drawn at full scale; info is checked separately below
    // because its colour comes from a foreground level, not a named colour.
    const struct {
        CapabilityStatus status;
        const char* symbol;
        Theme::Color color;
        const char* name;
        qreal scale;
    } cases[] = {
        {CapabilityStatus::supported, "checkmark.circle.fill", Theme::Color::statusSupported, "Supported", 1.0},
        {CapabilityStatus::unsupported, "xmark.circle.fill", Theme::Color::statusUnsupported, "Not supported", 1.0},
        {CapabilityStatus::warning, "exclamationmark.triangle.fill", Theme::Color::statusWarning, "Warning", 1.0},
    };
    // English is fixed so the spoken names can be compared with literal strings.
    const Localization en = Localization::english();
    for (const auto& c : cases) {
        EXPECT_EQ(StatusStyle::symbol(c.status), c.symbol);
        EXPECT_EQ(StatusStyle::color(c.status, Appearance::Light), Theme::color(c.color, Appearance::Light));
        EXPECT_EQ(StatusStyle::accessibilityName(c.status, en), c.name);
        EXPECT_EQ(StatusStyle::symbolScale(c.status), c.scale);
    }
    // Info: a small faint dot.
    EXPECT_EQ(StatusStyle::symbol(CapabilityStatus::info), "circle.fill");
    // The info colour is checked in Dark, so it is taken from the appearance's quaternary
    // foreground level and not from a fixed colour.
    EXPECT_EQ(StatusStyle::color(CapabilityStatus::info, Appearance::Dark), Theme::foreground(Theme::Level::quaternary, Appearance::Dark));
    EXPECT_LT(StatusStyle::symbolScale(CapabilityStatus::info), 1.0);
    EXPECT_EQ(StatusStyle::accessibilityName(CapabilityStatus::info, en), "Information");
    // Loops over every status, info included, to check that an icon keeps the fixed width for all
    // of them and speaks the same localized name that StatusStyle gives.
    for (CapabilityStatus s : CapabilityStatusText::all()) {
        StatusIcon icon(s);
        EXPECT_EQ(icon.sizeHint().width(), StatusIcon::kWidth);
        EXPECT_EQ(icon.accessibleName(), StatusStyle::accessibilityName(s, en));
    }
}

// Each case triggers both menu actions in turn, and the log must show clear then text for each
// one. The empty value still yields "Empty: " with its trailing space, and markup or %@ in a value
// passes through unchanged.
TEST(CapabilityRow, CopyEntriesReplaceThePasteboardWithValueOrRow)
{
    const struct {
        const char* label;
        const char* value;
        const char* row;
    } cases[] = {{"Chip", "M2", "Chip: M2"}, {"Empty", "", "Empty: "}, {"Name", "<b>%@ ‹x›</b>", "Name: <b>%@ ‹x›</b>"}};
    for (const auto& c : cases) {
        // Every row here is an info item with the key "k"; only the label and value vary.
        const auto item = CapabilityItem::make(c.label, QString::fromUtf8(c.value), CapabilityStatus::info, "k");
        CapabilityRowView row(item, std::nullopt, Localization::english());
        RecordingClipboard clipboard;
        row.setClipboard(clipboard);
        // makeContextMenu hands back a menu that the unique_ptr deletes at the end of each
        // iteration.
        std::unique_ptr<QMenu> menu(row.makeContextMenu());
        ASSERT_EQ(menu->actions().size(), 2);
        EXPECT_EQ(menu->actions()[0]->text(), "Copy Value");
        EXPECT_EQ(menu->actions()[1]->text(), "Copy Row");
        menu->actions()[0]->trigger();
        menu->actions()[1]->trigger();
        // Four entries: each copy clears the clipboard before setting its text, so neither copy
        // adds to what was there before.
        EXPECT_EQ(clipboard.log, QStringList({"clear", "text:" + QString::fromUtf8(c.value), "clear", "text:" + QString::fromUtf8(c.row)}));
    }
}

TEST(CapabilityRow, ShowsTextsVerbatimAsPlainTextAndSpeaksAsOne)
{
    // Label and value carry HTML tags so that any rich-text reading would show up as missing tags
    // in the checks below.
    const auto item = CapabilityItem::make("<i>Label</i>", "<b>value</b>", CapabilityStatus::warning, "k");
    CapabilityRowView row(item, QStringLiteral("Network"), Localization::english());
    // Every QLabel in the row must be PlainText, not just the value, since the label and section
    // title come from the same untrusted item.
    for (QLabel* label : row.findChildren<QLabel*>()) EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(findByName<QLabel>(&row, "value")->text(), "<b>value</b>");
    ASSERT_NE(findByName<QLabel>(&row, "sectionTitle"), nullptr);
    EXPECT_EQ(findByName<QLabel>(&row, "sectionTitle")->text(), "Network");
    EXPECT_TRUE(findByName<QLabel>(&row, "value")->textInteractionFlags() & Qt::TextSelectableByMouse);
    // The spoken name joins label, section title, value and status name with ", ", keeping the
    // tags as literal text.
    EXPECT_EQ(row.accessibleName(), "<i>Label</i>, Network, <b>value</b>, Warning");
    CapabilityRowView plain(item, std::nullopt, Localization::english());
    // Without a section title no sectionTitle label is created at all (nullptr), rather than a
    // hidden one.
    EXPECT_EQ(findByName<QLabel>(&plain, "sectionTitle"), nullptr);
}

TEST(CapabilityRow, LongValueWrapsAtTheTrailingEdge)
{
    // Six repeats give a 156-character value, long enough to wrap at a width of 400.
    const auto item = CapabilityItem::make("Codecs", QString("H.264 HEVC AV1 VP9 ProRes ").repeated(6), CapabilityStatus::info, "k");
    for (const char* language : {"en", "ar"}) {
        CapabilityRowView row(item, std::nullopt, Localization::english());
        // Only the layout direction changes between the two passes; the localization stays
        // English.
        row.setLayoutDirection(QString(language) == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
        auto* value = findByName<QLabel>(&row, "value");
        // The trailing edge is right in left-to-right and left in right-to-left, and the value's
        // alignment() is expected to report that physical side.
        const Qt::Alignment expected = QString(language) == "ar" ? Qt::AlignLeft : Qt::AlignRight;
        EXPECT_TRUE(value->alignment() & expected) << language;
        EXPECT_TRUE(value->wordWrap());
        // A row that wraps at 400 needs more lines than at 2000, so heightForWidth must grow as
        // the width shrinks.
        EXPECT_GT(row.heightForWidth(400), row.heightForWidth(2000));  // wrapping makes the row taller
    }
}

// With reduced motion, hover jumps to the full highlight opacity and unhover jumps to 0, without
// any clock ticks.
TEST_F(MotionOff, HoverHighlightShowsAndHidesAtOnce)
{
    const auto item = CapabilityItem::make("Chip", "M2", CapabilityStatus::info, "k");
    CapabilityRowView row(item, std::nullopt, Localization::english());
    hover(&row);
    EXPECT_DOUBLE_EQ(row.hoverHighlight()->opacity(), HoverHighlight::kOpacity);
    unhover(&row);
    EXPECT_DOUBLE_EQ(row.hoverHighlight()->opacity(), 0);
}

// Right after hover the highlight is already hovering but still below full opacity; 200 ms on the
// fake clock is enough to reach kOpacity exactly.
TEST_F(MotionOn, HoverHighlightFadesOverAFractionOfASecond)
{
    const auto item = CapabilityItem::make("Chip", "M2", CapabilityStatus::info, "k");
    CapabilityRowView row(item, std::nullopt, Localization::english());
    hover(&row);
    EXPECT_TRUE(row.hoverHighlight()->isHovering());
    EXPECT_LT(row.hoverHighlight()->opacity(), HoverHighlight::kOpacity);
    clock.advance(200);
    EXPECT_DOUBLE_EQ(row.hoverHighlight()->opacity(), HoverHighlight::kOpacity);
}

// ---- Ring and gauge ---------------------------------------------------------------------------

TEST_F(MotionOff, RingClampsItsProgress)
{
    // Per case: the progress given, the fraction shown, and the arc fraction drawn. Negative and
    // NaN values clamp to 0, yet the arc is still 0.001 so a sliver is always drawn. Values above
    // 1, infinity included, clamp to 1.
    const struct {
        double progress;
        double shown;
        double arc;
    } cases[] = {{-0.5, 0, 0.001}, {0, 0, 0.001}, {0.5, 0.5, 0.5}, {1.2, 1, 1}, {std::nan(""), 0, 0.001},
                 {std::numeric_limits<double>::infinity(), 1, 1}};
    for (const auto& c : cases) {
        // The line width is 10 throughout; only the progress varies.
        ScoreRing ring(c.progress, 10, solid(Qt::red));
        EXPECT_DOUBLE_EQ(ring.shown(), c.shown) << c.progress;
        EXPECT_DOUBLE_EQ(ring.arcFraction(), c.arc) << c.progress;
    }
}

TEST_F(MotionOff, RingArcStartsAtTwelveAndRunsClockwise)
{
    ScoreRing ring(0.25, 10, solid(QColor(255, 0, 0)));
    // With a line width of 10 the stroke spans radii 40 to 50, so the probes at radius 45 sit in
    // the middle of the stroke.
    const QImage img = grabWidget(ring, ScoreRing::sizeFor(100), "en", Appearance::Light);
    const QPointF c = QRectF(QPointF(0, 0), ScoreRing::sizeFor(100)).center();
    auto red = [&](qreal degrees) {
        const QColor px = PixelProbe::at(img, onRing(c, 45, degrees).x(), onRing(c, 45, degrees).y());
        // The thresholds leave room for antialiasing while still telling the arc apart from the
        // track.
        return px.red() > 200 && px.green() < 80 && px.blue() < 80;
    };
    // A progress of 0.25 covers 0° to 90° clockwise, so 15°, 45° and 80° fall on the arc and
    // everything from 120° on is track.
    EXPECT_TRUE(red(15));
    EXPECT_TRUE(red(45));
    EXPECT_TRUE(red(80));
    EXPECT_FALSE(red(120));
    EXPECT_FALSE(red(180));
    EXPECT_FALSE(red(270));
    EXPECT_FALSE(red(330));  // counter-clockwise of twelve: track only
}

TEST_F(MotionOff, RingGradientDeepensAlongTheArc)
{
    // A full ring from red at twelve to blue at the end, so the colour at a point shows how far
    // along the arc it is.
    ScoreRing ring(1.0, 10, AngularGradient{{{0, QColor(255, 0, 0)}, {1, QColor(0, 0, 255)}}, 0});
    const QImage img = grabWidget(ring, ScoreRing::sizeFor(100), "en", Appearance::Light);
    const QPointF c = QRectF(QPointF(0, 0), ScoreRing::sizeFor(100)).center();
    // 30° is near the red start, 180° is halfway where red and blue should be within 40 of each
    // other, and 320° is near the blue end.
    const QColor start = PixelProbe::at(img, onRing(c, 45, 30).x(), onRing(c, 45, 30).y());
    const QColor middle = PixelProbe::at(img, onRing(c, 45, 180).x(), onRing(c, 45, 180).y());
    const QColor end = PixelProbe::at(img, onRing(c, 45, 320).x(), onRing(c, 45, 320).y());
    EXPECT_GT(start.red(), start.blue());
    EXPECT_GT(end.blue(), end.red());
    EXPECT_NEAR(middle.red(), middle.blue(), 40);
    // The gauge's own gradient: the tint at 0.75 at the start, the full tint at the end.
    const AngularGradient g = RingGauge::gradient(QColor(10, 200, 30));
    // The gauge's gradient goes from 0.75 alpha at the first stop to full alpha at the last,
    // checked to within 0.01.
    EXPECT_NEAR(g.stops.first().second.alphaF(), 0.75, 0.01);
    EXPECT_NEAR(g.stops.last().second.alphaF(), 1.0, 0.01);
}

TEST_F(MotionOff, FirstGrabShowsFinalValues)
{
    // Under reduced motion the first grab must already show the full 0.8 and not start a sweep
    // from empty.
    ScoreRing ring(0.8, 10, solid(QColor(255, 0, 0)));
    const QImage img = grabWidget(ring, ScoreRing::sizeFor(100), "en", Appearance::Light);
    EXPECT_DOUBLE_EQ(ring.shown(), 0.8);
    // 0.8 of the circle reaches 288°, so 265° lies on the filled arc and must be red.
    const QPoint p = onRing(QRectF(QPointF(0, 0), ScoreRing::sizeFor(100)).center(), 45, 265);
    EXPECT_GT(PixelProbe::at(img, p.x(), p.y()).red(), 200);
    ring.setProgress(0.3);
    EXPECT_DOUBLE_EQ(ring.shown(), 0.3);  // a change shows at once too

    // With reduced motion, setCount replaces the number at once instead of rolling it.
    StatTile tile(3, "Warnings", "exclamationmark.triangle.fill", Qt::red);
    tile.setCount(4);
    EXPECT_FALSE(tile.numericText()->isRolling());
    EXPECT_EQ(tile.numericText()->text(), "4");
}

TEST_F(MotionOn, RingSweepsFromEmptyWhenShownAndFromTheOldValueOnChange)
{
    // The ring starts at 0 shown, and show() starts the sweep; nothing moves until the clock
    // advances.
    ScoreRing ring(0.5, 10, solid(Qt::red));
    EXPECT_DOUBLE_EQ(ring.shown(), 0);
    ring.resize(100, 100);
    ring.show();
    EXPECT_DOUBLE_EQ(ring.shown(), 0);
    // After 300 ms of a sweep that has ended by 1000 ms, the shown value must be between 0.2 and
    // 0.5.
    clock.advance(300);
    const double partway = ring.shown();
    EXPECT_GT(partway, 0.2);  // ease-out: more than a third of the way after a third of the time
    EXPECT_LT(partway, 0.5);
    clock.advance(700);
    EXPECT_DOUBLE_EQ(ring.shown(), 0.5);
    // 1.5 clamps to a target of 1, and the sweep starts from the current 0.5, so 100 ms later the
    // value is strictly between 0.5 and 1.
    ring.setProgress(1.5);
    clock.advance(100);
    EXPECT_GT(ring.shown(), 0.5);
    EXPECT_LT(ring.shown(), 1.0);
    clock.advance(1000);
    EXPECT_DOUBLE_EQ(ring.shown(), 1.0);
}

// The largest difference of any colour channel between two pictures of one size.
int largestDifference(const QImage& a, const QImage& b)
{
    // Returns 255, the largest possible difference, when the sizes differ, so any caller's bound
    // fails instead of the loop reading outside the smaller image.
    if (a.size() != b.size()) return 255;
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            // Compares all four channels, alpha included, so a picture that differs only in
            // transparency still counts.
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}

// A ring on an opaque window, as pages show one.
struct RingOnWindow {
    // The window fills its own background, so grabs show the ring composited on opaque colour, as
    // a page shows it. A line width of 8.8 is a tenth of 88, the same ratio RingGauge::metrics
    // gives (12 for 120).
    explicit RingOnWindow(double progress, const AngularGradient& gradient)
    {
        window.setAutoFillBackground(true);
        ring = new ScoreRing(progress, 8.8, gradient, &window);
        ring->resize(ScoreRing::sizeFor(88));
    }
    // Grabs the whole window at the ring's size in English with the given appearance.
    QImage grab(Theme::Appearance a) { return grabWidget(window, ScoreRing::sizeFor(88), "en", a); }
    QWidget window;
    // Owned by window through the parent argument and deleted with it.
    ScoreRing* ring;
};

// Counts paint events on one widget through an event filter, without blocking them.
class PaintCounter : public QObject {
public:
    // Counting starts only when the counter is built, so paints that happened earlier are not
    // included.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) ++paints;
        // Returning false lets every paint event reach the widget as usual.
        return false;
    }
};

// A new ring may start from the pictures an earlier, settled ring was left with: only when it
// would draw the very same thing. Each ring here is drawn right after one that differs from it
// in one thing, and must look as that thing says.
TEST_F(MotionOff, RingStartsFromAnEarlierRingsPicturesOnlyWhenTheyWouldBeTheSame)
{
    // Every probe in this test uses the centre of a 100-pixel ring.
    const QPointF c = QRectF(QPointF(0, 0), ScoreRing::sizeFor(100)).center();
    // Each call forces the appearance and builds a fresh window and ring, so the earlier settled
    // ring's pictures can only show up here if the ring chooses to reuse them.
    auto draw = [&](double progress, const AngularGradient& g, Appearance a, qreal lineWidth = 10) {
        Theme::setForcedAppearance(a);
        QWidget window;  // on the window's own background: a ring alone has none
        window.setAutoFillBackground(true);
        auto* ring = new ScoreRing(progress, lineWidth, g, &window);
        ring->resize(ScoreRing::sizeFor(100));
        return grabWidget(window, ScoreRing::sizeFor(100), "en", a);
    };
    auto at = [&](const QImage& img, qreal degrees, qreal radius = 45) {
        const QPoint p = onRing(c, radius, degrees);
        return PixelProbe::at(img, p.x(), p.y());
    };
    auto red = [](const QColor& px) { return px.red() > 200 && px.green() < 80 && px.blue() < 80; };
    const AngularGradient redRing = solid(QColor(255, 0, 0));
    // The half ring is the first picture; 150° lies inside its 180° arc and must be red.
    const QImage half = draw(0.5, redRing, Appearance::Light);
    ASSERT_TRUE(red(at(half, 150)));
    // The same ring again: the very same picture.
    EXPECT_EQ(largestDifference(draw(0.5, redRing, Appearance::Light), half), 0);
    // Another fraction: the arc ends where it should.
    const QImage quarter = draw(0.25, redRing, Appearance::Light);
    // A quarter ring ends at 90°, so 150° must now be track and 45° arc; a reused half picture
    // would fail the first check.
    EXPECT_FALSE(red(at(quarter, 150)));
    EXPECT_TRUE(red(at(quarter, 45)));
    // Another line width (10 spans radii 40 to 50, 4 spans 46 to 50).
    const QImage thin = draw(0.25, redRing, Appearance::Light, 4);
    // At radius 42, the 10-wide stroke (radii 40 to 50) is red but the 4-wide stroke (46 to 50) is
    // not there, so reusing the wider picture would show.
    EXPECT_FALSE(red(at(thin, 45, 42)));
    EXPECT_TRUE(red(at(quarter, 45, 42)));
    // Another appearance: the track (the unfilled part) is a light tint on the dark background.
    const QImage dark = draw(0.25, redRing, Appearance::Dark, 4);
    // The corner pixel (2, 2) is outside the ring and shows the window background; the track at
    // 270° must be lighter than it in Dark.
    EXPECT_GT(qGray(at(dark, 270, 48).rgb()), qGray(PixelProbe::at(dark, 2, 2).rgb()));
    // Other colours.
    const QImage blue = draw(0.25, solid(QColor(0, 0, 255)), Appearance::Dark, 4);
    // Same fraction, width and appearance as the previous dark ring, so only the colour differs;
    // the arc must be blue, not red.
    EXPECT_FALSE(red(at(blue, 45, 48)));
    EXPECT_GT(at(blue, 45, 48).blue(), 200);
    // Another start of the same colours.
    const QImage fromTwelve = draw(0.25, AngularGradient{{{0, QColor(255, 0, 0)}, {1, QColor(0, 0, 255)}}, 0}, Appearance::Dark, 4);
    // Only the gradient's start angle differs (0 versus 180), and a difference above 60 in some
    // channel shows the start angle changes the picture.
    const QImage fromSix = draw(0.25, AngularGradient{{{0, QColor(255, 0, 0)}, {1, QColor(0, 0, 255)}}, 180}, Appearance::Dark, 4);
    EXPECT_GT(largestDifference(fromTwelve, fromSix), 60);
}

TEST_F(MotionOn, RingRedrawnStepByStepLooksLikeOneDrawnWhole)
{
    // The end colour has alpha 200 so that blending over each appearance's window colour is part
    // of the comparison.
    const AngularGradient blueToRed{{{0, QColor(0, 0, 255)}, {1, QColor(255, 0, 0, 200)}}, 0};
    for (Theme::Appearance a : {Theme::Appearance::Light, Theme::Appearance::Dark}) {
        SCOPED_TRACE(a == Theme::Appearance::Light ? "light" : "dark");
        Theme::setForcedAppearance(a);
        // Starts at 0.3, waits out the sweep that show() starts, and grabs once so the ring's
        // pictures are built before the stepped part.
        RingOnWindow sweeping(0.3, blueToRed);
        sweeping.window.resize(ScoreRing::sizeFor(88));
        sweeping.window.show();  // kept on screen: each showing sweeps from empty again
        clock.advance(1000);
        sweeping.grab(a);
        // Up, down past the start, and up to a full ring; looked at partway and at the end.
        for (double target : {0.75, 0.05, 1.0}) {
            // Each target starts from where the last sweep ended: 0.3 to 0.75, then down past the
            // start value to 0.05, then up to a full 1.0.
            sweeping.ring->setProgress(target);
            QList<std::pair<double, QImage>> frames;
            // 60 frames of 16 ms make 960 ms. Frames 1, 4, 10 and 60 are sampled with the fraction
            // actually drawn and a grab at that moment.
            for (int frame = 1; frame <= 60; ++frame) {
                clock.advance(16);
                if (frame == 1 || frame == 4 || frame == 10 || frame == 60)
                    frames.append({sweeping.ring->drawnFraction(), sweeping.grab(a)});
            }
            // The first frame must still be on its way and the last must land exactly on the
            // target.
            EXPECT_NE(frames.first().first, target);
            EXPECT_DOUBLE_EQ(frames.last().first, target);
            // The same fractions drawn at once (motion reduced only now: it would end the sweep).
            Theme::setReduceMotion(true);
            for (const auto& [drawn, stepped] : frames) {
                SCOPED_TRACE(drawn);
                // A fresh ring built at the recorded fraction draws it at once under reduced
                // motion; up to 2 per channel is allowed between it and the stepped picture.
                RingOnWindow whole(drawn, blueToRed);
                EXPECT_DOUBLE_EQ(whole.ring->drawnFraction(), drawn);
                EXPECT_LE(largestDifference(stepped, whole.grab(a)), 2);
            }
            // Motion is turned back on so the next target sweeps instead of jumping.
            Theme::setReduceMotion(false);
        }
        // The pictures were made once; every step since redrew a part of them.
        EXPECT_EQ(sweeping.ring->pictureCounts().rebuilds, 1);
    }
}

TEST_F(MotionOn, RingRepaintsOnlyWhenItsEndMovesVisiblyAndNotAtAllWhenStill)
{
    // Red at 0.42 on an 88 ring; only the arc's end moves in this test.
    RingOnWindow shown(0.42, solid(Qt::red));
    shown.window.resize(ScoreRing::sizeFor(88));
    shown.window.show();
    // Lets the show sweep finish and processes the pending paints so that none of them are counted
    // below.
    clock.advance(1000);
    QApplication::processEvents();
    PaintCounter counter(shown.ring);
    // Advances the clock in 16 ms steps and processes events after each, so any repaint the ring
    // schedules is delivered and counted. run(1000) makes 63 steps (t = 0, 16, …, 992).
    auto run = [&](int ms) {
        for (int t = 0; t < ms; t += 16) {
            clock.advance(16);
            QApplication::processEvents();
        }
    };
    // Three percent of a gauge of 88 moves the arc's end by about seven pixels: a repaint
    // every half pixel at most, not one per frame of the 0.9 s sweep.
    shown.ring->setProgress(0.45);
    run(1000);
    EXPECT_DOUBLE_EQ(shown.ring->drawnFraction(), 0.45);
    // The stroke's centre line has radius 39.6, so its circumference is about 248.8 and 3 % of it
    // is about 7.5 pixels. One repaint per half pixel gives about 15, so 3 to 17 allows for
    // rounding, while 63 frames would fail the upper bound.
    EXPECT_GE(counter.paints, 3);
    EXPECT_LE(counter.paints, 17);
    // Each of those repaints only the stretch around the end.
    const QRectF changed = shown.ring->changedArea(0.42, 0.45);
    EXPECT_LT(changed.width() * changed.height(), QRectF(shown.ring->rect()).width() * shown.ring->height() / 4);
    for (double f : {0.42, 0.45}) {
        const double a = 2 * M_PI * f;
        const QPointF c = shown.ring->ringRect().center();
        // The stroke's centre line runs at (88 − 8.8) / 2 = 39.6 from the centre, which is where
        // the arc's end cap sits.
        const qreal r = (88 - 8.8) / 2;
        // The end point at fraction f uses the same sin/cos from twelve o'clock as onRing.
        const QPointF end(c.x() + r * std::sin(a), c.y() - r * std::cos(a));
        // The cap (half the stroke) and the glow beyond it lie inside.
        EXPECT_TRUE(changed.contains(QRectF(end - QPointF(13, 13), QSizeF(26, 26)))) << f;
    }
    // Still: no repaints at all.
    counter.paints = 0;
    // With nothing changing, two seconds of frames must cause no repaint at all.
    run(2000);
    EXPECT_EQ(counter.paints, 0);
    // Setting the value it already shows must not start a sweep or a repaint.
    shown.ring->setProgress(0.45);
    run(500);
    EXPECT_EQ(counter.paints, 0);
}

// With motion on, setCount starts a roll that has ended within 400 ms, and the spoken text then
// gives the new count.
TEST_F(MotionOn, StatTileCountRolls)
{
    StatTile tile(3, "Warnings", "exclamationmark.triangle.fill", Qt::red);
    tile.setCount(4);
    EXPECT_TRUE(tile.numericText()->isRolling());
    clock.advance(400);
    EXPECT_FALSE(tile.numericText()->isRolling());
    EXPECT_EQ(tile.accessibleName(), "Warnings: 4");
}

// The expected values scale linearly with size: 120 gives 12, 24, 14.4 and 14.4, and 60 gives
// exactly half of each.
TEST(RingGauge, MeasuresScaleWithSize)
{
    const struct {
        qreal size;
        RingGauge::Metrics metrics;
    } cases[] = {{120, {12, 24, 14.4, 14.4}}, {90, {9, 18, 10.8, 10.8}}, {60, {6, 12, 7.2, 7.2}}};
    for (const auto& c : cases) {
        const auto m = RingGauge::metrics(c.size);
        EXPECT_NEAR(m.lineWidth, c.metrics.lineWidth, 1e-9);
        EXPECT_NEAR(m.fontSize, c.metrics.fontSize, 1e-9);
        EXPECT_NEAR(m.minFontSize, c.metrics.minFontSize, 1e-9);
        EXPECT_NEAR(m.inset, c.metrics.inset, 1e-9);
    }
    // A gauge of 120 gets the line width that metrics(120) gives, 12.
    RingGauge gauge("CPU", 0.42, "42%", Qt::green, 120);
    EXPECT_DOUBLE_EQ(gauge.ring()->lineWidth(), 12);
    // One element: the title as its name, the value text as its value, no children.
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(&gauge);
    ASSERT_NE(spoken, nullptr);
    EXPECT_EQ(spoken->text(QAccessible::Name), "CPU");
    EXPECT_EQ(spoken->text(QAccessible::Value), "42%");
    EXPECT_EQ(spoken->childCount(), 0);
    // setValue must update the spoken value too, not just the drawing.
    gauge.setValue(0.5, "50%");
    EXPECT_EQ(spoken->text(QAccessible::Value), "50%");
}

TEST(RingGauge, ValueTextShrinksToAtMostSixtyPercent)
{
    // "42%" fits at the full size, a fifth of 120 (24). The long text shrinks but never below 60 %
    // of that (14.4).
    EXPECT_DOUBLE_EQ(RingGauge::fittedFontSize("42%", 120), 24);
    const qreal longer = RingGauge::fittedFontSize("1234.5 MB/s", 120);
    EXPECT_LT(longer, 24);
    EXPECT_GE(longer, 14.4);
    // Fonts take whole pixels: the smallest at or above 60 % of 24, never 14 (58 %).
    EXPECT_DOUBLE_EQ(RingGauge::fittedFontSize(QString(200, 'W'), 120), 15);
    // The font valueFont builds from the fitted size keeps a pixel size of at least 14.4.
    EXPECT_GE(RingGauge::valueFont(RingGauge::fittedFontSize(QString(200, 'W'), 120)).pixelSize(), 14.4);
}

// Texts of every script, at the sizes gauges are drawn: every glyph stays inside the circle
// the inset leaves (so never on the ring), at a whole pixel size from full to 60 %; a text
// is elided only at the smallest size.
TEST(RingGauge, ValueTextStaysInsideTheRing)
{
    // Latin with diacritics, Devanagari, Arabic, Japanese and Cyrillic are included as well as
    // plain ASCII.
    const QString texts[] = {QStringLiteral("42%"), QStringLiteral("1234.5 MB/s"), QString(200, 'W'),
                             QString::fromUtf8("Ég ÿ Åq"), QString::fromUtf8("हल्का गर्म"), QString::fromUtf8("غير معروفة"),
                             QString::fromUtf8("やや高温"), QString::fromUtf8("Критическое состояние")};
    for (const qreal size : {60.0, 88.0, 120.0}) {
        for (const QString& text : texts) {
            SCOPED_TRACE(QStringLiteral("%1 at %2").arg(text).arg(size).toStdString());
            const RingGauge::ValueLine line = RingGauge::fitValueText(text, size);
            // The lower bound is 60 % of a fifth of the size, less a small epsilon for
            // floating-point rounding.
            EXPECT_GE(line.pixelSize, size * 0.2 * 0.6 - 1e-9);
            EXPECT_LE(line.pixelSize, RingGauge::largestPixelSize(size));
            // Elision is the last resort: it is allowed only when the text already sits at the
            // smallest size.
            if (line.elided) EXPECT_EQ(line.pixelSize, RingGauge::smallestPixelSize(size));
            // 0.76 of the size is the diameter of the circle of radius 0.38 checked below.
            EXPECT_LE(line.width, size * 0.76 + 1e-9);
            const qreal radius = size * 0.38;
            ASSERT_FALSE(line.glyphInk.isEmpty());
            for (const QRectF& g : line.glyphInk) {
                // Takes the farther of each glyph box's left and right edges and of its top and
                // bottom, so the distance is to the box corner farthest from the origin, which
                // these checks take as the ring's centre.
                const qreal x = qMax(std::abs(g.left()), std::abs(g.right())), y = qMax(std::abs(g.top()), std::abs(g.bottom()));
                EXPECT_LE(std::hypot(x, y), radius + 1e-9);
            }
        }
    }
    // At 88, 200 W's cannot fit even at the smallest size and are elided, while "42%" is not.
    EXPECT_TRUE(RingGauge::fitValueText(QString(200, 'W'), 88).elided);
    EXPECT_FALSE(RingGauge::fitValueText(QStringLiteral("42%"), 88).elided);
}

// ---- Tiles, pills, headers, empty state -----------------------------------------------

TEST(IconTile, MeasuresFollowTheSize)
{
    // At 40, the corner radius is 10.4 (0.26 of the size) and the symbol is 19.2 (0.48 of the
    // size).
    IconTile tile("cpu", 40, Theme::brandGradient());
    EXPECT_DOUBLE_EQ(tile.cornerRadius(), 10.4);
    EXPECT_DOUBLE_EQ(tile.symbolSize(), 19.2);
    EXPECT_EQ(tile.size(), QSize(40, 40));
}

TEST_F(MotionOff, IconTileGradientRunsFromTopLeadingToBottomTrailing)
{
    const QColor from(255, 0, 0), to(0, 0, 255);
    for (const char* language : {"en", "ar"}) {
        IconTile tile("no.symbol.here", 40, Theme::diagonal(from, to));
        const QImage img = grabWidget(tile, QSize(40, 40), language, Appearance::Light);
        const bool rtl = QString(language) == "ar";
        // The probes are 7 pixels in from each corner. In right-to-left the top-leading corner is
        // on the right, so x switches between 7 and 32.
        const QColor topLeading = PixelProbe::at(img, rtl ? 32 : 7, 7);
        const QColor bottomTrailing = PixelProbe::at(img, rtl ? 7 : 32, 32);
        EXPECT_GT(topLeading.red(), topLeading.blue()) << language;
        EXPECT_GT(bottomTrailing.blue(), bottomTrailing.red()) << language;
    }
}

// A tile paints the picture kept for its look: what a paint of the tile straight onto the page
// would show, and one picture for every tile that looks the same.
TEST(IconTile, PaintsItsKeptPictureAsADirectPaintWould)
{
    // Appearances, directions and sizes are crossed, including a fractional 36.5, to check the
    // kept picture against a direct paint in every combination.
    for (const auto appearance : {Appearance::Light, Appearance::Dark}) {
        for (const char* language : {"en", "ar"}) {
            for (const qreal size : {28.0, 40.0, 36.5}) {
                const QString what = QStringLiteral("%1 %2 %3").arg(int(appearance)).arg(QLatin1String(language)).arg(size);
                QWidget host;
                auto* layout = new QVBoxLayout(&host);
                // The 6-pixel margins put the tile off the origin, which the direct paint must
                // copy through tile->pos().
                layout->setContentsMargins(6, 6, 6, 6);
                auto* tile = new IconTile(QStringLiteral("cpu"), size, Theme::brandGradient());
                layout->addWidget(tile);
                // The first paint of a look paints it; the next ones copy the picture kept.
                const QImage first = grabWidget(host, QSize(60, 60), language, appearance);
                const QImage shown = grabWidget(host, QSize(60, 60), language, appearance);
                // The same tile painted straight onto the host's background.
                QImage direct(shown.size(), QImage::Format_ARGB32);
                // The reference starts from the host's window colour, which is what the grabs show
                // around and under the tile.
                direct.fill(host.palette().color(QPalette::Window));
                {
                    QPainter p(&direct);
                    // The direct paint is given the tile's layout direction so that the gradient
                    // is mirrored the same way.
                    p.setLayoutDirection(tile->layoutDirection());
                    p.translate(tile->pos());
                    Theme::LinearGradient g = Theme::brandGradient();
                    IconTile::paint(p, QRectF(0, 0, size, size), QStringLiteral("cpu"), g, tile->layoutDirection());
                }
                // Every pixel of both grabs must be within a distance of 1 of the direct paint.
                for (const QImage& image : {first, shown}) {
                    int worst = 0;
                    for (int y = 0; y < image.height(); ++y)
                        for (int x = 0; x < image.width(); ++x)
                            worst = std::max(worst, PixelProbe::distance(PixelProbe::at(image, x, y), PixelProbe::at(direct, x, y)));
                    EXPECT_LE(worst, 1) << qPrintable(what);
                }
                // Two lookups with the same text, size, gradient, direction and scale 1.0 must
                // return images with the same cacheKey, which is what "one picture for every tile
                // that looks the same" means here.
                const QImage* a = IconTile::picture(QStringLiteral("cpu"), size, Theme::brandGradient(), tile->layoutDirection(), 1.0);
                const QImage* b = IconTile::picture(QStringLiteral("cpu"), size, Theme::brandGradient(), tile->layoutDirection(), 1.0);
                ASSERT_TRUE(a && b) << qPrintable(what);
                EXPECT_EQ(a->cacheKey(), b->cacheKey()) << qPrintable(what);
            }
        }
    }
    // Clears the forced appearance, since this test does not use a fixture that would do it in
    // TearDown.
    Theme::setForcedAppearance(std::nullopt);
}

TEST(StatTile, ClickRunsTheActionAndWithoutOneDoesNothing)
{
    int runs = 0;
    // The action counts its runs, so each click can be checked as exactly one run.
    StatTile tile(3, "Warnings", "exclamationmark.triangle.fill", Qt::red, [&] { ++runs; });
    tile.resize(200, 60);
    click(&tile);
    EXPECT_EQ(runs, 1);
    click(&tile, QPoint(2, 2));  // the whole rounded rectangle is the hit area
    EXPECT_EQ(runs, 2);
    // A tile without an action must take the click without effect and still show its hover
    // highlight.
    StatTile idle(0, "Supported", "checkmark.circle.fill", Qt::green);
    idle.resize(200, 60);
    click(&idle);
    // Reduced motion makes the hover take effect at once; the override is cleared again straight
    // after.
    Theme::setReduceMotion(true);
    hover(&idle);
    EXPECT_TRUE(idle.hoverHighlight()->isHovering());
    Theme::setReduceMotion(std::nullopt);
    EXPECT_EQ(tile.accessibleName(), "Warnings: 3");
    EXPECT_EQ(StatTile::spokenText("Warnings", 1234), "Warnings: 1234");  // no grouping
}

TEST(SpecPill, LongValueIsElidedInTheMiddleWithTheWholeValueAsTooltip)
{
    // A value far too long for a pill 220 wide, so it has to be shortened.
    const QString value = "Debian GNU/Linux 12 (bookworm) with a very long kernel name 6.1.0-18-amd64";
    SpecPill pill("apple.logo", "System", value);
    pill.resize(220, 50);
    pill.show();
    QApplication::processEvents();
    const QString shown = pill.shownValue();
    // U+2026 is the ellipsis; keeping both "Debian" and "amd64" shows the cut is in the middle.
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith("Debian"));
    EXPECT_TRUE(shown.endsWith("amd64"));
    EXPECT_EQ(pill.toolTip(), UntrustedText::toolTip(value));  // the whole value, never read as markup
    EXPECT_EQ(pill.accessibleName(), "System, " + value);
    // Widening the pill and processing events must bring back the whole value, so elision is
    // worked out again on resize.
    pill.resize(900, 50);
    QApplication::processEvents();
    EXPECT_EQ(pill.shownValue(), value);
}

TEST(ScreenHeaderAndEmptyState, OptionalTextsAreLeftOut)
{
    // A missing subtitle leaves its label in place but hidden, and there is no trailing widget.
    ScreenHeader header("clock.arrow.circlepath", "History", std::nullopt, Theme::brandGradient());
    EXPECT_FALSE(findByName<QLabel>(&header, "subtitle")->isVisibleTo(&header));
    EXPECT_EQ(header.trailing(), nullptr);
    ScreenHeader withSubtitle("doc.richtext", "Reports", QStringLiteral("Export"), Theme::brandGradient(), new QLabel("x"));
    EXPECT_TRUE(findByName<QLabel>(&withSubtitle, "subtitle")->isVisibleTo(&withSubtitle));
    EXPECT_NE(withSubtitle.trailing(), nullptr);

    // Without a message the empty state creates no message label at all, unlike the header's
    // hidden subtitle.
    EmptyStateView bare("equal.circle", "No changes between these scans");
    EXPECT_EQ(findByName<QLabel>(&bare, "message"), nullptr);
    // Eight repeats of the sentence at a width of 900 check both the width cap and the wrapping.
    EmptyStateView full("square.on.square", "Pick two scans to compare", QString("Select scans in the timeline. ").repeated(8));
    full.resize(900, 300);
    full.show();
    QApplication::processEvents();
    auto* message = findByName<QLabel>(&full, "message");
    ASSERT_NE(message, nullptr);
    EXPECT_LE(message->width(), EmptyStateView::kMessageMaxWidth);
    EXPECT_TRUE(message->alignment() & Qt::AlignHCenter);
    EXPECT_GT(message->height(), QFontMetrics(message->font()).height());  // wrapped
}

TEST(RowAndHeader, FlexibleGapsKeepTheirMinimumWithTheStackSpacingOnBothSides)
{
    // Row: spacing 8, a spacer of at least 12, spacing 8 between label and value.
    const auto item = CapabilityItem::make("Chip", QString("A long value that wraps ").repeated(4), CapabilityStatus::info, "k");
    CapabilityRowView row(item, std::nullopt, Localization::english());
    row.resize(300, 80);
    row.layout()->activate();
    auto* label = findByName<QLabel>(&row, "label");
    auto* value = findByName<QLabel>(&row, "value");
    // The gap between label and value is the row's spacing of 8 on both sides of the spacer's
    // minimum of 12.
    EXPECT_EQ(value->x() - (label->x() + label->width()), 8 + 12 + 8);

    // Header: spacing 12, a spacer of at least 12, spacing 12 between the texts and the trailing content.
    auto* trailing = new QLabel("Trailing");
    ScreenHeader header("cpu", "Title", QStringLiteral("Subtitle"), Theme::brandGradient(), trailing);
    // At its minimum width the header's flexible spacer shrinks to its minimum, so the gap can be
    // checked exactly.
    header.resize(header.minimumSizeHint().width(), 60);
    header.layout()->activate();
    auto* subtitle = findByName<QLabel>(&header, "subtitle");
    EXPECT_EQ(trailing->x() - (subtitle->x() + subtitle->width()), 12 + 12 + 12);
    ScreenHeader bare("cpu", "Title", std::nullopt, Theme::brandGradient());
    auto* title = findByName<QLabel>(&bare, "title");
    // Without a subtitle or trailing content, the minimum width is 40 plus the title's minimum
    // width plus three gaps of 12.
    EXPECT_EQ(bare.minimumSizeHint().width(), 40 + 12 + title->minimumSizeHint().width() + 12 + 12);
}

TEST(EmptyState, MessageWrapsWithinAParentThatGetsNarrower)
{
    // The host has no margins, so the empty view gets the host's full width at each step.
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    column->setContentsMargins(0, 0, 0, 0);
    auto* empty = new EmptyStateView("square.on.square", "Pick two scans", QString("Select scans in the timeline. ").repeated(8));
    column->addWidget(empty);
    auto* message = findByName<QLabel>(empty, "message");
    const struct {
        int width;
        int messageWidth;
    } steps[] = {{900, EmptyStateView::kMessageMaxWidth}, {300, 300 - 2 * 32}, {700, EmptyStateView::kMessageMaxWidth}};
    // Steps go wide, narrow and wide again: at 300 the message is 300 − 2·32 = 236, and at 700 it
    // must return to the cap instead of keeping the narrow width.
    host.show();
    for (const auto& step : steps) {
        host.resize(step.width, 400);
        QApplication::processEvents();
        EXPECT_EQ(empty->width(), step.width);
        EXPECT_EQ(message->width(), step.messageWidth) << step.width;
    }
}

// ---- Card ---------------------------------------------------------------------------------

TEST_F(MotionOff, CardBorderAndShadowFollowTheAppearance)
{
    // Probes: the card's centre, its left edge at x = 40, just below its bottom edge (30 + 60 =
    // 90, probed at 93), and the window well below at 125.
    struct Probe {
        QColor inside, border, belowShadow, window;
    };
    auto probe = [](Appearance a) {
        QWidget host;
        auto* card = new CardFrame(16, 14, &host);
        card->setGeometry(40, 30, 120, 60);
        const QImage img = grabWidget(host, QSize(200, 130), "en", a);
        return Probe{PixelProbe::at(img, 100, 60), PixelProbe::at(img, 40, 60), PixelProbe::at(img, 100, 93),
                     PixelProbe::at(img, 100, 125)};
    };
    for (Appearance a : {Appearance::Light, Appearance::Dark}) {
        SCOPED_TRACE(a == Appearance::Dark ? "dark" : "light");
        const Probe p = probe(a);
        const QColor surface = Theme::color(Theme::Color::surfaceElevated, a);
        EXPECT_TRUE(PixelProbe::near(p.inside, surface)) << p.inside.name().toStdString();
        // The expected border is the primary colour at the border opacity, composited over the
        // card surface, with a tolerance of 8.
        const QColor border = PixelProbe::over(Theme::primary(Card::borderOpacity(a), a), surface);
        EXPECT_TRUE(PixelProbe::near(p.border, border, 8)) << p.border.name().toStdString() << " vs " << border.name().toStdString();
        // In Light the shadow must darken the window by more than 0.005 luminance; in Dark its
        // opacity is 0, so the window must stay within 1.
        if (a == Appearance::Light) EXPECT_LT(PixelProbe::luminance(p.belowShadow), PixelProbe::luminance(p.window) - 0.005);
        else EXPECT_TRUE(PixelProbe::near(p.belowShadow, p.window, 1));  // no visible shadow
    }
    EXPECT_DOUBLE_EQ(Card::borderOpacity(Appearance::Light), 0.07);
    EXPECT_DOUBLE_EQ(Card::borderOpacity(Appearance::Dark), 0.10);
    EXPECT_DOUBLE_EQ(Card::shadowOpacity(Appearance::Light), 0.05);
    EXPECT_DOUBLE_EQ(Card::shadowOpacity(Appearance::Dark), 0.0);
}

TEST(CardShadow, FollowsTheCardWhetherHiddenBeforeOrAfterItsParentIsShown)
{
    // A page builds a card for an empty state and hides it before the page is ever shown; its
    // shadow must not stay behind as a grey box over the page.
    auto visibleSiblings = [](QWidget& host, const CardFrame* card) {
        int n = 0;
        for (QWidget* w : host.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w != card && w->isVisible()) ++n;
        return n;
    };
    struct Case {
        const char* name;
        bool hideBeforeShow;
        bool shownAfter;
    };
    // The three cases hide the card before the host is shown, hide it after, and hide it before
    // and then show it again.
    for (const Case& c : {Case{"hidden before the parent shows", true, false}, Case{"hidden after the parent shows", false, false},
                          Case{"hidden, then shown again", true, true}}) {
        SCOPED_TRACE(c.name);
        QWidget host;
        auto* column = new QVBoxLayout(&host);
        auto* card = new CardFrame(16, 14);
        column->addWidget(card);
        host.resize(300, 200);
        // The order of hiding against host.show() is the one difference between the first two
        // cases.
        if (c.hideBeforeShow) card->setVisible(false);
        host.show();
        if (!c.hideBeforeShow) card->setVisible(false);
        EXPECT_EQ(visibleSiblings(host, card), 0);
        if (c.shownAfter) {
            card->setVisible(true);
            // Events are processed before counting so that the shadow has caught up with the card
            // being shown again.
            QApplication::processEvents();
            EXPECT_EQ(visibleSiblings(host, card), 1);
        }
    }
}

// ---- Adaptive grid ------------------------------------------------------------------------------

TEST(AdaptiveGrid, ColumnCountFitsMinimumWidthsAndSpacing)
{
    // 452 = 2·220 + 12 is the narrowest width with two columns, so 451 gives one, and 684 = 3·220
    // + 2·12 gives three. A width of 0, a negative width, a NaN width and a minimum of 0 all give
    // 1.
    const struct {
        qreal width, minimum, spacing;
        int columns;
    } cases[] = {{0, 220, 12, 1},   {100, 220, 12, 1}, {220, 220, 12, 1}, {451, 220, 12, 1},  {452, 220, 12, 2},
                 {683, 220, 12, 2}, {684, 220, 12, 3}, {1000, 200, 12, 4}, {-50, 220, 12, 1}, {std::nan(""), 220, 12, 1},
                 {500, 0, 12, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(AdaptiveGridLayout::columnCount(c.width, c.minimum, c.spacing), c.columns) << c.width << " " << c.minimum;
}

TEST(AdaptiveGrid, CellsFillRowsAndMirrorInRightToLeft)
{
    for (Qt::LayoutDirection dir : {Qt::LeftToRight, Qt::RightToLeft}) {
        QWidget host;
        host.setLayoutDirection(dir);
        // Minimum column width 220, column spacing 12 and row spacing 10, as the x of 232 (220 +
        // 12) and the gap of 10 between rows confirm.
        auto* grid = new AdaptiveGridLayout(220, 12, 10, &host);
        QList<QWidget*> cells;
        for (int i = 0; i < 5; ++i) {
            auto* w = new QWidget;
            w->setMinimumHeight(30);
            cells << w;
            grid->addWidget(w);
        }
        host.resize(452, 200);
        // The geometry is set directly, so the cells are placed without showing the host.
        grid->setGeometry(QRect(0, 0, 452, 200));
        // Two columns of 220: cells 0 and 1 in the first row, 4 alone in the third at the leading edge.
        EXPECT_EQ(cells[0]->width(), 220);
        EXPECT_EQ(cells[0]->y(), cells[1]->y());
        EXPECT_EQ(cells[4]->y(), cells[2]->y() + cells[2]->height() + 10);
        // In right-to-left the leading column is the right one, at 220 + 12 = 232.
        const int leadingX = dir == Qt::LeftToRight ? 0 : 232;
        EXPECT_EQ(cells[0]->x(), leadingX);
        EXPECT_EQ(cells[4]->x(), leadingX);
        EXPECT_EQ(cells[1]->x(), 232 - leadingX);
        // Five cells in two columns make three rows: 3·30 plus two gaps of 10 gives 110.
        EXPECT_EQ(grid->heightForWidth(452), 3 * 30 + 2 * 10);
    }
}
