#pragma once

// Linux only: the one way the program starts another program that it does
// not talk to (an installer, the file manager).

#include <string>
#include <vector>

namespace orvane {

struct SpawnSetup {
  bool search_path = false;  // a name without "/" is looked up in PATH
  bool own_session = false;  // a session of its own, with SIGPIPE at its default action
  bool quiet = false;        // standard input, output and error on /dev/null
};

// Starts the program `argv` names (argv[0], which it also gets as its own
// name) with no signal blocked, the working folder and the environment
// inherited. A small thread reaps it when it ends, so no zombie is left
// behind (without a thread the process is left to be reaped when the
// program ends). 0 once the process exists, the error number otherwise.
int spawn_reaped(std::vector<std::string> argv, const SpawnSetup& setup);

}  // namespace orvane
