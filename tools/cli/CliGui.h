#pragma once
// The Qt application object of the commands that draw (print, export-mp4): fonts and
// painting need one. A display-less run draws on the offscreen platform.

#include <QGuiApplication>
#include <memory>

namespace dl::cli {

class CliGui {
  public:
    CliGui() {
        if (qEnvironmentVariableIsEmpty("DISPLAY") &&
            qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
            qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        application_ = std::make_unique<QGuiApplication>(argc_, argv_);
    }

  private:
    int argc_ = 1;
    char name_[16] = "drivlook-cli";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QGuiApplication> application_;
};

}  // namespace dl::cli
