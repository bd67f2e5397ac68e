#pragma once

#include <filesystem>

namespace orvane {

// Shows a folder in the desktop's file manager: "xdg-open" (found in PATH)
// started with the folder's absolute path as its only argument, no shell, so
// no character of the path is ever read as a command or an option. Does not
// wait; the child is reaped in the background. False when it could not be
// started.
bool open_folder(const std::filesystem::path& folder);

}  // namespace orvane
