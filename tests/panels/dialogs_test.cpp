// The dialogs' wrapped message text.

#include <gtest/gtest.h>

#include "panels/dialogs.h"
#include "util/utf8.h"

namespace orvane {
namespace {

// Every character one unit wide.
float units(std::string_view text) {
  float n = 0;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 0;
    (void)decode_utf8(text, i, length);
    i += length;
    n += 1;
  }
  return n;
}

TEST(MessageText, WrapsAtBlanksAndBetweenCharactersOfUnspacedScripts) {
  struct Case {
    std::string text;
    float width;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"the changes stay here", 10, {"the", "changes", "stay here"}},
      {"short", 10, {"short"}},
      {"", 10, {""}},
      {"abcdefghijkl", 5, {"abcde", "fghij", "kl"}},  // a word wider than the line is cut
      {"one\ntwo three", 20, {"one", "two three"}},
      // Chinese and Japanese break between characters.
      {"要結束請先解除鎖定", 4, {"要結束請", "先解除鎖", "定"}},
      {"Orvane を終了するには", 9, {"Orvane を終", "了するには"}},
      // Never before closing punctuation, never after opening punctuation:
      // the character before moves along.
      {"解除鎖定，再結束", 4, {"解除鎖", "定，再結", "束"}},
      {"按「備份」找回", 2, {"按", "「備", "份」", "找回"}},
      // Korean and Vietnamese are written with blanks.
      {"먼저 공연 잠금을", 6, {"먼저 공연", "잠금을"}},
  };
  for (const Case& c : cases) {
    const std::vector<std::string_view> got = wrap_text_lines(c.text, c.width, units);
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.end()), c.lines) << c.text;
  }
}

}  // namespace
}  // namespace orvane
