/*
 * Opens a card without a screen: the constructor hooks the session into the catalogue before
 * opening the card, and the destructor unhooks it again before the members go.
 */
#include "export/loaded/HeadlessCard.h"

namespace dl {

HeadlessCard::HeadlessCard(AppContext& app, const std::string& card)
    : prompts_(app.texts),
      catalogue_(app.texts, view_, prompts_, devices_, app.loadedKind),
      session_(app, prompts_, clock_, {}) {
    prompts_.otherwise = Answer::No;
    catalogue_.setLoadedContent(&session_);
    catalogue_.setDamagedFiles(damagedFilesOf(app.settings));
    catalogue_.openCard(card, false);
}

HeadlessCard::~HeadlessCard() {
    catalogue_.setLoadedContent(nullptr);
}

std::optional<std::string> HeadlessCard::load(CatalogueList list, int row) {
    // Counting the messages before the load lets a failure return only what this load said, never
    // an older message; a silent failure gets a fixed text.
    const size_t toldBefore = prompts_.told.size();
    if (session_.load(list, lists(), {row}) == LoadResult::Loaded) return std::nullopt;
    if (prompts_.told.size() > toldBefore) return prompts_.lastText();
    return std::string("nothing loaded");
}

}  // namespace dl
