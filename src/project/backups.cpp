/*
 * Keeps time-stamped copies of a project's show in a folder of its own under a backups root.
 * list_backup_files lists the project files there by stem, newest first; list_backups adds each
 * one's cue count, and write_backup uses the listing twice. Before writing, it skips a backup
 * whose show equals the newest one; after writing, it removes all but the newest kBackupsKept. Our
 * stamps are fixed-width digits, so their byte order is time order, and backup_label shortens one
 * for display.
 */
#include "project/backups.h"

#include <algorithm>
#include <thread>

#include "platform/file_io.h"
#include "platform/files.h"
#include "platform/local_time.h"
#include "platform/paths.h"
#include "platform/utf8_path.h"
#include "show/data_folder.h"

namespace fs = std::filesystem;

namespace orvane {

namespace {

// True when `i` starts a UTF-8 character or lies past the end; a continuation byte reads 10xxxxxx,
// which is 0x80 after masking with 0xC0.
bool char_boundary(std::string_view s, std::size_t i) {
  return i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
}

// An error while reading the status also counts as absent, so write_backup's naming loop ends
// rather than spinning.
bool exists_at(const fs::path& p) {
  std::error_code ec;
  return fs::status(p, ec).type() != fs::file_type::not_found && !ec;
}

struct BackupFile {
  fs::path path;
  std::string name;
};

// The project's backup files, newest first (by name, descending bytes),
// without reading them; empty when the folder cannot be listed.
std::vector<BackupFile> list_backup_files(const fs::path& root, const std::optional<fs::path>& project) {
  std::vector<BackupFile> out;
  std::error_code ec;
  // Built through backup_folder_path, so listing and writing always agree on the folder.
  fs::directory_iterator it(backup_folder_path(root, project), ec);
  if (ec) return out;
  // An error part way through ends the listing with the files read so far.
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const fs::path& p = it->path();
    // The save's temporary "x.orvs.tmp" has the extension ".tmp", so it is skipped here.
    if (!is_project_file(p)) continue;
    out.push_back(BackupFile{p, utf8_of(p.stem())});
  }
  // Stable, so files with equal stems (say "a.orvs" and "a.tesmr") keep their directory order.
  std::stable_sort(out.begin(), out.end(), [](const BackupFile& a, const BackupFile& b) { return a.name > b.name; });
  return out;
}

}  // namespace

std::optional<fs::path> backups_dir() {
  auto folder = data_folder();
  if (!folder) return std::nullopt;
  return *folder / "backups";
}

std::string backup_folder_name(const std::optional<fs::path>& project) {
  if (!project) return "未命名";
  const fs::path file_name = project->filename();
  // A path ending in a separator has an empty file name.
  if (file_name.empty()) return "專案";
  const std::string stem = utf8_of(file_name.stem());
  // These would name the backups root itself or the folder above it.
  if (stem.empty() || stem == "." || stem == "..") return "專案";
  return stem;
}

fs::path backup_folder_path(const fs::path& root, const std::optional<fs::path>& project) {
  // Through path_from_utf8, so a non-ASCII folder name becomes the right native path on Windows.
  return root / path_from_utf8(backup_folder_name(project));
}

bool is_project_file(const fs::path& path) {
  const fs::path ext = path.filename().extension();
  return ext == ".orvs" || ext == ".tesmr";
}

std::vector<BackupEntry> list_backups(const fs::path& root, const std::optional<fs::path>& project) {
  std::vector<BackupEntry> out;
  for (auto& file : list_backup_files(root, project)) {
    // Each backup is fully parsed only to count its cues; an unreadable one counts 0.
    auto loaded = load_project(file.path);
    const std::size_t cue_count = loaded.ok() ? loaded->cues.size() : 0;
    out.push_back(BackupEntry{std::move(file.path), std::move(file.name), cue_count});
  }
  return out;
}

std::string backup_label(std::string_view name) {
  // For example, "20231231-235959-001" gives "12/31 23:59:59"; a name of 14 bytes or fewer, or
  // without '-' at index 8, is returned as is.
  if (name.size() <= 14 || name[8] != '-') return std::string(name);
  // Only slice where no character is cut.
  for (std::size_t i : {4, 6, 8, 9, 11, 13, 15}) {
    if (!char_boundary(name, i)) return std::string(name);
  }
  std::string out;
  // "MM/DD HH:MM:SS" is exactly 14 bytes.
  out.reserve(14);
  out.append(name.substr(4, 2)).append("/").append(name.substr(6, 2)).append(" ");
  out.append(name.substr(9, 2)).append(":").append(name.substr(11, 2)).append(":").append(name.substr(13, 2));
  return out;
}

Result<BackupOutcome> write_backup(const fs::path& root, const std::optional<fs::path>& project, const Show& show) {
  const fs::path folder = backup_folder_path(root, project);
  std::error_code ec;
  // An existing folder is no error.
  fs::create_directories(folder, ec);
  if (ec) return fail(error_code_text(ec));

  const auto before = list_backup_files(root, project);
  if (!before.empty()) {
    auto newest = load_project(before.front().path);
    // Show hashes are compared, not the files, so a backup of an equal show with other layout
    // still counts as the same; an unreadable newest backup never causes a skip, and a skip
    // carries an empty path.
    if (newest.ok() && show_hash(*newest) == show_hash(show)) return BackupOutcome{BackupOutcome::Kind::Skipped, {}};
  }

  fs::path target = folder / path_from_utf8(format_local_now("%Y%m%d-%H%M%S-%3f") + ".orvs");
  // A backup made within the same stamp as an existing file waits a millisecond and takes a new
  // stamp, rather than replacing that file.
  while (exists_at(target)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    target = folder / path_from_utf8(format_local_now("%Y%m%d-%H%M%S-%3f") + ".orvs");
  }
  auto saved = save_project(target, show);
  if (!saved.ok()) return fail(std::move(saved).error());

  // The newest backups are kept, and always the one just written, whatever
  // its name sorts against (a clock set back, an hour repeated when daylight
  // saving ends, backups copied from another machine).
  const std::string written = utf8_of(target.stem());
  // `kept` starts at 1 for the file just written; with 20 kept and 21 other backups, 19 others are
  // kept and the oldest 2 are removed.
  std::size_t kept = 1;
  for (const BackupFile& file : list_backup_files(root, project)) {
    // Any file with the written stem is spared, whatever its extension.
    if (file.name == written) continue;
    if (kept < kBackupsKept) {
      ++kept;
      continue;
    }
    (void)remove_file(file.path);  // files only; errors are ignored
  }
  return BackupOutcome{BackupOutcome::Kind::Written, target};
}

}  // namespace orvane
