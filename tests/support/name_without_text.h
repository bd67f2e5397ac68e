#pragma once

#include <filesystem>
#include <string_view>

namespace orvane::test {

// A path that no UTF-8 text names: `before`, one character of the system's
// own form that is no text, then `after` (both ASCII). On Linux that is a
// byte that is not UTF-8, on Windows a lone UTF-16 surrogate; a file of that
// name can exist on both.
std::filesystem::path name_without_text(std::string_view before, std::string_view after);

}  // namespace orvane::test
