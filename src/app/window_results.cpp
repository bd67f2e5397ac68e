/*
 * Turns what the modal dialog, the Advanced settings, Software Update and User guide windows and
 * the panel toggles report after drawing into changes of the shared AppState. The dialog's answer
 * goes through modal_answer, which may turn it into Dismiss, then through apply_modal_result,
 * which clears app.pending before acting. A backup restore replaces the show inside one cue-list
 * edit and pushes the other settings to the worker.
 */
#include "app/window_results.h"

#include <algorithm>
#include <system_error>

#include "app/cue_edits.h"
#include "app/cue_list_edit.h"
#include "i18n/messages.h"
#include "platform/open_folder.h"
#include "project/project_file.h"

namespace orvane {
namespace {

bool cue_exists(const AppState& app, const std::string& id) {
  return std::any_of(app.settings.cues.begin(), app.settings.cues.end(), [&](const Cue& c) { return c.id == id; });
}

}  // namespace

// The pending delete dialog is checked first, so a cue removed while its dialog was open turns
// even a Delete press into Dismiss; Nothing combined with a container close becomes Dismiss so the
// dialog does not stay pending.
ModalResult modal_answer(const AppState& app, ModalResult body, bool container_close) {
  if (app.pending) {
    if (const auto* del = std::get_if<PendingModal::DeleteCue>(&app.pending->value)) {
      if (!cue_exists(app, del->id)) return ModalResult{ModalResult::Dismiss{}};
    }
  }
  if (std::holds_alternative<ModalResult::Nothing>(body.value) && container_close) {
    return ModalResult{ModalResult::Dismiss{}};
  }
  return body;
}

void apply_modal_result(AppState& app, ModalResult result) {
  if (std::holds_alternative<ModalResult::Nothing>(result.value)) return;
  // Cleared before acting, so a dialog that the action itself opens would survive; Dismiss does
  // nothing beyond this reset.
  app.pending.reset();
  if (auto* del = std::get_if<ModalResult::Delete>(&result.value)) {
    delete_cue(app, del->id);
  } else if (auto* save = std::get_if<ModalResult::Save>(&result.value)) {
    save_then_perform(app, std::move(save->action));
  } else if (auto* dont = std::get_if<ModalResult::DontSave>(&result.value)) {
    perform_action(app, std::move(dont->action));
  } else if (std::holds_alternative<ModalResult::ReleaseLock>(result.value)) {
    set_show_lock(app, false);
  }
}

void after_advanced_window(AppState& app, bool options_changed, bool still_open) {
  if (options_changed) push_options(app);
  if (!still_open) app.advanced_window_open = false;
}

void after_update_window(AppState& app, bool still_open) {
  if (still_open) return;
  app.update_window_open = false;
  // The message goes with the window, so a reopened window starts without the old text.
  app.update_message.reset();
}

void after_guide_window(AppState& app, std::size_t page, bool still_open) {
  if (still_open) {
    app.user_guide_page = page;
  } else {
    app.user_guide_page.reset();
  }
}

void restore_backup(AppState& app, const BackupEntry& entry) {
  Result<Show> loaded = load_project(entry.path);
  if (!loaded) {
    log_status(app, tr_format_restore_failed(loaded.error()), true);
  } else {
    // The show being replaced stays available as a backup.
    auto_backup(app);
    // Taken before the show is replaced, so that a changed frame rate can be detected afterwards
    // and listening restarted.
    const FpsMode old_fps = app.settings.fps;
    std::size_t renamed = 0;
    const bool restored = edit_cue_list(
        app, CueListEdit{.key = "restore", .step_when_unchanged = true}, [&](std::vector<Cue>& cues) {
          // The whole show is replaced; only its cue list is an undo step.
          apply_show(std::move(*loaded), app.settings);
          renamed = make_cue_ids_unique(cues);
          app.cell_edits.clear();
          // The rest of the show reaches the worker ahead of the cue list.
          send_to_worker(app, WorkerCommand::ArenaTarget{app.settings.host, app.settings.port});
          send_to_worker(app, WorkerCommand::Options{options_for_worker(app)});
          send_to_worker(app, WorkerCommand::FrameRate{fixed_frame_rate(app.settings.fps)});
        });
    // When edit_cue_list returns false, no restart, success message or rename report follows.
    if (restored) {
      if (app.settings.fps != old_fps) restart_listening(app);
      log_status(app, tr_format_restored_backup(backup_label(entry.name)), false);
      report_renamed_cue_ids(app, renamed);
    }
  }
  // Reached whether or not the load succeeded.
  refresh_backup_list(app);
}

void open_backup_folder(AppState& app) {
  const std::optional<std::filesystem::path> root = backups_root(app);
  if (!root) return;
  const std::filesystem::path folder = backup_folder_path(*root, app.settings.project);
  // Creation errors land in ec and are ignored, as is the result of opening the folder.
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  (void)open_in_file_manager(folder);
}

void toggle_panel(AppState& app, PanelToggle panel) {
  // AudioInput falls to the last branch, showInput.
  bool& shown = panel == PanelToggle::Log          ? app.settings.showLog
                : panel == PanelToggle::CueToolbar ? app.settings.showCueTools
                                                   : app.settings.showInput;
  shown = !shown;
  // Clearing the sent minimum makes the next min_size_step send the minimum again for the new
  // layout height.
  app.min_size_sent.reset();
  mark_settings_changed(app);
}

}  // namespace orvane
