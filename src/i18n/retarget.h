#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// One piece of a message template.
struct TemplateToken {
  enum class Kind : std::uint8_t {
    Literal,      // literal text, unescaped ("{{" stands as "{"); never empty
    Placeholder,  // as written, braces included ("{e}", "{}", "{f:?}"); for an
                  // unclosed one, the rest of the template from its "{"
  };
  Kind kind = Kind::Literal;
  std::string text;

  bool operator==(const TemplateToken&) const = default;
};

// Splits a template into literals and placeholders, left to right; two
// literals never follow each other. An empty template gives no tokens.
std::vector<TemplateToken> tokenize_template(std::string_view tmpl);

// The name of a placeholder: the text between its braces, cut at the first
// ":". Nothing for a positional placeholder (an empty name or one made only
// of the digits 0-9) and for an unclosed placeholder (which is not "{...}").
std::optional<std::string_view> placeholder_name(std::string_view placeholder);

// One placeholder of a key with the text that filled it in a message.
struct CapturedValue {
  std::string_view placeholder;        // as written in the key
  std::optional<std::string_view> name;  // placeholder_name of it
  std::string_view value;
};

// Fills a template from captured values: a named placeholder takes the value of
// the first captured placeholder with the same name (any number of times); the
// k-th positional placeholder takes the k-th positional value. Nothing when a
// name is missing, positional values run out, or the template holds an
// unclosed placeholder.
std::optional<std::string> fill_template(std::string_view tmpl, std::span<const CapturedValue> values);

// Re-targets a message formatted from `key` into `translation` (the table's
// text for that key): finds the text each placeholder of the key produced in
// `message` and fills the translation with it. Nothing when the message does
// not fit the key (a literal out of place, two adjacent placeholders in the
// key, text left over, an unclosed placeholder) or the translation asks for a
// value the key does not have. Pure; any thread.
std::optional<std::string> retarget_message(std::string_view key, std::string_view message,
                                            std::string_view translation);

}  // namespace orvane
