/*
 * Table-driven tests pin three steps of message translation: tokenize_template splits a template
 * into literal and placeholder tokens, placeholder_name tells a named placeholder from a
 * positional one, and retarget_message reads the values out of a message built from a key and
 * writes them into a translation. Each test loops over its rows under SCOPED_TRACE, so a failing
 * row is named in the output. retarget_message gives nullopt whenever the message does not fit the
 * key or the translation asks for a value the key cannot supply.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "i18n/retarget.h"

namespace orvane {
namespace {

using Kind = TemplateToken::Kind;

// Shorthands for expected tokens, so each row below reads as the split of its template.
TemplateToken lit(std::string s) { return {Kind::Literal, std::move(s)}; }
TemplateToken ph(std::string s) { return {Kind::Placeholder, std::move(s)}; }

TEST(TokenizeTemplate, SplitsLiteralsAndPlaceholders) {
  struct Case {
    std::string tmpl;
    std::vector<TemplateToken> tokens;
  };
  // Rows run from the ordinary split through brace escapes to cut input; the rows with \x bytes
  // end a template partway through a multibyte character, and those bytes must come back unchanged
  // inside the last token.
  const std::vector<Case> cases = {
      {"", {}},
      {"plain", {lit("plain")}},
      {"讀不到 {}：{e}", {lit("讀不到 "), ph("{}"), lit("："), ph("{e}")}},
      {"{f:?}", {ph("{f:?}")}},
      {"{}{}", {ph("{}"), ph("{}")}},
      // Doubled braces are one literal brace and join the surrounding text.
      {"a{{b}}c", {lit("a{b}c")}},
      {"{{{n}}}", {lit("{"), ph("{n}"), lit("}")}},
      // A single closing brace is literal text.
      {"x}y{n}", {lit("x}y"), ph("{n}")}},
      {"{{}", {lit("{}")}},
      // A placeholder runs to the first closing brace.
      {"{a{b}c", {ph("{a{b}"), lit("c")}},
      // Unclosed: the rest of the template, also when it ends inside a character.
      {"{", {ph("{")}},
      {"ab{cd", {lit("ab"), ph("{cd")}},
      {"讀不到 {\xE8\xAE", {lit("讀不到 "), ph("{\xE8\xAE")}},
      {"\xE8", {lit("\xE8")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tmpl);
    EXPECT_EQ(tokenize_template(c.tmpl), c.tokens);
  }
}

TEST(PlaceholderName, NamedPositionalAndUnclosed) {
  struct Case {
    std::string placeholder;
    std::optional<std::string> name;
  };
  // Going by these rows, a name is the text after the opening brace up to the first colon or
  // closing brace, spaces kept: "{a:b:c}" gives "a". An empty, all-digit or unclosed placeholder
  // gives nullopt and counts as positional, while "{1a}" is not all digits and so is named.
  const std::vector<Case> cases = {
      {"{e}", "e"},          {"{name}", "name"},   {"{f:?}", "f"},   {"{a:b:c}", "a"},
      {"{ a }", " a "},      {"{1a}", "1a"},       {"{}", std::nullopt}, {"{0}", std::nullopt},
      {"{12}", std::nullopt}, {"{:x}", std::nullopt}, {"{1:?}", std::nullopt},
      // Unclosed placeholders count as positional and never read past their end.
      {"{", std::nullopt},   {"{e", std::nullopt}, {"{\xE8\xAE", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.placeholder);
    const auto name = placeholder_name(c.placeholder);
    // The returned name is turned into an owned optional<string> so it compares with the row's
    // expected value.
    EXPECT_EQ(name ? std::optional<std::string>(*name) : std::nullopt, c.name);
  }
}

TEST(RetargetMessage, Cases) {
  struct Case {
    const char* what;
    std::string key, message, translation;
    std::optional<std::string> result;
  };
  // Shared key with one positional and one named placeholder, reused by several rows below.
  const std::string read = "讀不到 {}：{e}";
  // Trace of the first row: the key's literals "讀不到 " and "：" split the message, so {} takes
  // "show.orvs" and {e}, the last placeholder, takes the rest, "No such file"; the translation
  // then places both in its own order. A value ends at the first occurrence of the literal after
  // it, which is why "a：b.orvs：denied" gives {} = "a" and {e} = "b.orvs：denied".
  const std::vector<Case> cases = {
      {"named and positional in the key's order", read, "讀不到 show.orvs：No such file", "{} を読めません：{e}",
       "show.orvs を読めません：No such file"},
      {"named and positional swapped", read, "讀不到 show.orvs：No such file", "{e} ({})", "No such file (show.orvs)"},
      {"a value holding the following literal is cut at its first occurrence", read, "讀不到 a：b.orvs：denied",
       "[{}] [{e}]", "[a] [b.orvs：denied]"},
      {"an empty value", "[{why}] {label} → 清除", "[] Intro → 清除", "<{why}|{label}>", "<|Intro>"},
      {"the last placeholder takes the rest", "OSC 送出失敗：{e}", "OSC 送出失敗：a：b", "E={e}", "E=a：b"},
      {"the last placeholder takes an empty rest", "OSC 送出失敗：{e}", "OSC 送出失敗：", "E={e}.", "E=."},
      {"a key ending in a literal fails on extra text", "{} 個", "3 個 more", "{}", std::nullopt},
      {"a named placeholder used twice repeats its value", "LTC 恢復 → {n} 個 clip", "LTC 恢復 → 4 個 clip", "{n}/{n}",
       "4/4"},
      {"a positional placeholder the key lacks fails", "找不到 {host}：{e}", "找不到 x：y", "{} {e}", std::nullopt},
      {"a named placeholder the key lacks fails", "找不到 {host}", "找不到 x", "{e}", std::nullopt},
      {"named placeholders in another order", "{}繼續播放：{n} 個 SMPTE {input} clip", "LTC 2 · 繼續播放：3 個 SMPTE 2 clip",
       "{}{input}:{n}", "LTC 2 · 2:3"},
      {"numbered positional placeholders keep the key's order", "Layer {} 播完 {}", "Layer 2 播完 00:01:00:00",
       "{1} / {0}", "2 / 00:01:00:00"},
      {"more positional placeholders than the key fails", "Layer {} 播完 {}", "Layer 2 播完 3", "{}{}{}", std::nullopt},
      {"a single closing brace in the key is literal", "a}b {n}", "a}b 5", "n={n}", "n=5"},
      {"escaped braces in the translation come out single", "{n} 個", "5 個", "{{{n}}} }}", "{5} }"},
      {"no placeholders: the translation unescaped", "播完", "播完", "終了 {{x}}", "終了 {x}"},
      {"no placeholders: another message fails", "播完", "播", "終了", std::nullopt},
      {"a literal out of place fails", "讀不到 {}：{e}", "無法讀取 a：b", "{}{e}", std::nullopt},
      {"the literal after a placeholder is missing", "讀不到 {}：{e}", "讀不到 a:b", "{}{e}", std::nullopt},
      {"a value holding the following literal leaves text over", "[{why}] {label} → 清除", "[LTC] a → 清除 b → 清除",
       "{why}{label}", std::nullopt},
      {"adjacent placeholders in the key fail", "{}{}", "ab", "{}{}", std::nullopt},
      {"an empty key matches only an empty message", "", "", "空", "空"},
      {"an empty key on text fails", "", "x", "空", std::nullopt},
      {"a key with an unclosed placeholder fails", "讀不到 {e", "讀不到 {e", "{e", std::nullopt},
      {"a key ending inside a character fails", "讀不到 {\xE8\xAE", "讀不到 {\xE8\xAE", "x", std::nullopt},
      {"a translation ending inside a character fails", read, "讀不到 a：b", "{} {\xE8", std::nullopt},
      {"a message cut inside the literal's character fails", read, "讀不到 a\xEF\xBC", "{}{e}", std::nullopt},
      {"a message cut before the first literal ends fails", read, "讀不", "{}{e}", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The whole optional is compared, so a row expecting nullopt fails if any text comes back.
    EXPECT_EQ(retarget_message(c.key, c.message, c.translation), c.result);
  }
}

}  // namespace
}  // namespace orvane
