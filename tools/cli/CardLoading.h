#pragma once
// Opening a card and loading its entries through the viewer session, without a screen:
// the catalogue's and the load flows' messages are kept and go to stderr, questions are
// answered no, loading dialogs run without a view. Used by "play", "load", "load-log",
// the exports and "serve-map --card".

#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/CardCatalogue.h"
#include "cli/CliArguments.h"
#include "cli/CliCommon.h"
#include "cli/CliPrompts.h"
#include "platform/SystemTime.h"
#include "playback/ViewerSession.h"

namespace dl::cli {

// Messages are kept: a failure reports the one that ended it as its one line, and what was
// said on the way to a success goes to stderr when the command is done.
class CliLoadingScreen : public CliPrompts {
  public:
    explicit CliLoadingScreen(const LanguageTable& texts) : CliPrompts(texts) {
        otherwise = Answer::No;
    }
    ~CliLoadingScreen() override {
        if (std::uncaught_exceptions() > 0) return;
        for (size_t i = reported_; i < told.size(); ++i)
            std::cerr << told[i].text << "\n";
    }
    // The messages so far are part of a failure's one line.
    void reported() { reported_ = told.size(); }

  private:
    size_t reported_ = 0;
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
        : screen_(app.texts),
          catalogue_(app.texts, view_, screen_, devices_, app.loadedKind),
          session_(app, screen_, time ? *time : steadyTime_, std::move(sinks)) {
        requireFolder(card);
        catalogue_.setLoadedContent(&session_);
        catalogue_.setDamagedFiles(damagedFilesOf(app.settings));
        catalogue_.openCard(card, false);
        if (catalogue_.GetCardFolder().empty()) {
            screen_.reported();
            throw UserError("not a recorder card: " + card);
        }
    }
    ~CardLoading() { catalogue_.setLoadedContent(nullptr); }

    const CatalogueLists& lists() const { return catalogue_.lists(); }
    std::string cardFolder() const { return catalogue_.GetCardFolder(); }
    int carPulseType() const { return catalogue_.carPulseType(); }
    ViewerSession& session() { return session_; }
    LoadFlows& flows() { return session_.flows(); }
    // Loads rows of a list as the Load button does; UserError with the flow's message when
    // nothing was loaded.
    void load(CatalogueList list, const std::vector<int>& rows) {
        require(session_.load(list, lists(), rows));
    }
    // Throws the flow's message unless the result is loaded.
    void require(LoadResult result) {
        if (result == LoadResult::Loaded) return;
        const std::string message = screen_.lastText();
        screen_.reported();
        throw UserError(message.empty() ? "nothing loaded" : message);
    }

  private:
    CliLoadingScreen screen_;
    CatalogueView view_;
    NoRemovableDevices devices_;
    SteadyTimeSource steadyTime_;
    CardCatalogue catalogue_;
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

// "YYYY.MM.DD hh:mm:ss.mmm" of play milliseconds.
inline std::string cliMillisText(int64_t millis) {
    char text[16];
    std::snprintf(text, sizeof text, ".%03d", int(((millis % 1000) + 1000) % 1000));
    return cliTimeText(millis - ((millis % 1000) + 1000) % 1000) + text;
}

}  // namespace dl::cli
