#include "theme/font_files.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "platform/mapped_file.h"
#include "util/utf8.h"

namespace orvane {
namespace {

// Every file loaded so far, by path. The fonts are rebuilt on each language
// change; without this every rebuild would map the same files again. Never
// freed: the bytes must outlive every font built from them.
struct FileCache {
  std::mutex mutex;
  std::map<std::filesystem::path, MappedFile> files;
};

FileCache& file_cache() {
  static auto* cache = new FileCache;
  return *cache;
}

// Big-endian reads; the caller has checked the bounds.
std::uint32_t u16_at(std::span<const unsigned char> b, std::uint64_t pos) {
  return (std::uint32_t{b[pos]} << 8) | b[pos + 1];
}

std::uint32_t u32_at(std::span<const unsigned char> b, std::uint64_t pos) {
  return (u16_at(b, pos) << 16) | u16_at(b, pos + 2);
}

void utf16be_to_text(std::span<const unsigned char> bytes, std::string& text) {
  const std::size_t units = bytes.size() / 2;  // an odd last byte is ignored
  for (std::size_t i = 0; i < units; ++i) {
    const char32_t unit = u16_at(bytes, 2 * i);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 < units) {
        const char32_t low = u16_at(bytes, 2 * (i + 1));
        if (low >= 0xDC00 && low <= 0xDFFF) {
          append_utf8(text, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
          ++i;
        }
      }
      continue;  // a high surrogate without its low half is left out
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF) continue;  // a stray low surrogate
    append_utf8(text, unit);
  }
}

enum class Match { no, yes, malformed };

// Looks through the full names of the face whose table directory starts at
// `dir`.
Match face_matches(std::span<const unsigned char> b, std::uint64_t dir, std::string_view name_part) {
  // All positions are sums of at most a few 32-bit values: no 64-bit overflow.
  const std::uint64_t size = b.size();
  const auto fits = [size](std::uint64_t pos, std::uint64_t len) { return pos <= size && len <= size - pos; };

  if (!fits(dir, 12)) return Match::malformed;
  const std::uint64_t tables = u16_at(b, dir + 4);
  if (!fits(dir + 12, tables * 16)) return Match::malformed;

  for (std::uint64_t t = 0; t < tables; ++t) {
    const std::uint64_t record = dir + 12 + t * 16;
    if (std::memcmp(&b[record], "name", 4) != 0) continue;
    const std::uint64_t table = u32_at(b, record + 8);
    if (!fits(table, 6)) return Match::malformed;
    const std::uint64_t names = u16_at(b, table + 2);
    const std::uint64_t storage = table + u16_at(b, table + 4);
    if (!fits(table + 6, names * 12)) return Match::malformed;

    for (std::uint64_t n = 0; n < names; ++n) {
      const std::uint64_t name = table + 6 + n * 12;
      if (u16_at(b, name + 6) != 4) continue;  // only the full font name
      const std::uint32_t platform = u16_at(b, name);
      const std::uint64_t length = u16_at(b, name + 8);
      const std::uint64_t start = storage + u16_at(b, name + 10);
      if (!fits(start, length)) return Match::malformed;
      const auto bytes = b.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(length));

      std::string text;
      if (platform == 0 || platform == 3) {
        utf16be_to_text(bytes, text);
      } else {
        latin1_to_text(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), text);
      }
      if (text.find(name_part) != std::string::npos) return Match::yes;
    }
  }
  return Match::no;
}

}  // namespace

std::optional<int> find_ttc_face(std::span<const unsigned char> bytes, std::string_view name_part) {
  if (bytes.size() < 4 || std::memcmp(bytes.data(), "ttcf", 4) != 0) return 0;
  if (bytes.size() < 12) return std::nullopt;
  const std::uint64_t faces = u32_at(bytes, 8);
  // The offsets of all faces must fit after the 12-byte header. A count past
  // INT_MAX (only possible in a file of over 8 GB) could not be returned.
  if (faces == 0 || faces > (bytes.size() - 12) / 4 || faces > INT_MAX) return std::nullopt;

  for (std::uint64_t face = 0; face < faces; ++face) {
    switch (face_matches(bytes, u32_at(bytes, 12 + 4 * face), name_part)) {
      case Match::yes:
        return static_cast<int>(face);
      case Match::malformed:
        return std::nullopt;
      case Match::no:
        break;
    }
  }
  return std::nullopt;
}

std::optional<FontEntry> load_font_file(const std::filesystem::path& path) {
  FileCache& cache = file_cache();
  const std::lock_guard lock(cache.mutex);
  auto it = cache.files.find(path);
  if (it == cache.files.end()) {
    std::optional<MappedFile> file = MappedFile::open(path);
    if (!file) return std::nullopt;
    it = cache.files.emplace(path, std::move(*file)).first;
  }
  FontEntry entry;
  entry.data = it->second.data();
  entry.size = it->second.size();
  return entry;
}

void release_font_pages() {
  FileCache& cache = file_cache();
  const std::lock_guard lock(cache.mutex);
  for (const auto& [path, file] : cache.files) file.release_pages();
}

std::optional<FontEntry> load_ttc_face(const std::filesystem::path& path, std::string_view name_part) {
  std::optional<FontEntry> entry = load_font_file(path);
  if (!entry) return std::nullopt;
  const std::optional<int> face = find_ttc_face({entry->data, entry->size}, name_part);
  if (!face) return std::nullopt;
  entry->face = *face;
  return entry;
}

}  // namespace orvane
