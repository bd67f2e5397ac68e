#include "app/cue_list_edit.h"

#include <string>

#include "app/app_state.h"
#include "i18n/tr.h"

namespace orvane {
namespace {

bool lists_equal(const std::vector<Cue>& a, const std::vector<Cue>& b) {
  return a.size() == b.size() && cues_equal(a, b, a.size());
}

// The steps after the change: its undo step, the order, the worker and the
// settings.
void record_edit(AppState& app, const std::vector<Cue>& before, const CueListEdit& edit) {
  if (edit.step_when_unchanged || !lists_equal(before, app.settings.cues)) {
    undo_push(app.undo_history, before, edit.key);
    if (!edit.joins_next) forget_undo_key(app.undo_history);
  }
  if (edit.resort) sort_cues(app.settings.cues);
  send_to_worker(app, WorkerCommand::CueList{app.settings.cues});
  mark_settings_changed(app);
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

}  // namespace orvane
