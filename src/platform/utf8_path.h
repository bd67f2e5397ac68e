#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace orvane {

// Every text in the program is UTF-8, while a path keeps the system's own
// form (bytes on Linux, UTF-16 on Windows, where a path built from a plain
// std::string would read it in the local code page). A path and a text meet
// only through these two. Neither throws: where one form cannot hold the
// other exactly (ill-formed UTF-8 on Windows, a lone UTF-16 surrogate in a
// Windows name), the character becomes U+FFFD.
std::filesystem::path path_from_utf8(std::string_view text);

std::string utf8_of(const std::filesystem::path& path);

// Whether a text spells the path exactly: false for a name with bytes that
// are not UTF-8 (Linux) or with a lone UTF-16 surrogate (Windows), which
// utf8_of shows with U+FFFD in their place.
bool is_exact_text(const std::filesystem::path& path);

}  // namespace orvane
