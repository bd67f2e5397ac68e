#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/paths.h"

namespace orvane {

// Deletes a file, a symbolic link or a folder with everything in it. Symbolic
// links (on Windows every reparse point: links, junctions) are removed
// themselves and never followed, wherever they appear. Read-only files go
// too. Returns false when something could not be deleted.
bool remove_tree_no_follow(const std::filesystem::path& path);

// Deletes every entry of a folder whose name differs from `keep` (exact,
// case-sensitive), folders with their contents, without following symbolic
// links. A folder that cannot be opened (or is itself a symbolic link) is
// left alone; other errors are skipped.
void remove_entries_except(const std::filesystem::path& folder, const std::string& keep);

}  // namespace orvane
