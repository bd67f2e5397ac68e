/*
 * Builds one Windows command-line argument the way the C runtime splits it back.
 */
#include "platform/command_line.h"

namespace orvane {

std::string quote_windows_argument(std::string_view arg) {
  const bool quote = arg.empty() || arg.find_first_of(" \t") != std::string_view::npos;
  std::string out;
  if (quote) out += '"';
  std::size_t backslashes = 0;
  for (const char c : arg) {
    if (c == '\\') {
      ++backslashes;
      out += c;
      continue;
    }
    // Example: a\"b gives a\\\"b, with the earlier backslash doubled plus one escaping the quote.
    if (c == '"') out.append(backslashes + 1, '\\');
    backslashes = 0;
    out += c;
  }
  if (quote) {
    out.append(backslashes, '\\');
    out += '"';
  }
  return out;
}

}  // namespace orvane
