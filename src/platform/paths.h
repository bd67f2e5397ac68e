#pragma once

#include <filesystem>
#include <optional>

namespace orvane {

// The folder under which the program keeps its per-user data folders
// ("ORVANE", and the earlier version's "Tessmar"). On Linux this is
// $XDG_CONFIG_HOME, or $HOME/.config when that is unset; a value that is empty
// or not an absolute path is ignored. None when neither gives a folder.
std::optional<std::filesystem::path> app_data_base();

}  // namespace orvane
