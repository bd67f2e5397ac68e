#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace orvane {

// The folder under which the program keeps its per-user data folders
// ("ORVANE", and the earlier version's "Tessmar"). On Linux this is
// $XDG_CONFIG_HOME, or $HOME/.config when that is unset; a value that is empty
// or not an absolute path is ignored. None when neither gives a folder.
std::optional<std::filesystem::path> app_data_base();

// The user's cache folder: $XDG_CACHE_HOME, or $HOME/.cache when that is
// unset. A base that is empty or relative is never used, so nothing built on
// it can land in the working folder; without an absolute base there is none.
std::optional<std::filesystem::path> user_cache_dir();

// A path as text for messages: bytes that are not valid UTF-8 become U+FFFD.
std::string path_text(const std::filesystem::path& path);

}  // namespace orvane
