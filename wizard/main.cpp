// The program: the application object runs the wizard, then the program ends.
#include "wizard/AppIcon.h"
#include "wizard/VantrelApp.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setWindowIcon(VantrelIcon());
    theApp.InitInstance();
    return theApp.ExitInstance();
}
