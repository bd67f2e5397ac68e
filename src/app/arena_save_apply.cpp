/*
 * Applies cue results from the Arena save window to the show's cue list through edit_cue_list,
 * which returns whether the edit was stored; each function logs a status line only when it was.
 */
#include "app/arena_save.h"

#include <algorithm>
#include <iterator>

#include "app/app_state.h"
#include "app/cue_list_edit.h"
#include "i18n/messages.h"

namespace orvane {

// ---- applying what the window hands back

void add_generated_cues(AppState& app, std::vector<Cue> cues) {
  // Counted before the cues are moved into the list, for the status line.
  const std::size_t n = cues.size();
  const bool added = edit_cue_list(app, CueListEdit{.key = "gen"}, [&](std::vector<Cue>& list) {
    list.insert(list.end(), std::make_move_iterator(cues.begin()), std::make_move_iterator(cues.end()));
  });
  if (added) log_status(app, tr_format_added_cues_from_save(static_cast<std::int64_t>(n)), false);
}

void fill_end_times(AppState& app, const EndTimesFill& entries) {
  const bool filled = edit_cue_list(app, CueListEdit{.key = "fill-ends"}, [&](std::vector<Cue>& list) {
    for (const auto& entry : entries) {
      // Only the first cue with a matching id gets the end times, and ids that match no cue are
      // skipped.
      const auto cue = std::find_if(list.begin(), list.end(), [&](const Cue& c) { return c.id == entry.first; });
      if (cue != list.end()) cue->ends = entry.second;
    }
  });
  if (filled) log_status(app, tr_format_filled_end_times(static_cast<std::int64_t>(entries.size())), false);
}

}  // namespace orvane
