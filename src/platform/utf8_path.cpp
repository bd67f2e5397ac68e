#include "platform/utf8_path.h"

#include <optional>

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

// A name in UTF-16 (Windows) as UTF-8. A lone surrogate becomes U+FFFD, or,
// when `exact`, leaves no text.
[[maybe_unused]] std::optional<std::string> text_of_units(const std::wstring& units, bool exact) {
  std::string out;
  out.reserve(units.size());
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
    const bool lone = u >= 0xD800 && u <= 0xDFFF;
    if (lone && exact) return std::nullopt;
    append_utf8(out, lone ? char32_t{0xFFFD} : u);
  }
  return out;
}

[[maybe_unused]] std::string text_of_native(const std::wstring& units) { return *text_of_units(units, false); }

// A name of bytes (Linux) with ill-formed UTF-8 as U+FFFD.
[[maybe_unused]] std::string text_of_native(const std::string& bytes) { return to_valid_utf8(bytes); }

[[maybe_unused]] Result<std::string> exact_text_of_native(const std::wstring& units) {
  std::optional<std::string> text = text_of_units(units, true);
  if (!text) return fail(std::string(kPathNotText));
  return std::move(*text);
}

// A name of bytes (Linux) as it stands, when they are UTF-8.
[[maybe_unused]] Result<std::string> exact_text_of_native(const std::string& bytes) {
  if (!is_valid_utf8(bytes)) return fail(std::string(kPathNotText));
  return bytes;
}

}  // namespace

std::string utf8_of(const std::filesystem::path& path) {
  try {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
  } catch (const std::exception&) {
    return text_of_native(path.native());
  }
}

Result<std::string> checked_utf8_of(const std::filesystem::path& path) { return exact_text_of_native(path.native()); }

}  // namespace orvane
