#pragma once

// The rule every operator change of the show's cue list follows, written
// once: refused under the show lock with its status line; otherwise one undo
// step named by its key, a stable re-sort when times can have moved, the
// whole list to the worker and the settings marked changed. Undo and redo
// put a list back by the same rule, without a step of their own.

#include <functional>
#include <string_view>
#include <vector>

#include "show/cue.h"

namespace orvane {

struct AppState;

// What kind of change is made, for its undo step and the list's order.
struct CueListEdit {
  // Names the undo step.
  std::string_view key;
  // Times can have moved: the list is stably re-sorted afterwards.
  bool resort = true;
  // Typing that goes on: the key is kept, so further edits with it within
  // the merge window join this step. Otherwise the next edit starts a step
  // of its own. The edits of one key in a row make one edit of the cell,
  // until end_joined_edit or an edit of another key: one that ends with the
  // list as it began (a letter typed and taken back, Esc) leaves no undo
  // step, and the redo steps are kept.
  bool joins_next = false;
  // The undo step is recorded even when the list came out the same.
  bool step_when_unchanged = false;
};

// The status line of a change refused under the show lock.
void log_cue_list_locked(AppState& app);

// Makes `change` to the cue list by the rule. Under the show lock the list
// is left alone: the status line is logged and false returned.
bool edit_cue_list(AppState& app, const CueListEdit& edit, const std::function<void(std::vector<Cue>&)>& change);

// The rule for a change already made in place (the cue table's cells edit
// the list while they draw it); `before` is the list as it was. Under the
// show lock the list goes back to `before`, the status line is logged and
// false returned.
bool commit_cue_list_edit(AppState& app, const std::vector<Cue>& before, const CueListEdit& edit);

// The edit of a cell going on is over (the field was left): when the list
// is as it was before the edit's first change, the undo and redo stacks are
// put back as they were then. The next edit starts a step of its own.
void end_joined_edit(AppState& app);

// The list re-sorted, when an edit left it waiting for that
// (AppState::cue_order_waits), and published when its order changed.
void sort_waiting_cue_list(AppState& app);

// Puts back the list before the last undo step (undo) or the one an undo
// took away (redo). Nothing happens under the show lock or when there is
// no such step.
void undo(AppState& app);
void redo(AppState& app);

}  // namespace orvane
