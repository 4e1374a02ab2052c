/*
 * Builds the keyed formatted prompt text and turns either kind of prompt text into the string
 * shown.
 */
#include "app/Prompts.h"

namespace dl {

PromptText PromptText::formatted(std::string key, std::string text) {
    PromptText made;
    made.key_ = std::move(key);
    made.formatted_ = std::move(text);
    return made;
}

std::string PromptText::in(const LanguageTable& texts) const {
    return ref_ ? ref_->in(texts) : formatted_;
}

}  // namespace dl
