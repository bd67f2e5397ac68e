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

// A name in UTF-16 (Windows) with a lone surrogate as U+FFFD.
[[maybe_unused]] std::string text_of_native(const std::wstring& units) { return *utf8_of_utf16(units, false); }

// A name of bytes (Linux) with ill-formed UTF-8 as U+FFFD.
[[maybe_unused]] std::string text_of_native(const std::string& bytes) { return to_valid_utf8(bytes); }

[[maybe_unused]] Result<std::string> exact_text_of_native(const std::wstring& units) {
  std::optional<std::string> text = utf8_of_utf16(units, true);
  if (!text) return fail(std::string(kPathNotText));
  return std::move(*text);
}

// A name of bytes (Linux) as it stands, when they are UTF-8.
[[maybe_unused]] Result<std::string> exact_text_of_native(const std::string& bytes) {
  if (!is_valid_utf8(bytes)) return fail(std::string(kPathNotText));
  return bytes;
}

}  // namespace

std::string utf8_of(const std::filesystem::path& path) { return text_of_native(path.native()); }

Result<std::string> checked_utf8_of(const std::filesystem::path& path) { return exact_text_of_native(path.native()); }

}  // namespace orvane
