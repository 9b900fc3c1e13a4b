// The battery page with a fake battery: the spinner until the first reading, then the content or
// the no-battery state; readings made off the main thread, every 30 seconds; and its pictures.
#include "screens/BatteryHealthView.h"

#include "support/Render.h"
#include "support/ScopedEnvironment.h"
#include "ui/Theme.h"
#include "ui/UiLanguage.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ctime>

namespace {

// Same layout as the model tests' packed day: years since 1980 in bits 9–15, month in 5–8, day in
// 0–4.
qint64 packed(int year, int month, int day) { return (qint64(year - 1980) << 9) | (qint64(month) << 5) | qint64(day); }

// A battery above its design capacity. 5103 / 5000 gives a health of 1.0206, under the 1.5 limit,
// so the model keeps it as a fraction over 100%. It is charging on a 65 W adapter and has a rated
// cycle count.
BatteryHealthReport newBattery()
{
    BatteryHealthReport r;
    r.maxCapacity = 5103;
    r.designCapacity = 5000;
    r.healthPercent = 5103.0 / 5000.0;
    r.cycleCount = 12;
    r.designCycleCount = 1000;
    r.condition = QStringLiteral("Normal");
    r.temperatureCelsius = 29.8;
    r.chargePercent = 0.87;
    r.isCharging = true;
    r.isPluggedIn = true;
    r.adapterWatts = 65;
    r.manufactureDate = BatteryHealthProbe::manufactureDate(packed(2026, 9, 3));
    return r;
}

// A worn battery. 3420 / 5000 is 0.684, between 0.60 and 0.80, which the model tints as warning.
// It has no rated cycle count and no adapter wattage, and both power flags are false, so several
// tiles fall back to their shorter texts or the dash.
BatteryHealthReport wornBattery()
{
    BatteryHealthReport r;
    r.maxCapacity = 3420;
    r.designCapacity = 5000;
    r.healthPercent = 3420.0 / 5000.0;
    r.cycleCount = 812;
    r.condition = QStringLiteral("Service recommended");
    r.temperatureCelsius = 34.1;
    r.chargePercent = 0.41;
    r.manufactureDate = BatteryHealthProbe::manufactureDate(packed(2023, 11, 15));
    return r;
}

// A battery the test answers for: each reading waits until the test lets it through.
struct GatedBattery {
    // Starts at zero, so no reading passes until the test calls release; each release lets exactly
    // one reading through.
    QSemaphore gate;
    // Counts the readings let through; atomic because the reader runs off the main thread.
    std::atomic<int> reads{0};
    // The thread the last reading ran on, kept so a test can show it was not the main thread.
    std::atomic<QThread*> thread{nullptr};
    // Must be set before the matching release so the reading that passes returns it.
    std::optional<BatteryHealthReport> report;  // set before letting a reading through

    BatteryHealthView::Reader reader()
    {
        // The lambda captures this, so the GatedBattery must outlive every reading the view
        // starts; each test that uses one declares it before the view.
        return [this](const Localization&) -> std::optional<BatteryHealthReport> {
            thread = QThread::currentThread();
            // Never hangs the test run: a reading not let through in time reads as no battery.
            if (!gate.tryAcquire(1, 10000)) return std::nullopt;
            ++reads;
            return report;
        };
    }
};

// The spy counts only emissions made after it exists. wait runs the event loop for up to 10
// seconds and returns false on timeout, so a lost reading fails the assertion instead of hanging
// the run.
bool waitForReading(BatteryHealthView& view)
{
    QSignalSpy spy(&view, &BatteryHealthView::readingArrived);
    return spy.wait(10000);
}

// Returns the first visible page among the three named children, or nullptr when none is visible,
// as when the view itself is not shown, since isVisible needs every ancestor shown.
QWidget* visiblePage(BatteryHealthView& view)
{
    for (const char* name : {"loading", "emptyState", "scroll"})
        if (auto* w = view.findChild<QWidget*>(QString::fromLatin1(name)); w && w->isVisible()) return w;
    return nullptr;
}

class BatteryHealthViewTest : public ::testing::Test {
protected:
    // Reduced motion is forced for each test; TearDown clears it and any forced appearance so
    // later tests start from the theme's own choice.
    void SetUp() override { Theme::setReduceMotion(true); }
    void TearDown() override
    {
        Theme::setReduceMotion(std::nullopt);
        Theme::setForcedAppearance(std::nullopt);
    }
};

TEST_F(BatteryHealthViewTest, SpinnerThenContent)
{
    GatedBattery battery;
    battery.report = wornBattery();
    BatteryHealthView view(battery.reader());
    view.resize(900, 700);
    view.show();
    // Lets the view handle its show events while the reading is still held at the gate.
    QApplication::processEvents();
    // The reading is held up, and the window goes on: the spinner shows.
    EXPECT_EQ(view.state(), BatteryHealthView::State::loading);
    EXPECT_TRUE(view.isReading());
    ASSERT_NE(visiblePage(view), nullptr);
    EXPECT_EQ(visiblePage(view)->objectName(), QStringLiteral("loading"));

    // Lets the one held reading through; waitForReading then needs its result to come back to the
    // view.
    battery.gate.release();
    ASSERT_TRUE(waitForReading(view));
    // The reader recorded its thread, which must differ from the thread running the test.
    EXPECT_NE(battery.thread.load(), QThread::currentThread());
    EXPECT_EQ(view.state(), BatteryHealthView::State::content);
    EXPECT_EQ(visiblePage(view)->objectName(), QStringLiteral("scroll"));
    ASSERT_NE(view.content(), nullptr);
    // The values are the model's texts for wornBattery: 812 stands alone for want of a rated
    // count, 34.1 keeps one digit, 0.41 shows as 41%, both flags false give On battery, and the
    // dash fills the tile that has no reading.
    EXPECT_EQ(view.content()->tileValues(), (QStringList{QStringLiteral("812"), QStringLiteral("34.1°C"), QStringLiteral("41%"),
                                                         QStringLiteral("On battery"), QStringLiteral("—"),
                                                         QStringLiteral("Nov 15, 2023")}));
    EXPECT_EQ(view.content()->tileSymbol(3), QStringLiteral("bolt.slash"));
}

TEST_F(BatteryHealthViewTest, SpinnerThenNoBattery)
{
    GatedBattery battery;  // no report: a desktop
    BatteryHealthView view(battery.reader());
    view.resize(900, 700);
    view.show();
    QApplication::processEvents();
    EXPECT_EQ(view.state(), BatteryHealthView::State::loading);
    battery.gate.release();
    ASSERT_TRUE(waitForReading(view));
    // A nullopt report puts the page into the no-battery state and leaves it without a model.
    EXPECT_EQ(view.state(), BatteryHealthView::State::noBattery);
    ASSERT_NE(visiblePage(view), nullptr);
    EXPECT_EQ(visiblePage(view)->objectName(), QStringLiteral("emptyState"));
    EXPECT_EQ(visiblePage(view)->findChild<QLabel*>(QStringLiteral("title"))->text(), QStringLiteral("This Mac has no battery"));
    EXPECT_FALSE(view.model().has_value());
}

// readNow starts a fresh reading each time, and the gate needs one release per reading, so three
// releases give exactly three reads.
TEST_F(BatteryHealthViewTest, LaterReadingsSwitchBetweenContentAndNoBattery)
{
    GatedBattery battery;
    battery.report = newBattery();
    BatteryHealthView view(battery.reader());
    battery.gate.release();
    ASSERT_TRUE(waitForReading(view));
    EXPECT_EQ(view.state(), BatteryHealthView::State::content);

    battery.report.reset();
    view.readNow();
    battery.gate.release();
    ASSERT_TRUE(waitForReading(view));
    EXPECT_EQ(view.state(), BatteryHealthView::State::noBattery);

    battery.report = wornBattery();
    view.readNow();
    battery.gate.release();
    ASSERT_TRUE(waitForReading(view));
    EXPECT_EQ(view.state(), BatteryHealthView::State::content);
    ASSERT_TRUE(view.model());
    EXPECT_EQ(view.model()->cycleCount, 812);
    EXPECT_EQ(battery.reads.load(), 3);
}

TEST_F(BatteryHealthViewTest, ReadsAgainThirtySecondsAfterEachReadingWhetherShownOrNot)
{
    GatedBattery battery;
    battery.report = newBattery();
    BatteryHealthView view(battery.reader());
    // While a reading is on its way, no second one is lined up behind it.
    EXPECT_FALSE(view.pollTimer().isActive());
    battery.gate.release();
    ASSERT_TRUE(waitForReading(view));
    // The timer is single-shot and armed only once a reading arrives, so the 30 seconds are
    // counted from the end of the previous reading.
    EXPECT_TRUE(view.pollTimer().isActive());
    EXPECT_TRUE(view.pollTimer().isSingleShot());
    EXPECT_EQ(view.pollTimer().intervalAsDuration(), std::chrono::milliseconds(30000));
    view.show();
    view.hide();  // hidden or minimised: the page still exists, so it still reads
    EXPECT_TRUE(view.pollTimer().isActive());
}

TEST_F(BatteryHealthViewTest, APageGoneBeforeItsReadingReturnsIsLeftAlone)
{
    GatedBattery battery;
    battery.report = newBattery();
    QSemaphore finished;
    // Wraps the gated reader so that finished is released once the reading returns, which lets the
    // test tell when the worker is done after the view is gone.
    auto reader = [&battery, &finished, inner = battery.reader()](const Localization& l) {
        auto r = inner(l);
        finished.release();
        return r;
    };
    {
        // The view is destroyed at the end of this block while its reading is still held at the
        // gate.
        BatteryHealthView view(reader);
        EXPECT_TRUE(view.isReading());
    }
    battery.gate.release();
    // Waits up to 10 seconds for the orphaned reading to finish; battery and finished are declared
    // outside the block, so the lambda's references stay valid.
    ASSERT_TRUE(finished.tryAcquire(1, 10000));
    QApplication::processEvents();  // the result has no one to go to: nothing happens
    // Passes as long as nothing above fails or crashes while the late result is processed.
    SUCCEED();
}

TEST_F(BatteryHealthViewTest, ReadsInTheInterfaceLanguage)
{
    // Atomic because the reader sets it on the worker thread and the test reads it on the main
    // one.
    std::atomic<bool> arabic{false};
    // Makes Arabic the interface language for this test's scope; the check below shows the view
    // hands it to its reader.
    UiLanguage::Override language(Localization::forCode(QStringLiteral("ar"), QStringLiteral("en_US")));
    BatteryHealthView view([&arabic](const Localization& l) -> std::optional<BatteryHealthReport> {
        arabic = l.code == QStringLiteral("ar");
        return std::nullopt;
    });
    // This reader is not gated, so the first reading starts and finishes on its own.
    ASSERT_TRUE(waitForReading(view));
    EXPECT_TRUE(arabic.load());
}

TEST_F(BatteryHealthViewTest, ALanguageSwitchReadsAgainForTheTranslatedCondition)
{
    std::atomic<int> reads{0};
    std::atomic<bool> german{false};
    BatteryHealthView view([&](const Localization& l) -> std::optional<BatteryHealthReport> {
        ++reads;
        german = l.code == QStringLiteral("de");
        return wornBattery();
    });
    ASSERT_TRUE(waitForReading(view));
    // German is set first so that the reading started by the LanguageChange event below receives
    // it.
    UiLanguage::Override language(Localization::forCode(QStringLiteral("de"), QStringLiteral("de_DE")));
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(&view, &change);
    ASSERT_TRUE(waitForReading(view));
    EXPECT_EQ(reads.load(), 2);
    EXPECT_TRUE(german.load());
    ASSERT_NE(view.content(), nullptr);
    // Index 1 is the temperature tile; its German decimal comma and spaced unit show that the
    // content was rebuilt in the new locale.
    EXPECT_EQ(view.content()->tileValues()[1], QStringLiteral("34,1 °C"));  // rebuilt in the new locale
}

// The model test's zone check, run through the whole view: the day must come out as the 15th even
// where midnight UTC is still the 14th.
TEST_F(BatteryHealthViewTest, ManufactureDayInNewYork)
{
    bool arrived = false;
    QStringList values;
    {
        ScopedEnvironment zone;
        zone.set("TZ", "America/New_York");
        tzset();
        GatedBattery battery;
        battery.report = wornBattery();  // made 15 November 2023
        BatteryHealthView view(battery.reader());
        battery.gate.release();
        arrived = waitForReading(view);
        // Copied inside the scope so that view and battery are gone and TZ is restored before any
        // assertion runs; the list stays empty if no content appeared.
        values = view.content() ? view.content()->tileValues() : QStringList();
    }
    // Makes the C library re-read the restored TZ for the tests that follow.
    tzset();
    ASSERT_TRUE(arrived);
    // Six tiles, with the manufacture day last.
    ASSERT_EQ(values.size(), 6);
    EXPECT_EQ(values[5], QStringLiteral("Nov 15, 2023"));
}

// ---- Pictures ---------------------------------------------------------------------------------

struct RenderCase {
    const char* battery;  // "new", "worn", "linux" or "none"
    const char* language;
    Theme::Appearance appearance;
};

// Maps a case's battery name to a report; any other name, none among them, gives nullopt and so
// the no-battery page.
std::optional<BatteryHealthReport> reportFor(const std::string& kind)
{
    if (kind == "new") return newBattery();
    if (kind == "worn") return wornBattery();
    if (kind == "linux") {
        // What a Linux laptop typically gives: no rated cycles, no date, no adapter power.
        BatteryHealthReport r;
        r.maxCapacity = 4200;
        r.designCapacity = 5000;
        r.healthPercent = 0.84;
        r.cycleCount = 312;
        r.condition = QStringLiteral("Normal");
        r.chargePercent = 1.0;
        r.isPluggedIn = true;
        return r;
    }
    return std::nullopt;
}

class BatteryHealthRender : public ::testing::TestWithParam<RenderCase> {
protected:
    void SetUp() override { Theme::setReduceMotion(true); }
    void TearDown() override
    {
        Theme::setReduceMotion(std::nullopt);
        Theme::setForcedAppearance(std::nullopt);
    }
};

TEST_P(BatteryHealthRender, Renders)
{
    const RenderCase& c = GetParam();
    const Localization l = Localization::forCode(c.language, QStringLiteral("en_US"));
    UiLanguage::Override language(l);
    const std::optional<BatteryHealthReport> report = reportFor(c.battery);
    // An ungated reader holding its own copy of the report, so each reading returns the same case
    // at once.
    BatteryHealthView view([report](const Localization&) { return report; });
    ASSERT_TRUE(waitForReading(view));
    // renderToPng draws the view at the given size, language and appearance and returns the file
    // path; the check is only that a readable image came out.
    const QString path = renderToPng(view, QSize(1000, 760), c.language, c.appearance, QStringLiteral("battery-%1").arg(c.battery));
    EXPECT_FALSE(QImage(path).isNull());
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, BatteryHealthRender,
    ::testing::Values(RenderCase{"new", "en", Theme::Appearance::Light}, RenderCase{"new", "en", Theme::Appearance::Dark},
                      RenderCase{"new", "ar", Theme::Appearance::Light}, RenderCase{"new", "ar", Theme::Appearance::Dark},
                      RenderCase{"worn", "en", Theme::Appearance::Light}, RenderCase{"worn", "en", Theme::Appearance::Dark},
                      RenderCase{"worn", "ar", Theme::Appearance::Light}, RenderCase{"worn", "ar", Theme::Appearance::Dark},
                      RenderCase{"linux", "en", Theme::Appearance::Light}, RenderCase{"linux", "de", Theme::Appearance::Light},
                      RenderCase{"none", "en", Theme::Appearance::Light}, RenderCase{"none", "en", Theme::Appearance::Dark},
                      RenderCase{"none", "ar", Theme::Appearance::Light}, RenderCase{"none", "ar", Theme::Appearance::Dark}),
    [](const auto& info) {
        // Builds names such as worn_ar_dark; gtest allows only letters, digits and underscores in
        // them, so the battery and language strings must stay that way.
        return std::string(info.param.battery) + "_" + info.param.language +
               (info.param.appearance == Theme::Appearance::Dark ? "_dark" : "_light");
    });

// The column keeps to 1000 and centres in a wide pane; in a narrow one the grid takes fewer
// columns and the footnote wraps.
TEST_F(BatteryHealthViewTest, RendersWideAndNarrow)
{
    const std::optional<BatteryHealthReport> report = wornBattery();
    BatteryHealthView view([report](const Localization&) { return report; });
    ASSERT_TRUE(waitForReading(view));
    // The same view is rendered at 1400 wide, past the 1000 column, and then at 560, where the
    // grid has to reflow.
    EXPECT_FALSE(QImage(renderToPng(view, QSize(1400, 700), QStringLiteral("en"), Theme::Appearance::Light,
                                    QStringLiteral("battery-wide"))).isNull());
    EXPECT_FALSE(QImage(renderToPng(view, QSize(560, 900), QStringLiteral("en"), Theme::Appearance::Light,
                                    QStringLiteral("battery-narrow"))).isNull());
}

TEST_F(BatteryHealthViewTest, RendersTheSpinner)
{
    GatedBattery battery;
    BatteryHealthView view(battery.reader());
    // No release has happened yet, so this picture shows the loading state.
    const QString path = renderToPng(view, QSize(600, 400), QStringLiteral("en"), Theme::Appearance::Light, QStringLiteral("battery-loading"));
    EXPECT_FALSE(QImage(path).isNull());
    // Lets the held reading finish before the test ends, so no reading is still waiting on the
    // gate when battery is destroyed.
    battery.gate.release();
    ASSERT_TRUE(waitForReading(view));
}

}  // namespace

// A screen reader hears the health percentage as the ring's value, not as its description.
TEST_F(BatteryHealthViewTest, TheRingsPercentageIsItsValue)
{
    GatedBattery battery;
    battery.report = wornBattery();
    BatteryHealthView view(battery.reader());
    view.resize(900, 700);
    view.show();
    battery.gate.release();
    ASSERT_TRUE(waitForReading(view));
    QWidget* ring = view.findChild<QWidget*>(QStringLiteral("healthRing"));
    ASSERT_NE(ring, nullptr);
    // The ring's accessible interface must report the progress-bar role.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(ring);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::ProgressBar);
    // The description stays empty and the name must not contain the value, so the percentage is
    // spoken once, as the value.
    EXPECT_TRUE(iface->text(QAccessible::Description).isEmpty());
    EXPECT_FALSE(iface->text(QAccessible::Value).isEmpty());
    EXPECT_FALSE(iface->text(QAccessible::Name).contains(iface->text(QAccessible::Value)));
    QAccessibleValueInterface* value = iface->valueInterface();
    ASSERT_NE(value, nullptr);
    // The value interface must give a number above 0 and at most 100.
    EXPECT_GT(value->currentValue().toDouble(), 0.0);
    EXPECT_LE(value->currentValue().toDouble(), 100.0);
    // qRound makes the check independent of how many decimals the value text shows; only the
    // rounded number has to appear in it.
    EXPECT_TRUE(iface->text(QAccessible::Value).contains(QString::number(qRound(value->currentValue().toDouble()))))
        << iface->text(QAccessible::Value).toStdString();
}
