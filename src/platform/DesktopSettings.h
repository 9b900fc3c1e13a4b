#pragma once

#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QObject>
#include <QVariant>

#include <optional>

// Desktop-wide interface settings that Qt does not expose.
namespace DesktopSettings {
// Whether the desktop wants interface animations (GNOME's "enable-animations", read
// through the desktop portal on the session bus). Absent when no desktop answers.
// Read once (a short time-out keeps a silent bus from stalling start-up), then kept
// current from the portal's SettingChanged announcements while the application runs.
std::optional<bool> animationsEnabled();

// Asks the portal now without waiting for its answer, for a start that has other things to do
// meanwhile (and follows its announcements from then on); animationsEnabled() takes the answer,
// waiting only for what is left of it. Once is enough: later calls do nothing.
void readAhead();

// One boolean setting read from the portal: asked without waiting, its answer taken when first
// needed, and replaced by whatever the portal announces later.
class PortalRead {
public:
    PortalRead(QString group, QString key);
    // Sends the question on `bus`; true when it was sent (not asked or answered before).
    bool ask(const QDBusConnection& bus);
    // Whether it was asked (or answered by an announcement) already.
    bool asked() const;
    // The answer, waiting for it if it is still on its way; asks the session bus first when
    // nobody asked. Absent when the portal did not answer with a boolean.
    std::optional<bool> value();
    // A value the portal announced; true when it changes what value() gives.
    bool supersede(std::optional<bool> value);

private:
    QString group_, key_;
    std::optional<QDBusPendingCall> pending_;
    bool answered_ = false;
    std::optional<bool> value_;
};

// Follows the portal's SettingChanged announcements on `bus` (the session bus unless a
// test gives another); true when the subscription was made.
bool followChanges(const QDBusConnection& bus);

// One setting change as the portal announces it (namespace, key, value; the value may be
// wrapped in D-Bus variants). Changes to settings not followed here are ignored.
void applySettingChanged(const QString& group, const QString& key, const QVariant& value);

// Announces a change of a followed setting.
class Changes : public QObject {
    Q_OBJECT
public:
    static Changes& shared();
signals:
    void animationsEnabledChanged();

private slots:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    Changes() = default;
};
}  // namespace DesktopSettings
