#pragma once

// Font files as the GUI loads them: the whole file mapped (or read) once per
// process, and the face of a font collection picked by its full name.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

namespace orvane {

// One font as the GUI uses it: bytes that stay valid until the process ends.
struct FontEntry {
  const unsigned char* data = nullptr;
  std::size_t size = 0;
  int face = 0;        // face index inside a font collection
  float scale = 1.0f;  // size scale
  bool operator==(const FontEntry&) const = default;
};

// The whole file, memory-mapped read-only, or read into memory when it cannot
// be mapped; face 0, scale 1. None when the file cannot be opened or read, or
// is empty. A path is loaded once per process: later calls return the same
// bytes.
std::optional<FontEntry> load_font_file(const std::filesystem::path& path);

// Hands the pages of every mapped font file back to the page cache once the
// glyphs are baked; they are read from the file again when next needed.
// Copies read into memory are left as they are.
void release_font_pages();

// For a font collection, the first face whose full name contains `name_part`
// (none when no face does or the collection is malformed); for a single font
// file, that font whatever `name_part` says.
std::optional<FontEntry> load_ttc_face(const std::filesystem::path& path, std::string_view name_part);

// The face index that load_ttc_face picks in these bytes: 0 for data that is
// not a font collection (does not start with "ttcf"); otherwise the first face
// whose full name (name id 4) contains `name_part`, case-sensitively. None
// when no face matches, or when the header is short, the face count is zero or
// larger than the file can list, or an offset or length points past the end.
std::optional<int> find_ttc_face(std::span<const unsigned char> bytes, std::string_view name_part);

}  // namespace orvane
