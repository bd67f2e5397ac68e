#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "show/cue.h"

namespace orvane {

inline constexpr std::chrono::milliseconds kUndoMergeWindow{800};
inline constexpr std::size_t kUndoSteps = 200;

// Undo and redo stacks of whole cue-list snapshots, oldest first. Edits with
// the same key, each within 800 ms of the previous one, merge into one step.
struct UndoHistory {
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  std::deque<std::vector<Cue>> undo;
  std::deque<std::vector<Cue>> redo;
  std::optional<std::string> last_key;
  std::chrono::steady_clock::time_point last_time{};
  // The monotonic clock; tests put their own in.
  Clock clock = [] { return std::chrono::steady_clock::now(); };
};

// Records an edit: `before` is the cue list as it was before the change.
void undo_push(UndoHistory& history, const std::vector<Cue>& before, std::string_view key);
// The list to restore, or none; the current list goes onto the redo stack.
std::optional<std::vector<Cue>> undo_cues(UndoHistory& history, const std::vector<Cue>& current);
// The mirror of undo_cues.
std::optional<std::vector<Cue>> redo_cues(UndoHistory& history, const std::vector<Cue>& current);
// The next edit starts a new step whatever its key.
void forget_undo_key(UndoHistory& history);
// Empties both stacks and forgets the key.
void clear_undo_history(UndoHistory& history);

}  // namespace orvane
