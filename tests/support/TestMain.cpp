// The test programs' entry: a QApplication on the offscreen platform, in a known
// environment, so widgets, fonts and the clipboard work without a display.
#include "support/TestApplication.h"

#include <QByteArray>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return runTestsInApplication(argc, argv);
}
