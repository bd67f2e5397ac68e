#pragma once

// Text in the form the Windows API takes (UTF-16) and back, for Windows-only
// sources.

#include <string>
#include <string_view>

namespace orvane {

// UTF-8 to UTF-16; an ill-formed byte becomes U+FFFD.
std::wstring wide_text(std::string_view utf8);

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf8_text(std::wstring_view wide);

}  // namespace orvane
