#pragma once

// Runs the program's tests inside a QApplication on the platform the environment names, in a
// known environment: one device-independent pixel a pixel, test-mode standard paths, the
// application's own names.
int runTestsInApplication(int argc, char** argv);
