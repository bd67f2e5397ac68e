// Bytes from outside made into text.

#include "util/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace orvane {
namespace {

TEST(ValidUtf8, ReplacesEachIllFormedSequenceOnce) {
  const std::string r = "\xef\xbf\xbd";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain", "plain"},
      {"\xe4\xb8\xad", "\xe4\xb8\xad"},
      {"\xe2\x82", r},                // truncated three-byte sequence: one replacement
      {"\xe2\x82" "a", r + "a"},
      {"\xf0\x9f\x98", r},
      {"\xf0\x80\x80", r + r + r},    // overlong start: every byte on its own
      {"\xed\xa0\x80", r + r + r},    // surrogate
      {"\xc0\xaf", r + r},
      {"\x80" "x\xff", r + "x" + r},
      {"\xf4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(to_valid_utf8(in), out) << ::testing::PrintToString(in);
}

}  // namespace
}  // namespace orvane
