// Entry of the desktop tests: the application as main() makes it, on the xcb platform of the X
// server in $DISPLAY (never offscreen), then GoogleTest.
#include "wizard/AppIcon.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <QApplication>
#include <QIcon>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "no X server: run under tests/desktop/with-x-server.sh\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    // The program's binary is called Vantrel, and Qt names a window without a title after it.
    QCoreApplication::setApplicationName(QStringLiteral("Vantrel"));
    QApplication::setWindowIcon(VantrelIcon());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
