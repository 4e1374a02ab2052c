#pragma once
// The command line's prompts: texts told are kept (and, with an echo stream, printed at
// once); a question is answered from the command's flags by its language key, or with the
// fallback answer the command sets; a question without either stops the command where the
// dialog would ask, with its text.

#include <string>

#include "app/ConsolePrompts.h"
#include "cli/CliCommon.h"

namespace dl::cli {

class CliPrompts : public ConsolePrompts {
  public:
    using ConsolePrompts::ConsolePrompts;

  protected:
    [[noreturn]] void unanswered(const Told& question) override {
        throw UserError("stopped at the question \"" + question.text + "\" (" + question.key +
                        "): answer it with a flag");
    }
};

}  // namespace dl::cli
