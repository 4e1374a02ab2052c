// The Drivlook viewer.
#include <QApplication>

#include "gui/CDrivlookApp.h"
#include "mapctrl/CNQHtmlView.h"

int main(int argc, char** argv) {
    // The map's browser shares its graphics context with the window.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The map draws in software, so that the window is not composed through OpenGL.
    dl::CNQHtmlView::UseSoftwareRendering();
    QApplication application(argc, argv);
    QApplication::setApplicationName("Drivlook");
    QApplication::setApplicationVersion(DRIVLOOK_VERSION);
    // The desktop entry's name: Wayland shells match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName("org.drivlook.Drivlook");
    dl::CDrivlookApp app(dl::parseGuiOptions(QApplication::arguments()));
    if (!app.InitInstance()) return 1;
    return QApplication::exec();
}
