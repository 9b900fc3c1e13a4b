/*
 * Sets Qt's scale variables before the QApplication exists, since Qt reads them at start-up, then
 * runs every registered test inside that application.
 */
#include "support/TestApplication.h"

#include <QApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

int runTestsInApplication(int argc, char** argv)
{
    // One device-independent pixel is one image pixel in every grab.
    qputenv("QT_SCALE_FACTOR", "1");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    // Cleared so a per-screen factor from the environment cannot override the single factor of
    // one.
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorlent"));
    QApplication::setOrganizationName(QStringLiteral("Lumbrel"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
