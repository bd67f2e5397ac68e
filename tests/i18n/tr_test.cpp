/*
 * Checks how a language is named and chosen, and how tr picks a text for it. Codes map one-to-one
 * onto the Language values, and any other code or out-of-range value reads as Traditional Chinese.
 * A text with no table entry keeps its Chinese argument under the two Chinese languages and falls
 * back to the English one under the rest. Each test switches languages through a LanguageGuard's
 * set and then calls tr or tr_for, so the order of set and call decides the expected text. The
 * last tests pin that returned views point into the arguments or into a table loaded once, and
 * that TranslationTable::parse accepts only a flat object of strings.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "i18n/table.h"
#include "i18n/tr.h"
#include "language_guard.h"

namespace orvane {
namespace {

using test::LanguageGuard;

TEST(Language, CodesAndParsing) {
  EXPECT_EQ(language_codes[0], "zh");
  EXPECT_EQ(language_codes[2], "zh-Hans");
  EXPECT_EQ(language_codes[5], "vi");
  // Each code must parse back to its own index, so the order of language_codes is the order of the
  // Language values.
  for (std::size_t i = 0; i < kLanguageCount; ++i) {
    EXPECT_EQ(parse_language_code(language_codes[i]), static_cast<Language>(i)) << language_codes[i];
  }
  // Parsing is exact: case, region suffixes and surrounding blanks are not forgiven. "zh" is
  // listed because it is the code of Traditional Chinese itself, so it lands on the fallback
  // either way.
  for (const char* other : {"", "zh", "zh-hans", "EN", "zh-TW", "en ", " ja", "ko-KR", "vi\n"}) {
    EXPECT_EQ(parse_language_code(other), Language::TraditionalChinese) << other;
  }
}

TEST(Language, OutOfRangeByteReadsAsTraditionalChinese) {
  LanguageGuard guard(Language::English);
  EXPECT_EQ(current_language(), Language::English);
  // The last code has index 5, so every byte from 6 up lies outside the languages; tr then hands
  // back its Chinese argument as for Traditional Chinese.
  for (std::uint8_t v : {6, 7, 200, 255}) {
    guard.set(static_cast<Language>(v));
    EXPECT_EQ(current_language(), Language::TraditionalChinese);
    EXPECT_EQ(tr("未命名", "Untitled"), "未命名");
  }
}

TEST(Tr, ChoosesByLanguageWithFallbacks) {
  // A text in every table, and one in none.
  const std::string_view zh = "未命名";
  // A text in no table: the two Chinese languages return it as given, and every other language
  // returns the English argument.
  const std::string_view missing = "這句不在任何表裡";
  struct Case {
    Language language;
    std::string_view known;    // tr(zh, "Untitled")
    std::string_view unknown;  // tr(missing, "Not in any table")
  };
  const Case cases[] = {
      {Language::TraditionalChinese, "未命名", missing},
      {Language::English, "Untitled", "Not in any table"},
      {Language::SimplifiedChinese, "未命名", missing},
      {Language::Japanese, "無題", "Not in any table"},
      {Language::Korean, "제목 없음", "Not in any table"},
      {Language::Vietnamese, "Chưa đặt tên", "Not in any table"},
  };
  LanguageGuard guard(Language::TraditionalChinese);
  for (const Case& c : cases) {
    SCOPED_TRACE(language_codes[static_cast<int>(c.language)]);
    guard.set(c.language);
    EXPECT_EQ(tr(zh, "Untitled"), c.known);
    EXPECT_EQ(tr(missing, "Not in any table"), c.unknown);
    // Near misses of a key are not found.
    const bool chinese = c.language == Language::TraditionalChinese || c.language == Language::SimplifiedChinese;
    // Lookup is exact, so a trailing blank misses the "未命名" entry and falls back just as a missing
    // text does.
    EXPECT_EQ(tr("未命名 ", "Untitled "), chinese ? "未命名 " : "Untitled ");
  }
}

// Pointers, not contents, are compared. With no entry, tr returns a view of the argument it was
// given rather than a copy. Under Korean, which has a table but not this key, that view points
// into en's buffer.
TEST(Tr, ReturnsViewsOfItsArgumentsOrOfTheTable) {
  LanguageGuard guard(Language::TraditionalChinese);
  const std::string zh = "沒有這個鍵";
  const std::string en = "no such key";
  EXPECT_EQ(tr(zh, en).data(), zh.data());
  guard.set(Language::English);
  EXPECT_EQ(tr(zh, en).data(), en.data());
  guard.set(Language::Korean);
  EXPECT_EQ(tr(zh, en).data(), en.data());
  guard.set(Language::SimplifiedChinese);
  EXPECT_EQ(tr(zh, en).data(), zh.data());

  // A table entry is handed out in place, and stays the same entry when the
  // language is switched away and back (the table is not rebuilt).
  guard.set(Language::Japanese);
  const std::string_view first = tr("自動偵測", "Auto detect");
  EXPECT_EQ(first, "自動検出");
  guard.set(Language::English);
  EXPECT_EQ(tr("自動偵測", "Auto detect"), "Auto detect");
  guard.set(Language::Japanese);
  // The same address after switching to English and back shows that the Japanese table was kept
  // and not parsed again; lookup_translation reaches the very same entry.
  EXPECT_EQ(tr("自動偵測", "Auto detect").data(), first.data());
  EXPECT_EQ(lookup_translation(Language::Japanese, "自動偵測")->data(), first.data());
}

TEST(Tr, ConcurrentFirstUseLoadsOneTable) {
  constexpr int kThreads = 8;
  std::atomic<bool> go{false};
  std::vector<const char*> seen(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    // Every thread spins on go, so all eight call tr_for at about the same time on what may be the
    // first use of the Korean table.
    threads.emplace_back([&, i] {
      while (!go.load()) std::this_thread::yield();
      seen[i] = tr_for(Language::Korean, "未命名", "Untitled").data();
    });
  }
  go = true;
  for (auto& t : threads) t.join();
  for (int i = 0; i < kThreads; ++i) EXPECT_EQ(seen[i], seen[0]);
  // Equal pointers mean all threads read one table. "제목" is two Hangul syllables of three UTF-8
  // bytes each, hence the length 6.
  EXPECT_EQ(std::string_view(seen[0], 6), "제목");
}

TEST(TranslationJson, OnlyTableLanguagesHaveText) {
  // Only the four table languages carry JSON text; Traditional Chinese and English have none and
  // so nothing to look up.
  EXPECT_TRUE(translation_json(Language::TraditionalChinese).empty());
  EXPECT_TRUE(translation_json(Language::English).empty());
  for (Language l : {Language::SimplifiedChinese, Language::Japanese, Language::Korean, Language::Vietnamese}) {
    EXPECT_TRUE(translation_json(l).starts_with("{\n")) << static_cast<int>(l);
    ensure_translation_table(l);
  }
  EXPECT_FALSE(lookup_translation(Language::English, "未命名").has_value());
}

TEST(TranslationTable, ParsesOnlyAnObjectOfStrings) {
  struct Case {
    const char* what;
    std::string json;
    std::size_t size;
  };
  const Case cases[] = {
      {"the table layout", "{\n \"未命名\": \"無題\",\n \"a\\n\\\"b\\\"\": \"c\"\n}\n", 2},
      {"white space after the object", "{\"a\": \"b\"} \t\r\n", 1},
      {"an empty object", "{}", 0},
      {"a trailing comma", "{\"a\": \"b\",}", 0},
      {"text after the closing brace", "{\"a\": \"b\"} x", 0},
      {"a second object", "{\"a\": \"b\"}{}", 0},
      {"a number value", "{\"a\": \"b\", \"c\": 1}", 0},
      {"a null value", "{\"a\": null}", 0},
      {"an array", "[\"a\", \"b\"]", 0},
      {"a string", "\"a\"", 0},
      {"nothing", "", 0},
      {"cut inside a character", "{\"a\": \"\xE7\x84", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Size 0 means the whole text was refused, not read in part. For example, "a number value"
    // starts with a valid pair yet yields no entries.
    EXPECT_EQ(TranslationTable::parse(c.json).size(), c.size);
  }
  // The key holds escapes that must be decoded before lookup, and "k" is given twice; the later
  // "2" is kept.
  const TranslationTable table = TranslationTable::parse("{\"a\\n\\\"b\\\"\": \"x\", \"empty\": \"\", \"k\": \"1\", \"k\": \"2\"}");
  EXPECT_EQ(table.find("a\n\"b\""), "x");
  // An empty translation is found as such (the caller does not fall back).
  ASSERT_TRUE(table.find("empty").has_value());
  EXPECT_EQ(*table.find("empty"), "");
  EXPECT_EQ(table.find("k"), "2");
  EXPECT_FALSE(table.find("a").has_value());
  EXPECT_FALSE(table.find("empty ").has_value());
}

}  // namespace
}  // namespace orvane
