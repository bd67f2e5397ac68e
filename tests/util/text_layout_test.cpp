// Text fitted to a width: cut with "…" by whole characters, around what
// surrounds a name, and wrapped into lines.

#include "util/text_layout.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "util/utf8.h"

namespace orvane {
namespace {

// Wide (CJK) characters count 2 units, the others 1.
float measure(std::string_view s) {
  float w = 0;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t len = 1;
    const char32_t c = decode_utf8(s, i, len);
    w += c >= 0x2E80 ? 2.0f : 1.0f;
    i += len;
  }
  return w;
}

// The cut as the operator sees it: drop a character, append "…", measure
// again, until it fits.
std::string cut_one_by_one(std::string_view text, float max, const std::function<float(std::string_view)>& measure) {
  if (measure(text) <= max) return std::string(text);
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size();) {
    starts.push_back(i);
    std::size_t len = 1;
    decode_utf8(text, i, len);
    i += len;
  }
  for (std::size_t n = starts.size(); n-- > 1;) {
    std::string s(text.substr(0, starts[n]));
    s += "…";
    if (measure(s) <= max) return s;
  }
  return "…";
}

TEST(DeckCell, CutToWidthByWholeCharacters) {
  const std::string texts[] = {"? · 第三幕・幕が開く・막이 오른다", "2 · Main", "1 · Ouverture été", "",
                               std::string("? · \xE5\xB9\x95\xFF\xFE 演出"),
                               // Four-byte characters: an emoji, a ZWJ sequence, an extension B ideograph.
                               "Intro 🎆 Drop, 👩‍👩‍👧 𠮷田 é"};
  for (const std::string& text : texts) {
    for (float max = 0.0f; max <= 34.0f; max += 1.0f) {
      SCOPED_TRACE(testing::Message() << text << " / " << max);
      const std::string cut = cut_to_width(text, max, measure);
      EXPECT_EQ(cut, cut_one_by_one(text, max, measure));
      if (is_valid_utf8(text)) {
        EXPECT_TRUE(is_valid_utf8(cut));
      }
      if (cut != "…") {
        EXPECT_LE(measure(cut), max);
      }
    }
  }
  EXPECT_EQ(cut_to_width("演出演出", 5.0f, measure), "演出…");
  EXPECT_EQ(cut_to_width("演出", 4.0f, measure), "演出");
  EXPECT_EQ(cut_to_width("演出", 1.0f, measure), "…");
}

TEST(DeckCell, CutInsideKeepsWhatSurroundsTheName) {
  const auto not_connected = [](std::string_view name) { return std::string(name) + "（未連接）"; };
  // Whole when it fits; else the name is cut and the note stays.
  EXPECT_EQ(cut_inner_to_width("Line In", not_connected, 17.0f, measure), "Line In（未連接）");
  EXPECT_EQ(cut_inner_to_width("Line In", not_connected, 16.0f, measure), "Line …（未連接）");
  EXPECT_EQ(cut_inner_to_width("Line In", not_connected, 11.0f, measure), "…（未連接）");
  // Without room for the note, the whole text is cut from its end.
  EXPECT_EQ(cut_inner_to_width("Line In", not_connected, 6.0f, measure), "Line …");
}

// The lines `text` wraps into at `width`, with every Latin character one
// unit wide and every CJK character two.
std::vector<std::string> wrapped(std::string_view text, float width) {
  std::vector<std::string> out;
  for (const TextLine& line : wrap_lines(text, width, [](char32_t c) { return c < 0x2E80 ? 1.0f : 2.0f; })) {
    out.emplace_back(text.substr(line.begin, line.end - line.begin));
  }
  return out;
}

TEST(GuideWrap, BreaksAtSpacesAndBetweenCjkCharactersButNotBeforeClosingPunctuation) {
  struct Case {
    const char* text;
    float width;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"the quick brown fox", 10, {"the quick", "brown fox"}},
      {"the quick brown fox", 100, {"the quick brown fox"}},
      {"extraordinarily long", 8, {"extraord", "inarily", "long"}},
      // Chinese breaks between characters, Latin words stay whole.
      {"每收到一格時間碼都會", 8, {"每收到一", "格時間碼", "都會"}},
      {"這一刻 Arena 應該在播什麼", 14, {"這一刻 Arena", "應該在播什麼"}},
      // A comma or a closing bracket never starts a line, an opening one
      // never ends it.
      {"時間碼，都會", 6, {"時間", "碼，都", "會"}},
      {"一二（見三）", 6, {"一二", "（見", "三）"}},
      // Korean breaks at its spaces.
      {"타임코드를 받을 때마다", 12, {"타임코드를", "받을 때마다"}},
      // Japanese kana break like Chinese; the long vowel mark stays with
      // what comes before.
      {"フレームレート", 6, {"フレー", "ムレー", "ト"}},
      {"line\nbreak", 100, {"line", "break"}},
      // Ideographs past the Basic Multilingual Plane break like the others,
      // and a four-byte character is never cut apart.
      {"𠮷田𠮷田𠮷田", 4, {"𠮷田", "𠮷田", "𠮷田"}},
      {"🎆🎆🎆", 3, {"🎆", "🎆", "🎆"}},
      {"", 10, {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(wrapped(c.text, c.width), c.lines);
  }
}

}  // namespace
}  // namespace orvane
