/*
 * Translates a message that was already formatted from a source key into another language. The key
 * is split into literal and placeholder tokens, and the message is matched against them to capture
 * the text each placeholder produced. The captured values are then put into the translated
 * template. tokenize_template feeds both retarget_message and fill_template, and placeholder_name
 * decides whether a placeholder is looked up by name or taken in order. Any mismatch or missing
 * value gives no result instead of partial text.
 */
#include "i18n/retarget.h"

#include <algorithm>

namespace orvane {

namespace {

bool is_closed(std::string_view placeholder) {
  // Needs at least two characters, so a lone trailing "{" counts as unclosed while "{}" is closed.
  return placeholder.size() >= 2 && placeholder.front() == '{' && placeholder.back() == '}';
}

}  // namespace

std::vector<TemplateToken> tokenize_template(std::string_view tmpl) {
  std::vector<TemplateToken> tokens;
  std::string literal;
  // Called before each placeholder and once at the end, so consecutive literal characters always
  // form a single token.
  const auto flush = [&] {
    if (!literal.empty()) {
      tokens.push_back({TemplateToken::Kind::Literal, std::move(literal)});
      literal.clear();
    }
  };
  std::size_t i = 0;
  while (i < tmpl.size()) {
    const char c = tmpl[i];
    // A doubled brace is an escape for one brace: "a{{b" gives the single literal "a{b". A lone
    // "}" falls through to the literal branch.
    const bool doubled = i + 1 < tmpl.size() && tmpl[i + 1] == c;
    if ((c == '{' || c == '}') && doubled) {
      literal.push_back(c);
      i += 2;
    } else if (c == '{') {
      flush();
      const std::size_t close = tmpl.find('}', i);
      // Without a closing brace the placeholder swallows the rest of the template; callers reject
      // it later through is_closed.
      const std::size_t end = close == std::string_view::npos ? tmpl.size() : close + 1;
      tokens.push_back({TemplateToken::Kind::Placeholder, std::string(tmpl.substr(i, end - i))});
      i = end;
    } else {
      literal.push_back(c);
      ++i;
    }
  }
  flush();
  return tokens;
}

std::optional<std::string_view> placeholder_name(std::string_view placeholder) {
  if (!is_closed(placeholder)) return std::nullopt;
  std::string_view name = placeholder.substr(1, placeholder.size() - 2);
  // With no ":" find gives npos and the whole name is kept; "{f:?}" gives "f".
  name = name.substr(0, name.find(':'));
  if (name.empty()) return std::nullopt;
  // Digit-only names such as "{0}" count as positional, and their index is not used.
  if (std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  return name;
}

std::optional<std::string> fill_template(std::string_view tmpl, std::span<const CapturedValue> values) {
  const std::vector<TemplateToken> tokens = tokenize_template(tmpl);
  std::string out;
  out.reserve(tmpl.size() + 16);
  // Walks the values once, so each positional placeholder takes the next unnamed value in capture
  // order.
  std::size_t positional = 0;
  for (const TemplateToken& t : tokens) {
    if (t.kind == TemplateToken::Kind::Literal) {
      out += t.text;
      continue;
    }
    if (!is_closed(t.text)) return std::nullopt;
    if (const auto name = placeholder_name(t.text)) {
      const auto it = std::find_if(values.begin(), values.end(), [&](const CapturedValue& v) { return v.name == name; });
      if (it == values.end()) return std::nullopt;
      out += it->value;
    } else {
      while (positional < values.size() && values[positional].name) ++positional;
      if (positional == values.size()) return std::nullopt;
      out += values[positional].value;
      ++positional;
    }
  }
  return out;
}

std::optional<std::string> retarget_message(std::string_view key, std::string_view message,
                                            std::string_view translation) {
  const std::vector<TemplateToken> tokens = tokenize_template(key);
  std::vector<CapturedValue> values;
  std::size_t cursor = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const TemplateToken& t = tokens[i];
    // The part of the message not yet matched.
    const std::string_view rest = message.substr(cursor);
    if (t.kind == TemplateToken::Kind::Literal) {
      if (!rest.starts_with(t.text)) return std::nullopt;
      cursor += t.text.size();
      continue;
    }
    if (!is_closed(t.text)) return std::nullopt;
    // The last token of the key, if it is a placeholder, captures everything that remains.
    std::size_t length = rest.size();
    if (i + 1 < tokens.size()) {
      const TemplateToken& next = tokens[i + 1];
      // Two adjacent placeholders would give no way to split the text between them.
      if (next.kind == TemplateToken::Kind::Placeholder) return std::nullopt;
      // Stops at the first occurrence of the next literal, so the capture is the shortest one. Key
      // "{a} of {b}" on "x of y of z" gives a = "x" and b = "y of z".
      length = rest.find(next.text);
      if (length == std::string_view::npos) return std::nullopt;
    }
    // These views point into tokens and message, and both outlive the fill_template call below.
    values.push_back({t.text, placeholder_name(t.text), rest.substr(0, length)});
    cursor += length;
  }
  // Rejects messages that have text left after the key's last literal.
  if (cursor != message.size()) return std::nullopt;
  return fill_template(translation, values);
}

}  // namespace orvane
