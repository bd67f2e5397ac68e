#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "project/project_file.h"
#include "util/result.h"

namespace orvane {

inline constexpr std::size_t kBackupsKept = 20;

// One backup file of a project.
struct BackupEntry {
  std::filesystem::path path;
  std::string name;           // file stem as text (the time stamp for our own backups)
  std::size_t cue_count = 0;  // 0 when the file cannot be read as a project
};

// The data folder's "backups"; none without a data folder. Not created here.
std::optional<std::filesystem::path> backups_dir();

// Name of a project's backup folder: the file stem of the project path,
// "專案" when it has none (or when the stem is "." or ".."), "未命名" without a
// project path.
std::string backup_folder_name(const std::optional<std::filesystem::path>& project);
std::filesystem::path backup_folder_path(const std::filesystem::path& root,
                                         const std::optional<std::filesystem::path>& project);

// True for the extensions "orvs" and "tesmr" (case-sensitive).
bool is_project_file(const std::filesystem::path& path);

// The project's backups, newest first (by name, descending bytes), each with
// its cue count; empty when the folder cannot be listed.
std::vector<BackupEntry> list_backups(const std::filesystem::path& root,
                                      const std::optional<std::filesystem::path>& project);

// "20240506-190542-250" → "05/06 19:05:42"; any other name unchanged.
std::string backup_label(std::string_view name);

struct BackupOutcome {
  enum class Kind { Written, Skipped };
  Kind kind = Kind::Skipped;
  std::filesystem::path path;  // the new backup when written
};

// Writes a time-stamped backup of the show unless the newest backup holds the
// same show, then keeps the newest 20. Errors are messages for the status log.
Result<BackupOutcome> write_backup(const std::filesystem::path& root,
                                   const std::optional<std::filesystem::path>& project, const Show& show);

}  // namespace orvane
