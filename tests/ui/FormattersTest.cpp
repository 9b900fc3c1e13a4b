/*
 * Pins down the text Formatters gives for percentages, transfer rates and dates in each offered
 * language and region. It also checks how AppLinks builds the website's pages and a mailto contact
 * from a base address and a mail address. Most cases pass an explicit Localization. The others
 * read the current language or set TZ through a ScopedEnvironment that restores the variable when
 * its block ends.
 */
#include "ui/AppLinks.h"
#include "ui/Formatters.h"
#include "ui/UiLanguage.h"

#include "app/LanguageManager.h"
#include "support/ScopedEnvironment.h"

#include <QTimeZone>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {
// Pairs each language with the en_US region, so that only the language varies between cases.
Localization lang(const char* code) { return Localization::forCode(code, "en_US"); }
// The ten Arabic-Indic digits from zero to nine, so mid(n, 1) is the digit n. The Arabic cases
// expect numbers in these digits.
const QString arabicDigits = QString::fromUtf8("٠١٢٣٤٥٦٧٨٩");
}  // namespace

TEST(Formatters, PercentInEnglishRoundsHalfToEvenAndDoesNotClamp)
{
    // 0.125 gives 12 and 0.375 gives 38: 12.5 goes down and 37.5 goes up, each to its even
    // neighbour. 1.2 stays 120 rather than 100, and NaN shows as zero.
    const struct {
        double fraction;
        const char* text;
    } cases[] = {{0.5, "50%"}, {0.123, "12%"}, {1.2, "120%"}, {0, "0%"}, {0.125, "12%"}, {0.375, "38%"}, {-0.25, "-25%"},
                 {std::nan(""), "0%"}};
    for (const auto& c : cases) EXPECT_EQ(Formatters::percent(c.fraction, lang("en")), QString::fromUtf8(c.text)) << c.fraction;
}

TEST(Formatters, PercentFollowsTheInterfaceLanguage)
{
    // French and German put a no-break space before the sign and Turkish puts the sign first.
    // Arabic uses its own digits and percent sign, followed by a trailing mark.
    const struct {
        const char* code;
        const char* text;
    } cases[] = {{"fr", "50\u00a0%"}, {"de", "50\u00a0%"}, {"tr", "%50"}, {"ar", "٥٠٪؜"}, {"en", "50%"}};
    for (const auto& c : cases) EXPECT_EQ(Formatters::percent(0.5, lang(c.code)), QString::fromUtf8(c.text)) << c.code;

    // Every offered language gives a text with the number in its own digits.
    for (const AppLanguage& language : AppLanguage::all()) {
        const QString text = Formatters::percent(0.42, Localization::forCode(language.code, "en_US"));
        SCOPED_TRACE(language.code.toStdString() + " " + text.toStdString());
        const bool arabic = language.code == "ar";
        // 0.42 gives forty-two, which in Arabic is digit four then digit two, taken from
        // arabicDigits by position.
        EXPECT_TRUE(text.contains(arabic ? arabicDigits.mid(4, 1) + arabicDigits.mid(2, 1) : QStringLiteral("42")));
    }
}

TEST(Formatters, PercentReadsTheCurrentLanguageAtEveryCall)
{
    {
        // The override holds only inside this block. Afterwards the call without a Localization
        // must give English again, so the language is read at each call.
        UiLanguage::Override ar(lang("ar"));
        EXPECT_TRUE(Formatters::percent(0.5).contains(arabicDigits.mid(5, 1)));
    }
    EXPECT_EQ(Formatters::percent(0.5), "50%");
}

TEST(Formatters, ThroughputTruncatesAndUsesFileStyleByteCounts)
{
    const Localization en = lang("en");
    EXPECT_EQ(Formatters::throughput(0, en), "0 bytes/s");  // zero in digits, not spelled out
    EXPECT_EQ(Formatters::throughput(999.9, en), "999 bytes/s");
    EXPECT_EQ(Formatters::throughput(1500.7, en), Formatters::throughput(1500, en));
    // 1500.7 is first cut to 1500, then scaled by 1000 and rounded to 2 KB. That is why both calls
    // above give the same text.
    EXPECT_EQ(Formatters::throughput(1500.7, en), "2 KB/s");
    EXPECT_EQ(Formatters::throughput(2'500'000, en), "2.5 MB/s");  // multiples of 1000
    EXPECT_TRUE(Formatters::throughput(-2000, en).startsWith('-'));
    EXPECT_TRUE(Formatters::throughput(-0.5, en) == "0 bytes/s");  // truncated toward zero
}

TEST(Formatters, ThroughputOutsideTheIntegerRangeShowsADash)
{
    // 9223372036854775808.0 is 2^63, one past the largest 64-bit signed integer, so it cannot be
    // converted. The rest are NaN, the infinities and values far out of range. -2^63 is itself
    // representable, so it must still format.
    const double cases[] = {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                            9223372036854775808.0, 1e300, -1e300};
    for (double rate : cases) EXPECT_EQ(Formatters::throughput(rate, lang("en")), QString::fromUtf8("—")) << rate;
    // The lowest convertible value still formats.
    EXPECT_TRUE(Formatters::throughput(-9223372036854775808.0, lang("en")).endsWith("/s"));
}

TEST(Formatters, ThroughputInEveryLanguage)
{
    for (const AppLanguage& language : AppLanguage::all()) {
        const Localization l = Localization::forCode(language.code, "en_US");
        const QString zero = Formatters::throughput(0, l);
        SCOPED_TRACE(language.code.toStdString() + " " + zero.toStdString());
        EXPECT_FALSE(zero.isEmpty());
        // Zero must appear as a digit of the language's own script, and no literal %@ may be left
        // in the text.
        EXPECT_TRUE(zero.contains(language.code == "ar" ? arabicDigits.left(1) : QStringLiteral("0")));
        EXPECT_FALSE(zero.contains("%@"));
    }
}

TEST(Formatters, DateWithAndWithoutTimeOfDay)
{
    // 14:07 UTC stays on 5 March in every zone these tests set, because Tokyo, nine hours ahead,
    // gives 23:07.
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 7), Qt::UTC);
    const QString day = Formatters::date(when, false, lang("en"));
    const QString withTime = Formatters::date(when, true, lang("en"));
    EXPECT_TRUE(day.contains("2024")) << day.toStdString();
    EXPECT_TRUE(day.contains("Mar")) << day.toStdString();  // abbreviated month
    EXPECT_FALSE(day.contains(':'));
    EXPECT_TRUE(withTime.startsWith(day)) << withTime.toStdString();
    EXPECT_TRUE(withTime.contains(':'));
    // German in Germany writes a 24-hour clock.
    const QString de = Formatters::date(when, true, Localization::forCode("de", "de_DE"));
    EXPECT_TRUE(de.contains("2024")) << de.toStdString();
    EXPECT_FALSE(de.contains("PM"));
    const QString ar = Formatters::date(when, false, lang("ar"));
    // Arabic with the en_US region still writes the year in Arabic-Indic digits. mid(2, 1) is the
    // digit two.
    EXPECT_TRUE(ar.contains(arabicDigits.mid(2, 1))) << ar.toStdString();
}

TEST(Formatters, DateNamesTheMonthInEveryLanguage)
{
    // Locales whose medium date pattern is numeric (de, ar, ko) still get the month's name.
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 7), Qt::UTC);
    // Each expected text is compared whole, so spacing matters. The Russian case has a narrow
    // no-break space before its abbreviation.
    const struct {
        const char* code;
        const char* region;
        const char* text;
    } cases[] = {{"en", "en_US", "Mar 5, 2024"},       {"de", "de_DE", "5. März 2024"}, {"ar", "en_US", "٥ مارس ٢٠٢٤"},
                 {"ko", "en_US", "2024년 3월 5일"},     {"ja", "en_US", "2024年3月5日"}, {"ru", "en_US", "5 мар. 2024\u202fг."},
                 {"pt-BR", "en_US", "5 de mar. de 2024"}};
    for (const auto& c : cases)
        EXPECT_EQ(Formatters::date(when, false, Localization::forCode(c.code, c.region)), QString::fromUtf8(c.text)) << c.code;
}

TEST(Formatters, DateFollowsALaterChangeOfTheTimeZone)
{
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 7), Qt::UTC);
    const Localization de = Localization::forCode("de", "de_DE");
    QString utc, tokyo;
    {
        ScopedEnvironment zone;
        zone.set("TZ", "UTC");
        utc = Formatters::date(when, true, de);
        // The same Localization is used across a zone change, and the second call must see Tokyo's
        // 23:07 rather than the earlier 14:07.
        zone.set("TZ", "Asia/Tokyo");
        tokyo = Formatters::date(when, true, de);
    }
    EXPECT_TRUE(utc.endsWith("14:07")) << utc.toStdString();
    EXPECT_TRUE(tokyo.endsWith("23:07")) << tokyo.toStdString();
}

// Each language and style keeps its own format, and every call still takes the zone of that
// moment: back to the first zone, other languages and styles in between.
TEST(Formatters, DatesInterleavedAcrossLanguagesStylesAndZones)
{
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 7), Qt::UTC);
    const Localization de = Localization::forCode("de", "de_DE");
    QString deUtc, enDay, deTokyo, enTokyo, deAgain, deDay, enAgain;
    {
        ScopedEnvironment zone;
        zone.set("TZ", "UTC");
        deUtc = Formatters::date(when, true, de);
        enDay = Formatters::date(when, false, lang("en"));
        zone.set("TZ", "Asia/Tokyo");
        deTokyo = Formatters::date(when, true, de);
        enTokyo = Formatters::date(when, true, lang("en"));
        // Returning to UTC after Tokyo must give exactly the first German text again.
        zone.set("TZ", "UTC");
        deAgain = Formatters::date(when, true, de);
        deDay = Formatters::date(when, false, de);
        enAgain = Formatters::date(when, false, lang("en"));
    }
    EXPECT_TRUE(deUtc.endsWith("14:07")) << deUtc.toStdString();
    EXPECT_TRUE(deTokyo.endsWith("23:07")) << deTokyo.toStdString();
    EXPECT_EQ(deAgain, deUtc);
    // English uses a 12-hour clock, so Tokyo's 23:07 shows as 11:07.
    EXPECT_TRUE(enTokyo.contains("11:07")) << enTokyo.toStdString();
    EXPECT_EQ(enDay, "Mar 5, 2024");
    EXPECT_EQ(enAgain, enDay);
    EXPECT_EQ(deDay, QString::fromUtf8("5. März 2024"));
}

TEST(AppLinks, PagesShareTheWebsiteHostAndDifferOnlyByPath)
{
    // The base address carries a path, a query and a fragment. The expected pages keep only its
    // scheme and host, adding a fixed path for terms and privacy.
    const auto links = AppLinks::make("https://quorlent.example.com/some/path?x=1#top", "help@example.com");
    EXPECT_EQ(links.website.toString(), "https://quorlent.example.com/");
    EXPECT_EQ(links.terms.toString(), "https://quorlent.example.com/terms");
    EXPECT_EQ(links.privacy.toString(), "https://quorlent.example.com/privacy");
    EXPECT_EQ(links.contact.toString(), "mailto:help@example.com");
    for (const QUrl& page : {links.website, links.terms, links.privacy}) {
        EXPECT_EQ(page.host(), links.website.host());
        EXPECT_EQ(page.scheme(), "https");
        EXPECT_FALSE(page.hasQuery());
        EXPECT_FALSE(page.hasFragment());
    }
}

TEST(AppLinks, BuildConfigurationGivesValidAddresses)
{
    // These addresses come from the build, so only their shape is checked: valid, with a scheme,
    // and with the terms page on the website's host.
    for (const QUrl* u : {&AppLinks::website(), &AppLinks::terms(), &AppLinks::privacy(), &AppLinks::contact()}) {
        EXPECT_TRUE(u->isValid()) << u->toString().toStdString();
        EXPECT_FALSE(u->scheme().isEmpty());
    }
    EXPECT_EQ(AppLinks::contact().scheme(), "mailto");
    EXPECT_FALSE(AppLinks::website().host().isEmpty());
    EXPECT_EQ(AppLinks::terms().host(), AppLinks::website().host());
}
