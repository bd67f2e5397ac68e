#pragma once

#include <filesystem>
#include <vector>

namespace orvane {

inline constexpr std::size_t kRecentKept = 8;

// Puts `path` at the front of the recent-projects list, removing entries equal
// to it (compared component by component: repeated separators and "."
// components do not matter, letter case does) and keeping at most 8.
void push_recent(std::vector<std::filesystem::path>& recent, const std::filesystem::path& path);

// The comparison push_recent uses.
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace orvane
