/*
 * Builds two helpers on the File layer: reading a whole regular file under a size limit, and
 * naming a temporary file beside another. Reading opens through open_regular_file, checks the
 * reported size, then reads 64 KiB pieces until read_some returns 0.
 */
#include "platform/files.h"

#include <atomic>

#include "platform/utf8_path.h"

namespace orvane {

Result<std::string, RegularFileError> read_regular_file(const std::filesystem::path& path, std::uint64_t max_bytes) {
  using Kind = RegularFileError::Kind;
  Result<File, RegularFileError> file = open_regular_file(path);
  if (!file) return fail(file.error());
  const Result<File::Info, int> info = file->info();
  if (!info) return fail(RegularFileError{Kind::System, info.error()});
  // A 2 MiB file with max_bytes of 1 MiB is refused here, unread.
  if (info->size > max_bytes) return fail(RegularFileError{Kind::TooLarge, 0, info->size, max_bytes});
  std::string out;
  out.reserve(static_cast<std::size_t>(info->size));
  char buf[65536];
  for (;;) {
    const Result<std::size_t, int> n = file->read_some(buf, sizeof buf);
    if (!n) return fail(RegularFileError{Kind::System, n.error()});
    if (*n == 0) break;
    out.append(buf, *n);
    // Checked again per piece, because the file may grow after info.
    if (out.size() > max_bytes) return fail(RegularFileError{Kind::TooLarge, 0, out.size(), max_bytes});
  }
  return out;
}

std::filesystem::path temporary_sibling(const std::filesystem::path& file, std::string_view extension) {
  static std::atomic<std::uint64_t> counter{0};
  // Relaxed ordering is enough because only distinct values matter. fetch_add gives each call its
  // own, starting at 1.
  const std::uint64_t n = counter.fetch_add(1, std::memory_order_relaxed) + 1;
  std::string tag = "." + std::to_string(this_process_id()) + "-" + std::to_string(n) + ".";
  tag += extension;
  // stem drops only the last extension.
  std::filesystem::path name = file.filename().stem();
  name += path_from_utf8(tag);
  return file.parent_path() / name;
}

}  // namespace orvane
