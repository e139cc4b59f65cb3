#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "cli/Runner.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // The progress of a long step is for someone watching, never for a file or a pipe.
  return RunCli(args, std::cout, std::cerr, {}, isatty(fileno(stderr)) == 1);
}
