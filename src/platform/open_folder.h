#pragma once

// Shows a folder in the desktop's file manager. On Linux this starts
// "xdg-open" with the folder as its only argument (an argument vector, never
// a shell, so no character of the name can act as a command); it is not
// waited for, and a thread of its own reaps it when it ends.

#include <filesystem>
#include <string>

namespace orvane {

// True when the program was started. `program` is looked up in PATH when it
// has no slash; tests give their own.
bool open_in_file_manager(const std::filesystem::path& folder, const std::string& program = "xdg-open");

}  // namespace orvane
