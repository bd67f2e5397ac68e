// The User guide's line markup.

#include "app/guide_markup.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using K = GuideLineKind;

// One guide line and the single GuideLine it must give: kind, marker, indent, and the text left
// after the marker.
struct LineCase {
  const char* line;
  K kind;
  const char* marker;
  float indent;
  const char* text;
};

TEST(GuideMarkup, EachLineTakesTheFirstRuleThatMatches) {
  // A marker needs a space after it: "##", "!", one or two digits with a dot, "•" or "-". Three
  // digits, a letter, or a dot inside a number give a paragraph. The "-" marker comes back as "–"
  // with indent 26; the other item markers indent 4.
  const LineCase cases[] = {
      {"## Steps", K::Heading, "", 0, "Steps"},
      {"##Steps", K::Paragraph, "", 0, "##Steps"},
      {"! Live reading needs OSC output", K::Note, "", 0, "Live reading needs OSC output"},
      {"!important", K::Paragraph, "", 0, "!important"},
      {"1. Enable OSC input", K::Item, "1.", 4, "Enable OSC input"},
      {"12. Twelfth", K::Item, "12.", 4, "Twelfth"},
      {"123. Three digits", K::Paragraph, "", 0, "123. Three digits"},
      {"a. A letter", K::Paragraph, "", 0, "a. A letter"},
      {"1.5 seconds later", K::Paragraph, "", 0, "1.5 seconds later"},
      {"• A bullet", K::Item, "•", 4, "A bullet"},
      {"•No space", K::Paragraph, "", 0, "•No space"},
      {"- Play column", K::Item, "–", 26, "Play column"},
      {"- x", K::Item, "–", 26, "x"},
      {"-", K::Paragraph, "", 0, "-"},
      {"- ", K::Paragraph, "", 0, "-"},
      {"-5 frames is later", K::Paragraph, "", 0, "-5 frames is later"},
      {"  \t• Indented bullet  ", K::Item, "•", 4, "Indented bullet"},
      {"\xE3\x80\x80全形空白開頭", K::Paragraph, "", 0, "全形空白開頭"},
      {"Plain words.", K::Paragraph, "", 0, "Plain words."},
  };
  // Each case is fed alone and must give exactly one line. Spaces and tabs around it are trimmed
  // first, which is why "- " ends up as the paragraph "-".
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.line);
    const std::vector<GuideLine> lines = guide_lines(c.line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].kind, c.kind);
    EXPECT_EQ(lines[0].marker, c.marker);
    EXPECT_FLOAT_EQ(lines[0].indent, c.indent);
    EXPECT_EQ(lines[0].text, c.text);
  }
}

TEST(GuideMarkup, SpacingByKindAndNoneForEmptyLines) {
  // CRLF and LF both end lines, and empty or space-only lines give no GuideLine, so only four
  // remain. The last two numbers differ by kind, for example heading 8 and 4, paragraph 0 and 7.
  const std::vector<GuideLine> lines = guide_lines("\r\n## Head\r\n\r\n   \n! Note\r\n1. One\r\n\nText\r\n\n");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], (GuideLine{K::Heading, "", 0, "Head", 8, 4}));
  EXPECT_EQ(lines[1], (GuideLine{K::Note, "", 0, "Note", 4, 8}));
  EXPECT_EQ(lines[2], (GuideLine{K::Item, "1.", 4, "One", 0, 6}));
  EXPECT_EQ(lines[3], (GuideLine{K::Paragraph, "", 0, "Text", 0, 7}));
  // A lone carriage return inside a line stays; only the one before a line
  // feed goes.
  EXPECT_EQ(guide_lines("a\rb")[0].text, "a\rb");
  EXPECT_TRUE(guide_lines("").empty());
  EXPECT_TRUE(guide_lines("\n\r\n \n").empty());
}

TEST(GuideMarkup, ShortTermsBeforeAColonStandApart) {
  struct Case {
    const char* text;
    const char* term;
    const char* rest;
  };
  // Forty characters before the colon are the most a term may have; forty-one give no term at all.
  const std::string forty(40, 'x');
  const std::string forty_one(41, 'x');
  // Forty CJK characters take 120 bytes in UTF-8 yet still fit, so the limit counts characters,
  // not bytes.
  const std::string forty_cjk = [] {
    std::string s;
    for (int i = 0; i < 40; ++i) s += "字";
    return s;
  }();
  const std::string a = forty + ": fits";
  const std::string b = forty_one + ": too long";
  const std::string c = forty_cjk + "：剛好";
  // A term ends with ": " (colon then space) or with the full-width colon, which needs no space
  // after it. In "10:30" no space follows the colon, so nothing splits.
  const Case cases[] = {
      {"Stuck on Waiting for LTC: check the channel", "Stuck on Waiting for LTC:", " check the channel"},
      {"等待 LTC：檢查聲道", "等待 LTC：", "檢查聲道"},
      {"全形優先：a: b", "全形優先：", "a: b"},
      {"Time 10:30 is not a term", "", "Time 10:30 is not a term"},
      {"No colon at all", "", "No colon at all"},
      {a.c_str(), nullptr, " fits"},
      {b.c_str(), "", b.c_str()},
      {c.c_str(), nullptr, "剛好"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    const GuideTerm t = split_term(k.text);
    const std::string text = k.text;
    // A null term means the expected term is the text with the rest's length cut off its end.
    EXPECT_EQ(t.term, k.term ? std::string(k.term) : text.substr(0, text.size() - std::string(k.rest).size()));
    EXPECT_EQ(t.rest, k.rest);
  }
  // A long term before the full-width colon does not fall back to ": ".
  const std::string long_full = forty_one + "：x: y";
  EXPECT_EQ(split_term(long_full).term, "");
}

}  // namespace
}  // namespace orvane
