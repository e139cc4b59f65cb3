#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// Runs `quelvo-cli` with the given arguments (without the program name). Results go to `out`,
// messages to `err`. Returns the exit status: 0 success, 1 when a message was shown or a step
// failed, 2 when the command line does not parse (then no step runs).
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
