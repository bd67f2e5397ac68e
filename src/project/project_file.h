#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "show/cue.h"
#include "show/options.h"
#include "show/settings.h"
#include "util/result.h"

namespace orvane {

// The show as a project file stores it. Field order is the key order of its
// JSON form.
struct Show {
  FpsMode fps = FpsMode::Auto;
  std::string host;
  std::uint16_t port = 0;
  Options opts;
  std::vector<Cue> cues;
};

// The project file text: {"format": "tessmar-project", "version": 1, then the
// show's keys}, pretty, no line break at the end.
std::string serialize_project(const Show& show);

// Writes the project file through a temporary sibling of its own with the
// extension "orvs.tmp", flushed to disk and renamed over `path` (removed again
// when that fails). The error is a message in the current language naming
// `path`.
Status<std::string> save_project(const std::filesystem::path& path, const Show& show);

// Reads a project file; cues come sorted by time.
Result<Show> load_project(const std::filesystem::path& path);
Result<Show> parse_project(std::string_view text);

// FNV-1a 64 over the show's compact JSON text.
std::uint64_t show_hash(const Show& show);
// The same hash over the settings' fps, host, port, opts and cues, without
// copying them into a Show.
std::uint64_t show_hash(const Settings& settings);
// The hash function itself, over any bytes.
std::uint64_t fnv1a64(std::string_view bytes);

Show show_from_settings(const Settings& settings);
// Moves the show's fps, host, port, opts and cues into the settings.
void apply_show(Show&& show, Settings& settings);

}  // namespace orvane
