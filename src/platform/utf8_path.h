#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "util/result.h"

namespace orvane {

// Every text in the program is UTF-8, while a path keeps the system's own
// form (bytes on Linux, UTF-16 on Windows, where a path built from a plain
// std::string would read it in the local code page). A path and a text meet
// only through these.

// The path a text names. Never throws: on Windows, ill-formed UTF-8 becomes
// U+FFFD.
std::filesystem::path path_from_utf8(std::string_view text);

// A path's text for what is shown (messages, dialogs, labels, logs). Never
// throws and never fails: what is no text in the system's form (bytes that
// are not UTF-8 on Linux, a lone UTF-16 surrogate on Windows) becomes
// U+FFFD, so the text may name another file; what is stored is
// checked_utf8_of's.
std::string utf8_of(const std::filesystem::path& path);

// What checked_utf8_of fails with.
inline constexpr std::string_view kPathNotText = "path contains invalid UTF-8 characters";

// A path's text for what is stored and read back as a path (the settings'
// project and recent files): exactly the path, so that path_from_utf8 gives
// it back. Fails with kPathNotText when no text names it: bytes that are not
// UTF-8 on Linux, a lone UTF-16 surrogate on Windows.
Result<std::string> checked_utf8_of(const std::filesystem::path& path);

}  // namespace orvane
