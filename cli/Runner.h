#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "spanning/SpanningOptions.h"

// Runs `quelvo-cli` with the given arguments (without the program name). Results go to `out`,
// messages to `err`. Returns the exit status: 0 success, 1 when a message was shown or a step
// failed, 2 when the command line does not parse (then no step runs). `spanning` is how the
// document solves its spanning networks (tests compare the ways). With `progressLine` a long
// step shows how far it has come on a line of `err` that it erases when it ends (for a terminal).
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const CSpanningOptions& spanning = {}, bool progressLine = false);
