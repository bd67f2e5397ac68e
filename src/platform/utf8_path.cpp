#include "platform/utf8_path.h"

#include <exception>

#include "util/utf8.h"

namespace orvane {

std::filesystem::path path_from_utf8(std::string_view text) {
  try {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
  } catch (const std::exception&) {
    // Only a system that converts (Windows) gets here: a name of bytes that
    // are no text.
    const std::string valid = to_valid_utf8(text);
    return std::filesystem::path(std::u8string(valid.begin(), valid.end()));
  }
}

namespace {

// A name in UTF-16 (Windows) with lone surrogates as U+FFFD.
[[maybe_unused]] std::string text_of_native(const std::wstring& units) {
  std::string out;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char32_t u = static_cast<char16_t>(units[i]);
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size()) {
      const char32_t low = static_cast<char16_t>(units[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    append_utf8(out, u >= 0xD800 && u <= 0xDFFF ? char32_t{0xFFFD} : u);
  }
  return out;
}

// A name of bytes (Linux) with ill-formed UTF-8 as U+FFFD.
[[maybe_unused]] std::string text_of_native(const std::string& bytes) { return to_valid_utf8(bytes); }

}  // namespace

std::string utf8_of(const std::filesystem::path& path) {
  try {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
  } catch (const std::exception&) {
    return text_of_native(path.native());
  }
}

bool is_exact_text(const std::filesystem::path& path) {
  try {
    const std::u8string text = path.u8string();
    return is_valid_utf8(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
  } catch (const std::exception&) {
    // Only a system that converts (Windows) gets here: a lone surrogate.
    return false;
  }
}

}  // namespace orvane
