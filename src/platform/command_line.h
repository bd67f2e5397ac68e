#pragma once

#include <string>
#include <string_view>

namespace orvane {

// One argument quoted for a Windows command line: enclosed in double quotes
// when it is empty or holds a space or a tab; a double quote is escaped with a
// backslash, and the backslashes in front of an escaped or closing quote are
// doubled.
std::string quote_windows_argument(std::string_view arg);

}  // namespace orvane
