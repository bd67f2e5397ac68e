#pragma once

#include <cstdint>

namespace orvane {

// The largest project, backup, settings or cue-list file that is read. A
// show of some 30,000 cues fits; a file larger than this is no show of ours,
// and reading and parsing it whole could take the memory the show needs.
inline constexpr std::uint64_t kMaxShowFileBytes = 16ull * 1024 * 1024;

}  // namespace orvane
