// Test entry for widget tests: the crypto library set up as the program's start does it, a
// QApplication on the offscreen platform, then GoogleTest.
#include "core/CertReqGenerator.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <QApplication>

int main(int argc, char** argv)
{
    CCertReqGenerator::InitOpenSsl();
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
