// Reading the desktop's animation setting from its portal: asked ahead without waiting, the
// answer taken when first needed, and an announcement newer than an answer on its way wins.
#include "platform/DesktopSettings.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QProcess>
#include <QSemaphore>
#include <QThread>

#include <gtest/gtest.h>

namespace {
// The portal's settings interface, answering Read once the test lets it.
class StandInPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    QSemaphore mayAnswer;
    QSemaphore asked;
    QVariant value;

public slots:
    QDBusVariant Read(const QString& group, const QString& key)
    {
        lastGroup = group;
        lastKey = key;
        asked.release();
        mayAnswer.acquire();
        // Newer portals wrap the value twice.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(value)));
    }

public:
    QString lastGroup, lastKey;
};

class PortalReadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        daemon_.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--nopidfile", "--print-address=1"});
        if (!daemon_.waitForStarted(3000) || !daemon_.waitForReadyRead(3000)) GTEST_SKIP() << "no dbus-daemon here";
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        // The portal answers on a thread of its own, as another process would: the test's
        // thread may wait for the answer.
        portalThread_.start();
        portal_.moveToThread(&portalThread_);
    }
    void TearDown() override
    {
        portal_.mayAnswer.release(8);
        portalThread_.quit();
        portalThread_.wait();
        for (const char* name : {"settings-test-app", "settings-test-portal"}) QDBusConnection::disconnectFromBus(QString::fromLatin1(name));
        daemon_.kill();
        daemon_.waitForFinished(3000);
    }
    QDBusConnection app() { return QDBusConnection::connectToBus(address_, QStringLiteral("settings-test-app")); }
    void servePortal()
    {
        QDBusConnection bus = QDBusConnection::connectToBus(address_, QStringLiteral("settings-test-portal"));
        ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
        ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal_, QDBusConnection::ExportAllSlots));
    }

    QProcess daemon_;
    QString address_;
    QThread portalThread_;
    StandInPortal portal_;
};
}  // namespace

TEST_F(PortalReadTest, TheQuestionAskedAheadIsAnsweredWhenFirstNeeded)
{
    servePortal();
    portal_.value = false;
    DesktopSettings::PortalRead read(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"));
    EXPECT_FALSE(read.asked());
    ASSERT_TRUE(read.ask(app()));
    // The portal holds its answer until the question has returned: asking did not wait for it.
    ASSERT_TRUE(portal_.asked.tryAcquire(1, 3000));
    EXPECT_TRUE(read.asked());
    EXPECT_FALSE(read.ask(app()));  // once is enough
    portal_.mayAnswer.release();
    EXPECT_EQ(read.value(), std::optional<bool>(false));
    EXPECT_EQ(portal_.lastGroup, QStringLiteral("org.gnome.desktop.interface"));
    EXPECT_EQ(portal_.lastKey, QStringLiteral("enable-animations"));
    EXPECT_EQ(read.value(), std::optional<bool>(false));  // kept, not asked again
    EXPECT_FALSE(portal_.asked.tryAcquire(1, 50));
}

TEST_F(PortalReadTest, AnAnnouncementWhileTheAnswerIsOnItsWayIsNewerAndWins)
{
    servePortal();
    portal_.value = false;
    DesktopSettings::PortalRead read(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"));
    ASSERT_TRUE(read.ask(app()));
    ASSERT_TRUE(portal_.asked.tryAcquire(1, 3000));
    EXPECT_TRUE(read.supersede(true));
    portal_.mayAnswer.release();
    EXPECT_EQ(read.value(), std::optional<bool>(true));
    EXPECT_FALSE(read.supersede(true));  // no change
}

TEST_F(PortalReadTest, NoPortalOrNoBusIsNoAnswer)
{
    DesktopSettings::PortalRead none(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"));
    ASSERT_TRUE(none.ask(app()));
    EXPECT_EQ(none.value(), std::nullopt);

    DesktopSettings::PortalRead unconnected(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"));
    EXPECT_FALSE(unconnected.ask(QDBusConnection(QStringLiteral("settings-test-nowhere"))));
    EXPECT_TRUE(unconnected.asked());
    EXPECT_EQ(unconnected.value(), std::nullopt);
}

#include "DesktopSettingsTest.moc"
