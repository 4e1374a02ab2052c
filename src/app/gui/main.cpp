// The Drivlook viewer.
#include <QApplication>

#include "app/gui/CDrivlookApp.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("Drivlook");
    QApplication::setApplicationVersion(DRIVLOOK_VERSION);
    dl::CDrivlookApp app(dl::parseGuiOptions(QApplication::arguments()));
    if (!app.InitInstance()) return 1;
    return QApplication::exec();
}
