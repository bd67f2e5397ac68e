#pragma once

#include <string>

#include "util/result.h"

namespace orvane {

// Starts a process detached from this one (no console of ours, a new process
// group: the flags 0x208) with `command_line` as the system passes it on,
// unchanged. `program` is the executable's path; empty, the system finds the
// program named first on the command line. Returns once the process exists;
// nothing waits for it. An error is the system's text.
Status<std::string> start_detached_command_line(const std::wstring& program, std::wstring command_line);

}  // namespace orvane
