// The translation tables must hold every text the code passes to tr and every
// message key, in all four table languages, with their placeholders intact.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "i18n/catalogue.h"
#include "i18n/retarget.h"
#include "i18n/tr.h"
#include "json/value.h"
#include "source_scan.h"

namespace orvane {
namespace {

using test::FoundText;
using test::SourceScanner;

constexpr Language kTableLanguages[] = {Language::SimplifiedChinese, Language::Japanese, Language::Korean,
                                        Language::Vietnamese};

std::string_view code_of(Language l) { return language_codes[static_cast<std::size_t>(l)]; }

std::vector<std::string> texts_of(std::string_view source) {
  SourceScanner scanner;
  scanner.scan(source, "sample.cpp");
  std::vector<std::string> out;
  for (const FoundText& f : scanner.texts()) out.push_back(f.text);
  return out;
}

TEST(SourceScanner, FindsTrTextsAndMessageKeys) {
  const std::string source = R"SRC(
// tr("in a comment", "no")
/* tr("in a block
   comment", "no") */
const char* quote = "tr(\"inside a string\", \"no\")";
char q = '"';
auto a = tr("單行", "One line");
auto b = orvane::tr(
    "跨行"
    "接起來",
    "Joined");
auto c = tr(u8"前綴", "Prefix");
auto d = tr_for(lang,
                "選好的語言", "Chosen");
auto e = tr(R"x(原始"字串)x", "Raw");
auto f = tr("跳脫\n\"引號\"\u3000", "Escapes");
constexpr std::string_view kHint = "常數";
auto g = tr(kHint, "Constant");
auto h = tr(zh, en);          // a wrapper passing its parameters on
auto i = obj.tr("成員", "x");  // some other type's member
int n = 1'000'000;
constexpr Site kSite{"tr_format_sample", "鍵 {n}",
                     "key {n}"};
MessageSite s2 = {
    "tr_format_other",
    "另一個"
    "鍵",
    "Other"};
)SRC";
  const std::vector<std::string> expected = {"單行", "跨行接起來", "前綴", "選好的語言", "原始\"字串",
                                             "跳脫\n\"引號\"\u3000", "鍵 {n}", "另一個鍵", "常數"};
  EXPECT_EQ(texts_of(source), expected);
}

// The program's command key is Ctrl on every system it runs on: a text that
// tells the operator to press ⌘ names a key the keyboard does not have.
bool names_mac_command_key(std::string_view text) { return text.find("⌘") != std::string_view::npos; }

// Every Traditional Chinese text the code passes to tr, and every message key,
// has an entry in all four tables; none of them names the ⌘ key.
TEST(TranslationTables, HoldEveryTextOfTheCode) {
  std::vector<FoundText> texts = test::scan_program_sources();
  ASSERT_GT(texts.size(), 100u) << "the scan of the source tree found almost nothing";
  for (const MessageSite& site : message_catalogue()) {
    texts.push_back({std::string(site.key), std::string(site.builder), 0, std::string(site.english)});
    EXPECT_FALSE(names_mac_command_key(site.english)) << site.builder << ": " << site.english;
  }

  std::set<std::string> reported;
  for (const FoundText& f : texts) {
    if (names_mac_command_key(f.text)) ADD_FAILURE() << f.file << ":" << f.line << ": \"" << f.text << "\" names ⌘";
    std::string missing;
    for (Language l : kTableLanguages) {
      if (!lookup_translation(l, f.text)) missing += std::string(missing.empty() ? "" : ", ") + std::string(code_of(l));
    }
    if (!missing.empty() && reported.insert(f.text).second) {
      ADD_FAILURE() << f.file << ":" << f.line << ": \"" << f.text << "\" has no translation in: " << missing;
    }
  }
}

// The placeholders of a template: each name as often as it stands, the
// number of positional ones, and whether one is left unclosed.
struct Placeholders {
  std::map<std::string, int> named;
  int positional = 0;
  bool unclosed = false;
  bool operator==(const Placeholders&) const = default;
};

Placeholders placeholders_of(std::string_view text) {
  Placeholders p;
  for (const TemplateToken& t : tokenize_template(text)) {
    if (t.kind != TemplateToken::Kind::Placeholder) continue;
    if (!t.text.ends_with("}")) p.unclosed = true;
    if (auto name = placeholder_name(t.text)) ++p.named[std::string(*name)];
    else ++p.positional;
  }
  return p;
}

// Checks the line layout of a table: "{", one member per line indented by
// one blank with a comma after all but the last, "}" and a final line break.
// Returns the keys in file order.
std::vector<std::string> check_layout(std::string_view code, std::string_view text) {
  std::vector<std::string> keys;
  if (!text.starts_with("{\n") || !text.ends_with("\n}\n")) {
    ADD_FAILURE() << code << ": must start with \"{\" on its own line and end with \"}\" and a line break";
    return keys;
  }
  std::string_view body = text.substr(2, text.size() - 5);
  std::size_t line_no = 2;
  while (!body.empty()) {
    const std::size_t nl = body.find('\n');
    std::string_view line = body.substr(0, nl);
    body = nl == std::string_view::npos ? std::string_view() : body.substr(nl + 1);
    const bool last = body.empty();
    const bool comma = line.ends_with(",");
    if (comma == last || !line.starts_with(" \"")) {
      ADD_FAILURE() << code << " line " << line_no << ": expected ` \"key\": \"value\"`"
                    << (last ? " without" : " followed by") << " a comma";
    }
    if (comma) line.remove_suffix(1);
    auto member = json::parse("{" + std::string(line) + "}");
    if (!member.ok() || !member->is_object() || member->as_object().size() != 1) {
      ADD_FAILURE() << code << " line " << line_no << ": not one member: " << line;
    } else {
      keys.push_back(member->as_object().begin()->first);
    }
    ++line_no;
  }
  return keys;
}

TEST(TranslationTables, AreWellFormed) {
  std::map<std::string, std::vector<std::string_view>> key_languages;
  for (Language l : kTableLanguages) {
    const std::string_view code = code_of(l);
    SCOPED_TRACE(std::string(code));
    const std::string_view text = translation_json(l);
    auto parsed = json::parse(text);
    ASSERT_TRUE(parsed.ok()) << code << ".json does not parse: " << parsed.error().text();
    ASSERT_TRUE(parsed->is_object()) << code << ".json is not one JSON object";

    const std::vector<std::string> keys = check_layout(code, text);
    std::set<std::string> unique;
    for (const std::string& k : keys) {
      if (!unique.insert(k).second) ADD_FAILURE() << code << ": key given twice: \"" << k << "\"";
    }

    for (const auto& [key, value] : parsed->as_object()) {
      key_languages[key].push_back(code);
      if (!value.is_string()) {
        ADD_FAILURE() << code << ": \"" << key << "\" is not a text";
        continue;
      }
      const std::string& translation = value.as_string();
      if (translation.empty()) ADD_FAILURE() << code << ": empty translation for \"" << key << "\"";
      if (names_mac_command_key(translation)) ADD_FAILURE() << code << ": \"" << translation << "\" names ⌘";
      const Placeholders want = placeholders_of(key);
      const Placeholders got = placeholders_of(translation);
      if (want.unclosed) ADD_FAILURE() << code << ": unclosed placeholder in the key \"" << key << "\"";
      if (!(got == want)) {
        ADD_FAILURE() << code << ": placeholders of \"" << translation << "\" differ from its key \"" << key << "\"";
      }
    }
    // The table the program loads holds every member.
    ensure_translation_table(l);
    EXPECT_TRUE(lookup_translation(l, parsed->as_object().begin()->first).has_value());
  }
  for (const auto& [key, languages] : key_languages) {
    EXPECT_EQ(languages.size(), std::size(kTableLanguages)) << "\"" << key << "\" is not in every table";
  }
}

}  // namespace
}  // namespace orvane
