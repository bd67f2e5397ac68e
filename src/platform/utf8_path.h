#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace orvane {

// Every text in the program is UTF-8, while a path keeps the system's own
// form (bytes on Linux, UTF-16 on Windows, where a path built from a plain
// std::string would read it in the local code page). A path and a text meet
// only through these two.
inline std::filesystem::path path_from_utf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string utf8_of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace orvane
