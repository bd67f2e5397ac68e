#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "show/cue.h"
#include "util/result.h"

namespace orvane {

// The cue-list file text: a pretty JSON array of cues, ids kept; "[]" when empty.
std::string export_cues_json(const std::vector<Cue>& cues);

// Reads a cue-list file: every cue gets a fresh id, a deck, layer or column of
// 0 becomes 1, and the list is sorted by time. Errors are messages in the
// current language.
Result<std::vector<Cue>> import_cue_array(std::string_view text);

}  // namespace orvane
