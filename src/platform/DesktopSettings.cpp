#include "platform/DesktopSettings.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariant>

namespace {
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGroup = QStringLiteral("org.gnome.desktop.interface");
const QString kAnimations = QStringLiteral("enable-animations");
// A silent bus must not stall the first animation for long.
constexpr int kTimeoutMs = 300;

// The portal wraps values in one or two variants, depending on its version.
std::optional<bool> boolean(QVariant v)
{
    for (int depth = 0; depth < 3 && v.userType() == qMetaTypeId<QDBusVariant>(); ++depth)
        v = v.value<QDBusVariant>().variant();
    if (v.typeId() != QMetaType::Bool) return std::nullopt;
    return v.toBool();
}

DesktopSettings::PortalRead& animations()
{
    static DesktopSettings::PortalRead read(kGroup, kAnimations);
    return read;
}
}  // namespace

namespace DesktopSettings {

PortalRead::PortalRead(QString group, QString key) : group_(std::move(group)), key_(std::move(key)) {}

bool PortalRead::asked() const { return answered_ || pending_; }

bool PortalRead::ask(const QDBusConnection& bus)
{
    if (asked()) return false;
    if (!bus.isConnected()) {
        answered_ = true;
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    call << group_ << key_;
    pending_ = bus.asyncCall(call, kTimeoutMs);
    return true;
}

std::optional<bool> PortalRead::value()
{
    if (!asked()) ask(QDBusConnection::sessionBus());
    if (pending_) {
        pending_->waitForFinished();
        const QDBusMessage reply = pending_->reply();
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) value_ = boolean(reply.arguments().first());
        pending_.reset();
        answered_ = true;
    }
    return value_;
}

bool PortalRead::supersede(std::optional<bool> value)
{
    // An announcement is newer than an answer still on its way: that answer is dropped.
    pending_.reset();
    answered_ = true;
    if (value_ == value) return false;
    value_ = value;
    return true;
}

std::optional<bool> animationsEnabled()
{
    readAhead();
    return animations().value();
}

void readAhead()
{
    if (animations().asked()) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Follow later changes too, even when the first read finds no portal yet.
    if (animations().ask(bus)) followChanges(bus);
}

bool followChanges(const QDBusConnection& bus)
{
    QDBusConnection connection = bus;
    return connection.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), &Changes::shared(),
                              SLOT(onSettingChanged(QString, QString, QDBusVariant)));
}

void applySettingChanged(const QString& group, const QString& key, const QVariant& value)
{
    if (group != kGroup || key != kAnimations) return;
    const std::optional<bool> now = boolean(value);
    if (!now) return;  // a value of another type says nothing about animations
    if (animations().supersede(now)) emit Changes::shared().animationsEnabledChanged();
}

Changes& Changes::shared()
{
    static Changes changes;
    return changes;
}

void Changes::onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    applySettingChanged(group, key, QVariant::fromValue(value));
}

}  // namespace DesktopSettings
