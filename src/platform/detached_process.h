#pragma once

#include <string>
#include <vector>

#include "util/result.h"

namespace orvane {

// Starts `program` with `args` as a process detached from this one: it keeps
// running when the program quits, and nobody waits for it. It inherits the
// working folder. Returns once the process exists; an error is the system's
// text.
//  - Linux: a session of its own, the standard handles inherited, no signal
//    blocked; a small thread reaps it when it ends, so no zombie is left
//    behind. With `search_path` a program name without "/" is looked up in
//    PATH.
//  - Windows: detached from the console and in a new process group; no
//    handle is inherited. The arguments are quoted as the C runtime reads
//    them. With `search_path` a bare program name is looked up as the system
//    does (the program's folder, the system folders, then PATH).
Status<std::string> start_detached(const std::string& program, const std::vector<std::string>& args,
                                   bool search_path);

}  // namespace orvane
