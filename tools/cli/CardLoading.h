#pragma once
// Opening a card and loading its entries through the viewer session, without a screen:
// the catalogue's and the load flows' messages go to stderr and are kept, questions are
// answered no, loading dialogs run without a view. Used by "play", "load", "load-log",
// the exports and "serve-map --card".

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/CMgrDBSearch.h"
#include "cli/CliCommon.h"
#include "platform/SystemTime.h"
#include "playback/ViewerSession.h"

namespace dl::cli {

class CliLoadingScreen : public CatalogueUi, public LoadingUi {
  public:
    std::optional<std::string> chooseFolder(const std::string&) override { return std::nullopt; }
    void showMessage(const std::string& text) override {
        messages.push_back(text);
        std::cerr << text << "\n";
    }
    bool askOkCancel(const std::string& text) override {
        showMessage(text);
        return false;
    }
    bool runCrashedFileCheck(const std::string&) override { return false; }
    void runCheckDisk(const std::string&) override {}
    void showMessage(const std::string&, const std::string& text) override { showMessage(text); }

    std::string lastMessage() const { return messages.empty() ? std::string() : messages.back(); }
    std::vector<std::string> messages;
};

class NoRemovableDevices : public BlockDevices {
  public:
    std::optional<MountedVolume> volumeOf(const std::string&) const override { return {}; }
};

// The card's catalogue, scanned, and a viewer session over it.
class CardLoading {
  public:
    // time: the session's clock (the real one when none); sinks: its sound output (none:
    // silent).
    CardLoading(AppContext& app, const std::string& card, const TimeSource* time = nullptr,
                ViewerSession::AudioSinkFactory sinks = {})
        : catalogue_(app.texts, screen_, devices_, app.loadedKind),
          session_(app, screen_, time ? *time : steadyTime_, std::move(sinks)) {
        catalogue_.setLoadedContent(&session_);
        catalogue_.openCard(card, false);
        if (catalogue_.GetCardFolder().empty()) throw UserError("not a recorder card: " + card);
    }
    ~CardLoading() { catalogue_.setLoadedContent(nullptr); }

    const CatalogueLists& lists() const { return catalogue_.lists(); }
    std::string cardFolder() const { return catalogue_.GetCardFolder(); }
    int carPulseType() const { return catalogue_.carPulseType(); }
    ViewerSession& session() { return session_; }
    LoadFlows& flows() { return session_.flows(); }
    // Loads rows of a list (ViewerSession::ListKind) as the Load button does; UserError
    // with the flow's message when nothing was loaded.
    void load(int listKind, const std::vector<int>& rows) {
        require(session_.load(listKind, lists(), rows));
    }
    // Throws the flow's message unless result is 1 (loaded).
    void require(int result) const {
        if (result == CDlgLoading::kLoaded) return;
        const std::string message = screen_.lastMessage();
        throw UserError(message.empty() ? "nothing loaded" : message);
    }

  private:
    CliLoadingScreen screen_;
    NoRemovableDevices devices_;
    SteadyTimeSource steadyTime_;
    CMgrDBSearch catalogue_;
    ViewerSession session_;
};

// "YYYY.MM.DD hh:mm:ss" of play milliseconds.
inline std::string cliTimeText(int64_t millis) {
    const SYSTEMTIME t = systemTimeFromLocalMillis(millis).value_or(SYSTEMTIME{});
    char text[64];
    std::snprintf(text, sizeof text, "%04d.%02d.%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay,
                  t.wHour, t.wMinute, t.wSecond);
    return text;
}

}  // namespace dl::cli
