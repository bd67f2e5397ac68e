// Fuzzes the template tokenizer, placeholder names and message re-targeting.
// Input: key, formatted message and translation separated by NUL bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "i18n/retarget.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

void check_tokens(std::string_view tmpl) {
  const auto tokens = orvane::tokenize_template(tmpl);
  std::size_t placeholder_bytes = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const auto& t = tokens[i];
    check(!t.text.empty());
    if (t.kind == orvane::TemplateToken::Kind::Literal) {
      // Two literals never follow each other.
      check(i + 1 == tokens.size() || tokens[i + 1].kind == orvane::TemplateToken::Kind::Placeholder);
    } else {
      // Placeholders are verbatim pieces of the template.
      check(t.text.front() == '{');
      check(tmpl.find(t.text) != std::string_view::npos);
      placeholder_bytes += t.text.size();
      if (auto name = orvane::placeholder_name(t.text)) {
        check(!name->empty());
        check(name->data() > t.text.data() && name->data() + name->size() < t.text.data() + t.text.size());
      }
    }
  }
  check(placeholder_bytes <= tmpl.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const std::size_t a = in.find('\0');
  const std::size_t b = a == std::string_view::npos ? a : in.find('\0', a + 1);
  const std::string_view key = in.substr(0, a);
  const std::string_view message = a == std::string_view::npos ? std::string_view() : in.substr(a + 1, b - a - 1);
  const std::string_view translation = b == std::string_view::npos ? std::string_view() : in.substr(b + 1);

  check_tokens(key);
  check_tokens(translation);
  (void)orvane::retarget_message(key, message, translation);
  // A translation without placeholders comes back as it is whenever the
  // message fits the key.
  if (const auto same = orvane::retarget_message(key, key, "x")) check(*same == "x");
  return 0;
}
