// The program: the application object runs the wizard, then the program ends.
#include "core/CertReqGenerator.h"
#include "wizard/AppIcon.h"
#include "wizard/VantrelApp.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[])
{
    // Before any page can use the crypto library: its first set-up decides whether a
    // configuration file is read, and none may be.
    CCertReqGenerator::InitOpenSsl();
    QApplication application(argc, argv);
    QApplication::setWindowIcon(VantrelIcon());
    theApp.InitInstance();
    return theApp.ExitInstance();
}
