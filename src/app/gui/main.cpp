// The Drivlook viewer.
#include <QApplication>

#include "app/gui/CDrivlookApp.h"

int main(int argc, char** argv) {
    // The map's browser shares its graphics context with the window.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setApplicationName("Drivlook");
    QApplication::setApplicationVersion(DRIVLOOK_VERSION);
    // The desktop entry's name: Wayland shells match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName("org.drivlook.Drivlook");
    dl::CDrivlookApp app(dl::parseGuiOptions(QApplication::arguments()));
    if (!app.InitInstance()) return 1;
    return QApplication::exec();
}
