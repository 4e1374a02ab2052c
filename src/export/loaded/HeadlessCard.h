#pragma once
// A card opened and its entries loaded as the viewer does, without a screen: the catalogue
// scanned, a viewer session over it, the load flows' messages kept (questions answered no).
// Used where entries are exported one after another, away from the window's own session.

#include <string>
#include <vector>

#include "app/AppContext.h"
#include "app/ConsolePrompts.h"
#include "catalogue/CardCatalogue.h"
#include "platform/BlockDevices.h"
#include "playback/PlayClockParts.h"
#include "playback/ViewerSession.h"

namespace dl {

class HeadlessCard {
  public:
    // Opens card (the card's root or a folder above it); opened() tells whether it is one.
    HeadlessCard(AppContext& app, const std::string& card);
    ~HeadlessCard();
    HeadlessCard(const HeadlessCard&) = delete;
    HeadlessCard& operator=(const HeadlessCard&) = delete;

    bool opened() const { return !catalogue_.GetCardFolder().empty(); }
    std::string cardFolder() const { return catalogue_.GetCardFolder(); }
    const CatalogueLists& lists() const { return catalogue_.lists(); }
    ViewerSession& session() { return session_; }
    // What the last load or opening said (its failure's message); empty when nothing.
    std::string lastMessage() const { return prompts_.lastText(); }

    // Loads one row of a list; the flow's message when nothing was loaded.
    std::optional<std::string> load(CatalogueList list, int row);

  private:
    class NoRemovableCards : public BlockDevices {
      public:
        std::optional<MountedVolume> volumeOf(const std::string&) const override { return {}; }
    };

    ConsolePrompts prompts_;
    CatalogueView view_;
    NoRemovableCards devices_;
    SteadyTimeSource clock_;
    CardCatalogue catalogue_;
    ViewerSession session_;
};

}  // namespace dl
