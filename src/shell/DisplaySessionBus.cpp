/*
 * Finds the session bus that the X display already advertises and names it in
 * DBUS_SESSION_BUS_ADDRESS, so D-Bus does not need to autolaunch one. adopt() runs the chain:
 * current() and wouldAutolaunch() decide whether to look at all, machineId() and the user name
 * build selectionName(), and lookUp() reads the address from the selection owner's window. The
 * display connection it opens is kept in `held` until release() closes it. Without XCB, lookUp()
 * finds nothing and adopt() does nothing.
 */
#include "shell/DisplaySessionBus.h"

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <memory>
#include <utility>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#if QRL_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace DisplaySessionBus {

namespace {
QByteArray env(const char* name)
{
    // An unset variable and an empty one both give an empty array.
    const char* value = std::getenv(name);
    return value ? QByteArray(value) : QByteArray();
}

// D-Bus takes an address of printable ASCII, a transport before the first colon.
bool plausibleAddress(const QByteArray& address)
{
    // indexOf returning -1 (no colon) or 0 (leading colon) fails; "unix:path=/run/bus" passes.
    if (address.size() < 3 || address.indexOf(':') <= 0) return false;
    // Bytes above 0x7e fail whether char is signed (negative) or unsigned.
    for (char c : address)
        if (c < 0x21 || c > 0x7e) return false;
    return true;
}
}  // namespace

Environment current() { return {env("DBUS_SESSION_BUS_ADDRESS"), env("XDG_RUNTIME_DIR"), env("DISPLAY")}; }

bool wouldAutolaunch(const Environment& e)
{
    // An address already set means no autolaunch, and so does having no display to ask.
    if (!e.busAddress.isEmpty() || e.display.isEmpty()) return false;
    if (!e.runtimeDir.isEmpty()) {
        // D-Bus connects to the runtime directory's bus when it is a socket of this user's.
        struct stat st {};
        const QByteArray path = e.runtimeDir + "/bus";
        // A socket owned by another user does not count.
        if (::stat(path.constData(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::getuid()) return false;
    }
    return true;
}

QByteArray machineId(const QString& root)
{
    const QDir base(root);
    for (const char* file : {"var/lib/dbus/machine-id", "etc/machine-id"}) {
        QFile f(base.filePath(QString::fromLatin1(file)));
        if (!f.open(QIODevice::ReadOnly)) continue;
        // Trimming drops the trailing newline; a file that is not exactly 32 hex digits (either
        // case) falls through to the next one.
        const QByteArray id = f.read(256).trimmed();
        bool hex = id.size() == 32;
        for (char c : id) hex = hex && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
        if (hex) return id;
    }
    return {};
}

QByteArray selectionName(const QByteArray& user, const QByteArray& machineId)
{
    return QByteArrayLiteral("_DBUS_SESSION_BUS_SELECTION_") + user + '_' + machineId;
}

#if QRL_HAVE_XCB
std::optional<QByteArray> lookUp(xcb_connection_t* c, const QByteArray& selection)
{
    // The name's length goes into a 16-bit request field, so longer names are refused.
    if (!c || xcb_connection_has_error(c) || selection.size() > 0xffff) return std::nullopt;
    // Both names asked for at once; neither is made where the display has never had one.
    const QByteArray addressName = QByteArrayLiteral("_DBUS_SESSION_BUS_ADDRESS");
    // only_if_exists is 1, so a name the display never had comes back as XCB_ATOM_NONE.
    const xcb_intern_atom_cookie_t selCookie = xcb_intern_atom(c, 1, quint16(selection.size()), selection.constData());
    const xcb_intern_atom_cookie_t addrCookie = xcb_intern_atom(c, 1, quint16(addressName.size()), addressName.constData());
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> sel(xcb_intern_atom_reply(c, selCookie, nullptr), &std::free);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> addr(xcb_intern_atom_reply(c, addrCookie, nullptr), &std::free);
    if (!sel || !addr || sel->atom == XCB_ATOM_NONE || addr->atom == XCB_ATOM_NONE) return std::nullopt;
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, sel->atom), nullptr), &std::free);
    if (!owner || owner->owner == XCB_WINDOW_NONE) return std::nullopt;
    // As the launcher reads it: a string of up to 1024 words, all of it.
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> prop(
        xcb_get_property_reply(c, xcb_get_property(c, 0, owner->owner, addr->atom, XCB_ATOM_STRING, 0, 1024), nullptr), &std::free);
    if (!prop || prop->type != XCB_ATOM_STRING || prop->format != 8 || prop->bytes_after != 0) return std::nullopt;
    const QByteArray address(static_cast<const char*>(xcb_get_property_value(prop.get())), xcb_get_property_value_length(prop.get()));
    if (!plausibleAddress(address)) return std::nullopt;
    return address;
}

namespace {
xcb_connection_t* held = nullptr;
}  // namespace

bool adopt()
{
    // A held connection means adopt() already ran, so a second call returns false.
    if (held || !wouldAutolaunch(current())) return false;
    const QByteArray id = machineId();
    const passwd* user = ::getpwuid(::getuid());
    if (id.isEmpty() || !user || !user->pw_name) return false;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const std::optional<QByteArray> address = lookUp(c, selectionName(QByteArray(user->pw_name), id));
    // A broken connection is closed at once; a working one is kept even when no address was found.
    if (xcb_connection_has_error(c))
        xcb_disconnect(c);
    else
        held = c;
    // The overwrite flag 0 leaves any address that is already set in place.
    return address && ::setenv("DBUS_SESSION_BUS_ADDRESS", address->constData(), 0) == 0;
}

void release()
{
    // held is cleared before the disconnect, so a second release() does nothing.
    if (held) xcb_disconnect(std::exchange(held, nullptr));
}
#else
std::optional<QByteArray> lookUp(xcb_connection_t*, const QByteArray&) { return std::nullopt; }
bool adopt() { return false; }
void release() {}
#endif

}  // namespace DisplaySessionBus
