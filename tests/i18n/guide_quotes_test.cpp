// The User guide names the window's controls as the window does: each name
// it quotes, in every language, is a text the program shows in that
// language, so that the guide and the window cannot drift apart.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/guide_text.h"
#include "i18n/catalogue.h"
#include "i18n/language_guard.h"
#include "i18n/retarget.h"
#include "i18n/tr.h"
#include "source_scan.h"

namespace orvane {
namespace {

using test::FoundText;

constexpr Language kLanguages[] = {Language::TraditionalChinese, Language::English,  Language::SimplifiedChinese,
                                   Language::Japanese,           Language::Korean,   Language::Vietnamese};

// How each language quotes a name: Chinese and Japanese in corner brackets,
// the others in curly double quotes.
struct QuoteMarks {
  std::string_view open;
  std::string_view close;
  std::string_view foreign_open;  // the other style, which the guide never uses
};

QuoteMarks quote_marks(Language language) {
  switch (language) {
    case Language::TraditionalChinese:
    case Language::SimplifiedChinese:
    case Language::Japanese:
      return {"「", "」", "“"};
    default:
      return {"“", "”", "「"};
  }
}

// Names the window shows as they are in every language (never translated).
const std::set<std::string, std::less<>> kUntranslatedNames = {"Arena IP"};

// Quotes of the guide that name no control, in each language: the start of
// LTC 2's log lines and how a custom OSC message is written. Each must be
// quoted in that language's guide: one no longer quoted fails the test, so
// the list stays as short as the guide.
const std::map<Language, std::set<std::string, std::less<>>> kNotControls = {
    {Language::TraditionalChinese, {"LTC 2 ·", "位址 空格 數值"}},
    {Language::English, {"LTC 2 ·", "address space value"}},
    {Language::SimplifiedChinese, {"LTC 2 ·", "地址 空格 数值"}},
    {Language::Japanese, {"LTC 2 ·", "アドレス 空白 値"}},
    {Language::Korean, {"LTC 2 ·", "주소 공백 값"}},
    {Language::Vietnamese, {"LTC 2 ·", "địa chỉ dấu cách giá trị"}},
};

// A name as the guide may quote it: the text itself and, for a text that
// ends in a remark in brackets, the text without it ("Add to cue list" for
// "Add to cue list ({n})").
void add_name(std::set<std::string, std::less<>>& texts, std::string_view text) {
  texts.emplace(text);
  for (std::string_view open : {"（", " ("}) {
    const std::string_view close = open == "（" ? "）" : ")";
    const std::size_t at = text.rfind(open);
    if (at != std::string_view::npos && at > 0 && text.ends_with(close)) texts.emplace(text.substr(0, at));
  }
}

// The names the program shows in `language` (add_name): every text of the
// code and every message template, as tr gives them.
std::set<std::string, std::less<>> program_texts(Language language, const std::vector<FoundText>& found) {
  std::set<std::string, std::less<>> texts(kUntranslatedNames.begin(), kUntranslatedNames.end());
  const auto add = [&](std::string_view zh, std::string_view en) {
    if (language == Language::TraditionalChinese) {
      add_name(texts, zh);
    } else if (language == Language::English) {
      if (!en.empty()) add_name(texts, en);
    } else if (const std::optional<std::string_view> t = lookup_translation(language, zh)) {
      add_name(texts, *t);
    }
  };
  for (const FoundText& f : found) add(f.text, f.english);
  for (const MessageSite& site : message_catalogue()) add(site.key, site.english);
  return texts;
}

// True when `text` is `tmpl` with each placeholder filled by some text.
bool fills(std::string_view text, const std::vector<TemplateToken>& tokens, std::size_t k = 0) {
  if (k == tokens.size()) return text.empty();
  const TemplateToken& t = tokens[k];
  if (t.kind == TemplateToken::Kind::Literal) {
    return text.starts_with(t.text) && fills(text.substr(t.text.size()), tokens, k + 1);
  }
  for (std::size_t n = 1; n <= text.size(); ++n) {
    if (fills(text.substr(n), tokens, k + 1)) return true;
  }
  return false;
}

// The pieces of a quote that leaves parts of a message out ("Audio input …
// cannot be opened yet: … Check the device"): the texts between its
// ellipses, in order. Empty when the quote leaves nothing out between two
// pieces (a label that only ends in "…").
std::vector<std::string_view> elided_pieces(std::string_view name) {
  static constexpr std::string_view kEllipsis = "…";
  std::vector<std::string_view> pieces;
  std::size_t from = 0;
  for (std::size_t at = name.find(kEllipsis); at != std::string_view::npos; at = name.find(kEllipsis, from)) {
    if (at > from) pieces.push_back(name.substr(from, at - from));
    from = at + kEllipsis.size();
  }
  if (from < name.size()) pieces.push_back(name.substr(from));
  if (pieces.size() < 2 || name.starts_with(kEllipsis) || name.ends_with(kEllipsis)) return {};
  for (std::string_view& piece : pieces) {
    while (piece.starts_with(' ')) piece.remove_prefix(1);
    while (piece.ends_with(' ')) piece.remove_suffix(1);
  }
  return pieces;
}

// True when `text` begins with the first piece, ends with the last and holds
// the others between them, in order. A placeholder that begins or ends the
// text (the "LTC 2 · " of a second input's lines) is not quoted.
bool holds_in_order(std::string_view text, const std::vector<std::string_view>& pieces) {
  while (text.starts_with('{') && text.find('}') != std::string_view::npos) text.remove_prefix(text.find('}') + 1);
  while (text.ends_with('}') && text.rfind('{') != std::string_view::npos) text.remove_suffix(text.size() - text.rfind('{'));
  if (!text.starts_with(pieces.front()) || !text.ends_with(pieces.back())) return false;
  std::size_t at = pieces.front().size();
  const std::size_t end = text.size() - pieces.back().size();
  if (at > end) return false;
  for (std::size_t k = 1; k + 1 < pieces.size(); ++k) {
    const std::size_t found = text.find(pieces[k], at);
    if (found == std::string_view::npos || found + pieces[k].size() > end) return false;
    at = found + pieces[k].size();
  }
  return true;
}

// True when the window shows `name`: a text of the program, one of its
// templates filled in ("Update x.y.z"), a message with parts left out as
// "…", or a menu path of such texts ("File → Auto backups…").
bool shown(std::string_view name, const std::set<std::string, std::less<>>& texts) {
  if (texts.count(name)) return true;
  if (const std::vector<std::string_view> pieces = elided_pieces(name); !pieces.empty()) {
    for (const std::string& t : texts) {
      if (holds_in_order(t, pieces)) return true;
    }
  }
  for (const std::string& t : texts) {
    if (t.find('{') == std::string::npos) continue;
    const std::vector<TemplateToken> tokens = tokenize_template(t);
    if (tokens.size() > 1 && fills(name, tokens)) return true;
  }
  const std::size_t arrow = name.find(" → ");
  return arrow != std::string_view::npos && shown(name.substr(0, arrow), texts) &&
         shown(name.substr(arrow + std::string_view(" → ").size()), texts);
}

// The quotes of one text, in order.
std::vector<std::string> quotes_in(std::string_view text, const QuoteMarks& marks) {
  std::vector<std::string> quotes;
  for (std::size_t at = text.find(marks.open); at != std::string_view::npos; at = text.find(marks.open, at)) {
    const std::size_t start = at + marks.open.size();
    const std::size_t end = text.find(marks.close, start);
    if (end == std::string_view::npos) {
      quotes.emplace_back(text.substr(at));  // an unclosed quote is shown as it is, and fails
      break;
    }
    quotes.emplace_back(text.substr(start, end - start));
    at = end + marks.close.size();
  }
  return quotes;
}

TEST(GuideQuotes, NameEachControlAsTheWindowShowsIt) {
  const std::vector<FoundText> found = test::scan_program_sources();
  ASSERT_GT(found.size(), 100u);
  test::LanguageGuard guard(Language::TraditionalChinese);
  for (Language language : kLanguages) {
    guard.set(language);
    const std::string_view code = language_codes[static_cast<std::size_t>(language)];
    const std::set<std::string, std::less<>> texts = program_texts(language, found);
    const QuoteMarks marks = quote_marks(language);
    const auto not_control = kNotControls.find(language);
    std::set<std::string, std::less<>> unused_exceptions;
    if (not_control != kNotControls.end()) unused_exceptions = not_control->second;
    for (GuideSystem system : {GuideSystem::Linux, GuideSystem::Windows}) {
      for (std::size_t i = 0; i < kGuideSectionCount; ++i) {
        const GuideSection section = guide_section(i, system);
        EXPECT_EQ(section.body.find(marks.foreign_open), std::string::npos)
            << code << ", " << section.title << ": quotes in another style";
        for (const std::string& quote : quotes_in(section.body, marks)) {
          if (not_control != kNotControls.end() && not_control->second.count(quote)) {
            unused_exceptions.erase(quote);
            continue;
          }
          EXPECT_TRUE(shown(quote, texts)) << code << ", " << section.title << ": " << marks.open << quote
                                           << marks.close << " is no text of the window";
        }
      }
    }
    for (const std::string& quote : unused_exceptions) {
      ADD_FAILURE() << code << ": " << quote << " is listed as quoted but the guide no longer quotes it";
    }
  }
}

}  // namespace
}  // namespace orvane
