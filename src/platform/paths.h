#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// The folder under which the program keeps its per-user data folders
// ("ORVANE", and the earlier version's "Tessmar"). On Windows this is
// %APPDATA%; on Linux $XDG_CONFIG_HOME, or $HOME/.config when that is unset.
// A value that is empty or not an absolute path is ignored, so nothing built
// on it can land in the working folder. None when no folder is given.
std::optional<std::filesystem::path> app_data_base();

// The user's cache folder: %LOCALAPPDATA% on Windows; on Linux
// $XDG_CACHE_HOME, or $HOME/.cache when that is unset. A base that is empty or
// relative is never used; without an absolute base there is none.
std::optional<std::filesystem::path> user_cache_dir();

// The value of an environment variable as a path, in the system's own form
// (no text conversion on the way); none when it is unset or empty.
std::optional<std::filesystem::path> env_path(const char* name);

// The value of an environment variable as a path (env_path), only when it is
// an absolute one; none otherwise.
std::optional<std::filesystem::path> absolute_env(const char* name);

// The system's name as the log header and the like name it: "windows" or
// "linux".
std::string_view platform_name();

// The program's arguments after its own name, as UTF-8 texts. On Windows they
// are read from the system's UTF-16 command line, since `argv` holds them in
// the local code page, where characters outside it are lost.
std::vector<std::string> program_arguments(int argc, char** argv);

}  // namespace orvane
