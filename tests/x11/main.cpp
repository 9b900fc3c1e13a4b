// The entry of the tests that need a real X display: an Xvfb of their own, and a QApplication
// on Qt's xcb platform connected to it. Without Xvfb the application runs offscreen and each
// test says it was skipped.
#include "support/TestApplication.h"
#include "support/TestDisplay.h"

#include <QByteArray>

int main(int argc, char** argv)
{
    TestDisplay display(QStringLiteral("1024x768x24"));
    if (display.connection()) {
        qputenv("DISPLAY", display.name());
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // No session bus to look for: the accessibility bridge and the theme give up at once.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    return runTestsInApplication(argc, argv);
}
