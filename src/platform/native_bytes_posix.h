#pragma once

// Linux only: a path as the system's own bytes, for what goes back to the
// system as a path (a program to start, an argument that names a folder).
// These bytes need not be UTF-8, so they are never shown: a path's shown
// text is utf8_of's (platform/utf8_path.h).

#include <filesystem>
#include <string>

namespace orvane {

inline const std::string& native_bytes(const std::filesystem::path& path) { return path.native(); }

}  // namespace orvane
