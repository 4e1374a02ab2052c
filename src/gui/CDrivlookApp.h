#pragma once
// The application object: starts the viewer in the order the platform has the steps (the
// instance lock, the program folder and its files, the settings and language, the fonts,
// the main window, the command line) and runs the scripted options.

#include <QObject>
#include <memory>

#include "app/AppContext.h"
#include "app/ConsolePrompts.h"
#include "gui/AppFonts.h"
#include "gui/GuiOptions.h"
#include "platform/InstanceLock.h"

namespace dl {

class CMainFrame;
class GuiTools;

class CDrivlookApp : public QObject {
    Q_OBJECT
  public:
    explicit CDrivlookApp(GuiOptions options);
    ~CDrivlookApp() override;

    // The start-up; false ends the process (the reason has been shown).
    bool InitInstance();
    // Runs the scripted options once the window is up; returns the process exit code
    // through QApplication::exit when --quit is given.
    void runScript();

    AppContext& context() { return context_; }
    CMainFrame* mainFrame() const { return frame_.get(); }

  private:
    void reportStartupFailure(const QString& message);
    bool saveScreenshot(const QString& path);
    // Ticks the rows of a list and presses its Load button.
    void loadRows(const LoadRequest& request);
    // Plays at normal speed for some seconds (the window keeps running), then pauses.
    void playFor(double seconds);

    GuiOptions options_;
    std::unique_ptr<InstanceLock> instanceLock_;
    AppContext context_;
    AppFonts fonts_;
    std::unique_ptr<ConsolePrompts> scriptedPrompts_;
    std::unique_ptr<CMainFrame> frame_;
    std::unique_ptr<GuiTools> tools_;  // the export and device dialogs of the frame
};

}  // namespace dl
