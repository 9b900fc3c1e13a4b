/*
 * Forks a child that runs Xvfb, reads the display number it writes to a pipe named by -displayfd,
 * then opens an XCB connection to that display. The destructor closes the connection before it
 * terminates and reaps the server.
 */
#include "support/TestDisplay.h"

#include <QStandardPaths>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

TestDisplay::TestDisplay(const QString& screen)
{
    const QByteArray xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb")).toLocal8Bit();
    int pipeEnds[2];
    // Without Xvfb or a pipe, no server, no name and a null connection.
    if (xvfb.isEmpty() || ::pipe(pipeEnds) != 0) return;
    const QByteArray fd = QByteArray::number(pipeEnds[1]);
    const QByteArray screenSpec = screen.toLocal8Bit();
    server_ = ::fork();
    if (server_ == 0) {
        ::close(pipeEnds[0]);
        // The server writes its display number to the pipe once it takes connections.
        const char* argv[] = {xvfb.constData(), "-displayfd", fd.constData(), "-nolisten", "tcp", "-screen", "0",
                              screenSpec.constData(), nullptr};
        ::execv(argv[0], const_cast<char**>(argv));
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    if (server_ < 0) {
        ::close(pipeEnds[0]);
        return;
    }
    QByteArray number;
    pollfd p{pipeEnds[0], POLLIN, 0};
    // Reads until a newline, or until ten seconds pass with nothing to read. A read of zero means
    // every write end is closed, as when execv failed and the child ran _exit(127).
    while (!number.contains('\n') && ::poll(&p, 1, 10000) == 1) {
        char buffer[32];
        const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        number.append(buffer, n);
    }
    ::close(pipeEnds[0]);
    number = number.trimmed();
    if (number.isEmpty()) return;
    name_ = ':' + number;
    connection_ = xcb_connect(name_.constData(), nullptr);
    // xcb_connect returns an object even on failure, so it is freed and the member left null.
    if (xcb_connection_has_error(connection_)) {
        xcb_disconnect(connection_);
        connection_ = nullptr;
    }
}

void TestDisplay::disconnect()
{
    if (connection_) xcb_disconnect(connection_);
    connection_ = nullptr;
}

TestDisplay::~TestDisplay()
{
    disconnect();
    // server_ stays -1 when no fork happened, so nothing is killed or waited for.
    if (server_ > 0) {
        ::kill(server_, SIGTERM);
        ::waitpid(server_, nullptr, 0);
    }
}
