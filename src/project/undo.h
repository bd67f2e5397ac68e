#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "show/cue.h"

namespace orvane {

inline constexpr std::chrono::milliseconds kUndoMergeWindow{800};
inline constexpr std::size_t kUndoSteps = 200;

// One state of the cue list, kept so that states which differ by an edit
// share everything the edit did not touch. The list is cut into runs of cues
// at places chosen by the cues' ids (so an insertion or a removal moves only
// the cut next to it), and the runs into pages the same way; a snapshot made
// like another one reuses each of that one's runs and pages it holds
// unchanged. A step of a one-cue edit then costs one run, one page and a
// short list of pages, whatever the length of the show.
class CueSnapshot {
 public:
  CueSnapshot() = default;
  // The list as it is, sharing with `like` (when given) whatever it holds
  // unchanged, cue by cue as cue_equal compares them.
  explicit CueSnapshot(const std::vector<Cue>& cues, const CueSnapshot* like = nullptr);

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // The cue at `index` (< size()).
  const Cue& operator[](std::size_t index) const;
  // A copy of the whole list.
  std::vector<Cue> cues() const;
  // Every part shared with `other`, one for one: the two lists are equal,
  // position by position (a snapshot is made like another one only from
  // cues equal to the ones it shares).
  bool shares_all(const CueSnapshot& other) const;

  // The runs of cues behind the snapshot, for the history's accounting.
  using Run = std::vector<Cue>;
  using Page = std::vector<std::shared_ptr<const Run>>;
  const std::vector<std::shared_ptr<const Page>>& pages() const { return pages_; }

 private:
  std::vector<std::shared_ptr<const Page>> pages_;
  std::size_t size_ = 0;
};

// Undo and redo stacks of cue-list snapshots, oldest first. Edits with the
// same key, each within 800 ms of the previous one, merge into one step.
struct UndoHistory {
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  std::deque<CueSnapshot> undo;
  std::deque<CueSnapshot> redo;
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

// The cues the history holds in memory: each run shared by several steps
// counts once.
std::size_t undo_cues_held(const UndoHistory& history);

}  // namespace orvane
