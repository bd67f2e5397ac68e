#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace orvane {

// The user's cache folder: $XDG_CACHE_HOME, or ~/.cache when that is unset or
// not absolute. A base that is empty or relative is never used, so nothing
// built on it can land in the working folder; without an absolute base there
// is none.
std::optional<std::filesystem::path> user_cache_dir();

// Deletes a file, a symbolic link or a folder with everything in it. Symbolic
// links are removed themselves and never followed, wherever they appear.
// Returns false when something could not be deleted.
bool remove_tree_no_follow(const std::filesystem::path& path);

// Deletes every entry of a folder whose name differs from `keep` (exact,
// case-sensitive), folders with their contents, without following symbolic
// links. A folder that cannot be opened (or is itself a symbolic link) is
// left alone; other errors are skipped.
void remove_entries_except(const std::filesystem::path& folder, const std::string& keep);

}  // namespace orvane
