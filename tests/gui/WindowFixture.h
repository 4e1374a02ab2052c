#pragma once
// The main window as the window tests start it: shown offscreen over a private settings
// folder, with its messages recorded and the mount table under the test's control.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <memory>
#include <vector>

#include "app/AppContext.h"
#include "catalogue/CardFixture.h"
#include "common/TestSupport.h"
#include "control/CWndSearch.h"
#include "control/SkinDescription.h"
#include "gui/AppFonts.h"
#include "gui/CMainBackPanel.h"
#include "gui/CMainFrame.h"
#include "gui/MainCommands.h"
#include "gui/PlaybackSession.h"
#include "platform/BlockDevices.h"
#include "samplecard/CodecPictures.h"
#include "support/ScriptedPrompts.h"

namespace dl::test {

class WindowFixture : public ::testing::Test {
  protected:
    void SetUp() override { showWindow(1280, 800); }

    void showWindow(int width, int height) {
        AppContext::initialise(context, DRIVLOOK_PROGRAM_DIR);
        frame = std::make_unique<CMainFrame>(context, SkinDescription{},
                                             AppFonts::fromSystemFont(QFont()));
        frame->setPrompts(&prompts);
        frame->setMountSource([this] { return mountTable; });
        frame->resize(width, height);
        frame->show();
    }

    CMainBackPanel& panel() { return *frame->panel(); }

    // Opens card, ticks the first event and loads it as the Load button does; returns once
    // its pictures are in the panes.
    void loadFirstEvent(const std::string& card) {
        frame->openCard(card);
        panel().fileList()->setChecked(FileListKind::Event, 0, true);
        frame->commands().loadTicked(FileListKind::Event);
        ViewerSession& session = frame->session().core();
        session.pictures().waitUntilIdle();
        QApplication::processEvents();
        session.settlePictures();
    }

    TempDir config;
    ScopedEnv xdg{"XDG_CONFIG_HOME", config.path().c_str()};
    AppContext context;
    test::ScriptedPrompts prompts{context.texts};
    std::vector<MountEntry> mountTable{{"/", "ext4", "/dev/root"}};
    std::unique_ptr<CMainFrame> frame;
};

// The window over a card whose recordings carry real pictures (small, at a low rate so the
// encoding stays short), written once per test suite in UTC.
class PictureCardWindowFixture : public WindowFixture {
  protected:
    static samplecard::SampleCardOptions pictureCard() { return samplecard::smallPictureCard(); }
    static void SetUpTestSuite() {
        setTimeZone("UTC");
        card_ = new SampleCard(pictureCard());
    }
    static void TearDownTestSuite() {
        delete card_;
        card_ = nullptr;
    }

    static inline SampleCard* card_ = nullptr;
};

}  // namespace dl::test
