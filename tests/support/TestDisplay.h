#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

struct xcb_connection_t;

// An X display of the test's own: Xvfb on whatever number is free (with the screen given, such
// as "320x240x24"), and a connection to it. Made without Qt's event machinery, so a test
// program can start it before its application object. No connection when Xvfb is missing.
class TestDisplay {
public:
    explicit TestDisplay(const QString& screen = QStringLiteral("320x240x24"));
    ~TestDisplay();
    TestDisplay(const TestDisplay&) = delete;
    TestDisplay& operator=(const TestDisplay&) = delete;
    xcb_connection_t* connection() const { return connection_; }
    // Closes the test's connection, the server running on (once its last client is gone, an X
    // server resets: its atoms and properties are dropped).
    void disconnect();
    // ":<number>", for DISPLAY.
    QByteArray name() const { return name_; }

private:
    pid_t server_ = -1;
    QByteArray name_;
    xcb_connection_t* connection_ = nullptr;
};
