#pragma once
// (temporary stand-in until the real loader lands)
#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
namespace orvane {
struct FontEntry {
  const unsigned char* data = nullptr;
  std::size_t size = 0;
  int face = 0;
  float scale = 1.0f;
  bool operator==(const FontEntry&) const = default;
};
std::optional<FontEntry> load_font_file(const std::filesystem::path& path);
std::optional<FontEntry> load_ttc_face(const std::filesystem::path& path, std::string_view name_part);
// Hands the pages of every mapped font file back to the page cache; they are
// read from the file again when next used. Copies read into memory stay.
void release_font_pages();
std::optional<int> find_ttc_face(std::span<const unsigned char> bytes, std::string_view name_part);
}  // namespace orvane
