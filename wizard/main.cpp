// The program: the application object runs the wizard, then the program ends.
#include "resources/icons/VantrelIcon.h"
#include "wizard/VantrelApp.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setWindowIcon(QIcon(QPixmap(kVantrelIconXpm)));
    theApp.InitInstance();
    return theApp.ExitInstance();
}
