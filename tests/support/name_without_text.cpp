#include "support/name_without_text.h"

#include <string>

namespace orvane::test {

std::filesystem::path name_without_text(std::string_view before, std::string_view after) {
  using Unit = std::filesystem::path::value_type;
  std::basic_string<Unit> name(before.begin(), before.end());
  // 0xFF never stands in UTF-8; 0xD800 is the first half of a UTF-16 pair.
  name += static_cast<Unit>(sizeof(Unit) == 1 ? 0xFF : 0xD800);
  name.append(after.begin(), after.end());
  return std::filesystem::path(std::move(name));
}

}  // namespace orvane::test
