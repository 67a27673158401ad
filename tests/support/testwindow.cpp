/*
 * Settles the test output folder, environment variable before temp path, and creates it.
 */
#include "support/testwindow.h"

namespace winscreen::test {

QString outputDir() {
    const QString dir = qEnvironmentVariable("WINSCREEN_TEST_OUTPUT", QDir::tempPath());
    QDir().mkpath(dir);
    return dir;
}

} // namespace winscreen::test
