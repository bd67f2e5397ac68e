#pragma once

#include <string>
#include <vector>

#include "util/result.h"

namespace orvane {

// Starts `program` with `args` as a process of its own session, detached from
// this one: it keeps running when the program quits, and nobody waits for
// it (a small thread reaps it when it ends, so no zombie is left behind). It
// inherits the working folder and the standard handles, with no signal
// blocked. With `search_path` a program name without "/" is looked up in
// PATH. Returns once the process exists; an error is the system's text.
Status<std::string> start_detached(const std::string& program, const std::vector<std::string>& args,
                                   bool search_path);

}  // namespace orvane
