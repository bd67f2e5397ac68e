// The User guide names the window's controls as the window does: each name
// it quotes, in every language, is a text the program shows in that
// language, so that the guide and the window cannot drift apart.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/cue_fields.h"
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

// A text as a run of bytes and gaps: a gap stands for any text, empty or
// not. In a quote a gap is an ellipsis between two parts ("Audio input …
// cannot be opened yet: … Check the device"), which leaves a part of the
// message out; one that begins or ends the quote is the text's own (a label
// such as "Auto backups…"). In a template a gap is a placeholder, filled in
// by the program ("LTC 2 · " or nothing before a line of an input).
constexpr int kGap = -1;

std::vector<int> with_gaps(std::string_view text, bool placeholders) {
  static constexpr std::string_view kEllipsis = "…";
  std::vector<int> out;
  if (placeholders) {
    for (const TemplateToken& t : tokenize_template(text)) {
      if (t.kind == TemplateToken::Kind::Placeholder) {
        out.push_back(kGap);
      } else {
        for (const char c : t.text) out.push_back(static_cast<unsigned char>(c));
      }
    }
    return out;
  }
  for (std::size_t at = 0; at < text.size();) {
    if (at > 0 && at + kEllipsis.size() < text.size() && text.substr(at).starts_with(kEllipsis)) {
      out.push_back(kGap);
      at += kEllipsis.size();
    } else {
      out.push_back(static_cast<unsigned char>(text[at++]));
    }
  }
  return out;
}

// True when some text is both the quote with its gaps filled and the
// template with its gaps filled.
bool gaps_agree(const std::vector<int>& quote, const std::vector<int>& tmpl) {
  const std::size_t nq = quote.size();
  const std::size_t nt = tmpl.size();
  std::vector<char> seen((nq + 1) * (nt + 1), 0);
  std::vector<std::pair<std::size_t, std::size_t>> todo = {{0, 0}};
  const auto visit = [&](std::size_t i, std::size_t j) {
    char& mark = seen[i * (nt + 1) + j];
    if (!mark) {
      mark = 1;
      todo.emplace_back(i, j);
    }
  };
  seen[0] = 1;
  while (!todo.empty()) {
    const auto [i, j] = todo.back();
    todo.pop_back();
    if (i == nq && j == nt) return true;
    if (i < nq && quote[i] == kGap) {
      visit(i + 1, j);
      if (j < nt) visit(i, j + 1);
    }
    if (j < nt && tmpl[j] == kGap) {
      visit(i, j + 1);
      if (i < nq) visit(i + 1, j);
    }
    if (i < nq && j < nt && quote[i] != kGap && quote[i] == tmpl[j]) visit(i + 1, j + 1);
  }
  return false;
}

// The text before a text's first gap.
std::string_view lead_of(std::string_view text, std::string_view gap) { return text.substr(0, text.find(gap)); }

// True when the window shows `name`: a text of the program, one of its
// templates filled in ("Update x.y.z"), a text or a message with parts left
// out as "…", or a menu path of such texts ("File → Auto backups…").
bool shown(std::string_view name, const std::set<std::string, std::less<>>& texts) {
  if (texts.count(name)) return true;
  const std::vector<int> quote = with_gaps(name, false);
  const bool elided = std::find(quote.begin(), quote.end(), kGap) != quote.end();
  std::string_view quote_lead = name;
  for (std::size_t i = 0; i < quote.size(); ++i) {
    if (quote[i] == kGap) {
      quote_lead = name.substr(0, i);  // the bytes before the first gap are the quote's own
      break;
    }
  }
  for (const std::string& t : texts) {
    const bool has_placeholders = t.find('{') != std::string::npos;
    if (!elided && !has_placeholders) continue;
    // Only a text that can begin as the quote does is compared in full.
    std::string_view lead = has_placeholders ? lead_of(t, "{") : std::string_view(t);
    if (!(quote_lead.starts_with(lead) || lead.starts_with(quote_lead))) continue;
    if (gaps_agree(quote, with_gaps(t, has_placeholders))) return true;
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

// The names a section's bullets give ("• Ends: …" names the column Ends;
// "• Deck, Layer, Col/Slot: …" three), in every language's way of listing.
std::set<std::string, std::less<>> bullet_names(std::string_view body) {
  std::set<std::string, std::less<>> names;
  static constexpr std::string_view kBullet = "• ";
  for (std::size_t at = 0; at < body.size();) {
    const std::size_t end = std::min(body.find('\n', at), body.size());
    std::string_view line = body.substr(at, end - at);
    at = end + 1;
    if (!line.starts_with(kBullet)) continue;
    line.remove_prefix(kBullet.size());
    line = line.substr(0, std::min(line.find("："), line.find(": ")));
    for (std::size_t from = 0; from <= line.size();) {
      std::size_t next = line.size();
      std::size_t width = 0;
      for (std::string_view separator : {"、", "・", ", "}) {
        const std::size_t found = line.find(separator, from);
        if (found < next) {
          next = found;
          width = separator.size();
        }
      }
      names.emplace(line.substr(from, next - from));
      if (next == line.size()) break;
      from = next + width;
    }
  }
  return names;
}

// The cue list's section names each column by its header, as the table
// shows it in that language.
TEST(GuideQuotes, NameEachColumnByItsHeader) {
  test::LanguageGuard guard(Language::TraditionalChinese);
  for (Language language : kLanguages) {
    guard.set(language);
    const std::string_view code = language_codes[static_cast<std::size_t>(language)];
    std::optional<GuideSection> cue_list;
    for (std::size_t i = 0; i < kGuideSectionCount; ++i) {
      GuideSection section = guide_section(i, GuideSystem::Linux);
      if (section.title == tr("Cue 表", "The cue list")) cue_list = std::move(section);
    }
    ASSERT_TRUE(cue_list.has_value()) << code;
    const std::set<std::string, std::less<>> named = bullet_names(cue_list->body);
    for (const std::string& header : cue_column_titles()) {
      if (header.empty()) continue;
      EXPECT_TRUE(named.count(header)) << code << ": the guide names the column " << header
                                       << " otherwise; it names: " << testing::PrintToString(named);
    }
  }
}

// An ellipsis ends a sentence by itself: never one with a full stop after it.
TEST(GuideQuotes, NoFullStopAfterAnEllipsis) {
  test::LanguageGuard guard(Language::TraditionalChinese);
  for (Language language : kLanguages) {
    guard.set(language);
    for (GuideSystem system : {GuideSystem::Linux, GuideSystem::Windows}) {
      for (std::size_t i = 0; i < kGuideSectionCount; ++i) {
        const GuideSection section = guide_section(i, system);
        for (std::string_view twice : {"….", "…。"}) {
          EXPECT_EQ(section.body.find(twice), std::string::npos)
              << language_codes[static_cast<std::size_t>(language)] << ", " << section.title;
        }
      }
    }
  }
}

}  // namespace
}  // namespace orvane
