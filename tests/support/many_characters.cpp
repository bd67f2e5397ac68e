/*
 * Produces up to count distinct code points by walking fixed ranges in order, the first one
 * backwards from its end, and encodes them as UTF-8 text.
 */
#include "support/many_characters.h"

#include "util/utf8.h"

namespace orvane::test {

std::vector<char32_t> many_distinct_characters(std::size_t count) {
  struct Block {
    char32_t first, last;
    bool downwards;
  };
  const Block blocks[] = {{0x4E00, 0x9FA5, true},  {0xAC00, 0xD7A3, false}, {0x3400, 0x4DBF, false},
                          {0xA000, 0xA48C, false}, {0x3041, 0x30FF, false}};
  std::vector<char32_t> chars;
  for (const Block& b : blocks) {
    // Stops partway through a block once count is reached; a count above the ranges' total yields
    // all of them.
    for (char32_t i = 0; i <= b.last - b.first && chars.size() < count; ++i) {
      chars.push_back(b.downwards ? b.last - i : b.first + i);
    }
  }
  return chars;
}

std::string many_distinct_characters_text(std::size_t count) {
  std::string text;
  for (char32_t c : many_distinct_characters(count)) append_utf8(text, c);
  return text;
}

}  // namespace orvane::test
