#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "show/settings.h"
#include "util/result.h"

namespace orvane {

// The per-user data folder ("ORVANE" under the platform's application-data
// base), determined once per process on first use, including the one-time
// migration from the earlier version's folder ("Tessmar").
void ensure_data_folder();
std::optional<std::filesystem::path> data_folder();

// The application-data base joined with `folder_name`; none without a base.
std::optional<std::filesystem::path> appdata_path(std::string_view folder_name);

// The body of the one-time initialisation.
std::optional<std::filesystem::path> init_data_folder();

// Chooses the data folder, migrating `earlier` into `fresh` through a staging
// folder when `fresh` does not exist and `earlier` is a folder. On failure the
// staging folder is removed, a line goes to standard error and `earlier` is
// the answer for this process (the migration is tried again next time).
std::filesystem::path migrate_data_folder(const std::filesystem::path& fresh, const std::filesystem::path& earlier);

// Copies a folder tree; links and junctions are skipped. Stops at the first error
// (its system text); what was copied so far stays.
Status<std::string> copy_dir_all(const std::filesystem::path& source, const std::filesystem::path& target);

// The data folder's "settings-v2.json"; none without a data folder.
std::optional<std::filesystem::path> settings_path();

// `path` with its extension (what follows the last "." of the file name; a
// name whose only "." is its first character has none) replaced by `ext`.
std::filesystem::path with_extension(const std::filesystem::path& path, std::string_view ext);

struct LoadedSettings {
  Settings settings;
  std::optional<std::string> message;  // for the status log, in the current language
};

// Loads the settings from the `--settings` file, or else from the data folder,
// or else imports the earlier version's settings; never fails (defaults). A
// file that exists but cannot be used is first copied beside itself with
// ".bad" appended to its name; when that copy fails the file is protected:
// save_settings will not replace it until a copy has been made.
LoadedSettings load_settings(const std::optional<std::filesystem::path>& settings_file);

// Where load_settings looks, for callers that name the files themselves.
struct SettingsSources {
  std::optional<std::filesystem::path> given;         // the `--settings` file
  std::optional<std::filesystem::path> default_file;  // used when `given` is none
  std::optional<std::filesystem::path> earlier_file;  // imported when the default file cannot be read
};
LoadedSettings load_settings_from(const SettingsSources& sources);

// Writes the settings to the given file, or else to settings_path(), through a
// temporary sibling of its own with the extension "json.tmp", flushed to disk
// and renamed over the target (removed again when that fails).
Status<std::string> save_settings(const Settings& settings, const std::optional<std::filesystem::path>& settings_file);

}  // namespace orvane
