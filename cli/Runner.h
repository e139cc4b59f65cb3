#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "solvers/SpanningOptions.h"

// Runs `quelvo-cli` with the given arguments (without the program name). Results go to `out`,
// messages to `err`. Returns the exit status: 0 success, 1 when a message was shown or a step
// failed, 2 when the command line does not parse (then no step runs). `spanning` is how the
// document solves its spanning networks (tests compare the ways).
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const CSpanningOptions& spanning = {});
