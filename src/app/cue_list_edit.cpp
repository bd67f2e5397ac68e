#include "app/cue_list_edit.h"

#include <optional>
#include <string>
#include <utility>

#include "app/app_state.h"
#include "i18n/tr.h"

namespace orvane {
namespace {

bool lists_equal(const std::vector<Cue>& a, const std::vector<Cue>& b) {
  return a.size() == b.size() && cues_equal(a, b, a.size());
}

// The list as it now stands, in order when times can have moved, to the
// worker and the settings.
void publish_cue_list(AppState& app, bool resort) {
  if (resort) {
    sort_cues(app.settings.cues);
    app.cue_order_waits = false;
  }
  send_to_worker(app, WorkerCommand::CueList{app.settings.cues});
  mark_settings_changed(app);
}

// The edit of a cell going on ends with the list `now`: when that is the
// list it began with, it leaves no step.
void end_joined_edit_at(AppState& app, const std::vector<Cue>& now) {
  if (!app.joined_edit) return;
  AppState::JoinedEdit& edit = *app.joined_edit;
  if (lists_equal(edit.before, now)) {
    app.undo_history.undo = std::move(edit.undo);
    app.undo_history.redo = std::move(edit.redo);
  }
  app.joined_edit.reset();
}

// The steps after the change: its undo step, then the list published.
void record_edit(AppState& app, const std::vector<Cue>& before, const CueListEdit& edit) {
  if (!edit.joins_next) {
    // Another kind of change: the history no longer holds only the cell's.
    app.joined_edit.reset();
  } else if (!app.joined_edit || app.joined_edit->key != edit.key) {
    end_joined_edit_at(app, before);
    app.joined_edit = AppState::JoinedEdit{std::string(edit.key), before, app.undo_history.undo,
                                           app.undo_history.redo};
  }
  if (edit.step_when_unchanged || !lists_equal(before, app.settings.cues)) {
    undo_push(app.undo_history, before, edit.key);
    if (!edit.joins_next) forget_undo_key(app.undo_history);
  }
  publish_cue_list(app, edit.resort);
}

// A list from the undo history in place of the current one; cells being
// typed in belong to the list that goes.
void restore_cue_list(AppState& app, std::optional<std::vector<Cue>> snapshot) {
  if (!snapshot) return;
  app.joined_edit.reset();
  app.settings.cues = std::move(*snapshot);
  app.cell_edits.clear();
  publish_cue_list(app, true);
}

}  // namespace

void log_cue_list_locked(AppState& app) {
  log_status(app, std::string(tr("演出鎖定中，cue 表不能更動", "Show lock is on: the cue list can't be changed")),
             false);
}

bool edit_cue_list(AppState& app, const CueListEdit& edit, const std::function<void(std::vector<Cue>&)>& change) {
  if (app.settings.locked) {
    log_cue_list_locked(app);
    return false;
  }
  const std::vector<Cue> before = app.settings.cues;
  change(app.settings.cues);
  record_edit(app, before, edit);
  return true;
}

bool commit_cue_list_edit(AppState& app, const std::vector<Cue>& before, const CueListEdit& edit) {
  if (app.settings.locked) {
    if (!lists_equal(app.settings.cues, before)) app.settings.cues = before;
    log_cue_list_locked(app);
    return false;
  }
  record_edit(app, before, edit);
  return true;
}

void end_joined_edit(AppState& app) {
  end_joined_edit_at(app, app.settings.cues);
  forget_undo_key(app.undo_history);
}

void sort_waiting_cue_list(AppState& app) {
  if (!app.cue_order_waits) return;
  app.cue_order_waits = false;
  std::vector<std::string> order;
  for (const Cue& c : app.settings.cues) order.push_back(c.id);
  sort_cues(app.settings.cues);
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (app.settings.cues[i].id != order[i]) {
      publish_cue_list(app, false);
      return;
    }
  }
}

void undo(AppState& app) {
  if (app.settings.locked) return;
  restore_cue_list(app, undo_cues(app.undo_history, app.settings.cues));
}

void redo(AppState& app) {
  if (app.settings.locked) return;
  restore_cue_list(app, redo_cues(app.undo_history, app.settings.cues));
}

}  // namespace orvane
