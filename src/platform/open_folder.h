#pragma once

// Shows a folder in the system's file manager: explorer.exe of the Windows
// folder (by its full path) on Windows, "xdg-open" on Linux, started with the
// folder's absolute path as its only argument (an argument vector, never a
// shell, so no character of the name can act as a command). It is not waited
// for; on Linux a thread of its own reaps it when it ends.

#include <filesystem>
#include <string>

namespace orvane {

// True when the file manager was started.
bool open_in_file_manager(const std::filesystem::path& folder);

// The same with another program, looked up as the system looks up a bare
// program name (in PATH on Linux, when it has no slash); tests give their own.
bool open_in_file_manager(const std::filesystem::path& folder, const std::string& program);

}  // namespace orvane
