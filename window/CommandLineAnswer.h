#pragma once

#include "platform/CommandLine.h"

#include <iosfwd>
#include <optional>
#include <string>

namespace korvel {

// What the program answers on the terminal before it opens a window: the help text and
// the version to standard output with status 0, a refused option to standard error with
// status 2. Empty for a command line that opens the window. Needs no display, so it
// runs before the application object exists.
std::optional<int> AnswerWithoutWindow(const CommandLineRequest& request, std::ostream& out, std::ostream& err);

std::string CommandLineHelpText();
std::string CommandLineVersionText();

}  // namespace korvel
