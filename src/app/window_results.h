#pragma once

// What the frame loop does with what the windows and the modal dialog report
// after they are drawn: the dialog's answer, the options of the Advanced
// settings window, a backup to restore.

#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "app/app_state.h"

namespace orvane {

// What a dialog body reports in one frame.
struct ModalResult {
  struct Nothing {
    bool operator==(const Nothing&) const = default;
  };
  // Cancel or OK, or the dialog's container closed (backdrop click, Escape).
  struct Dismiss {
    bool operator==(const Dismiss&) const = default;
  };
  struct Delete {
    std::string id;
    bool operator==(const Delete&) const = default;
  };
  struct Save {
    AppAction action;
    bool operator==(const Save&) const = default;
  };
  struct DontSave {
    AppAction action;
    bool operator==(const DontSave&) const = default;
  };
  struct ReleaseLock {
    bool operator==(const ReleaseLock&) const = default;
  };
  std::variant<Nothing, Dismiss, Delete, Save, DontSave, ReleaseLock> value;
  bool operator==(const ModalResult&) const = default;
};

// The answer of this frame from what the body reported and whether the
// container asked to close; a delete dialog whose cue is gone is dismissed
// whatever was pressed.
ModalResult modal_answer(const AppState& app, ModalResult body, bool container_close);

// Carries the answer out in the same frame; every answer but Nothing first
// clears the pending dialog.
void apply_modal_result(AppState& app, ModalResult result);

// After the Advanced settings window: sends the options when they changed;
// clears the open flag when the window was closed.
void after_advanced_window(AppState& app, bool options_changed, bool still_open);

// After the Software Update window was drawn.
void after_update_window(AppState& app, bool still_open);

// After the User guide window: keeps its page while open.
void after_guide_window(AppState& app, std::size_t page, bool still_open);

// Replaces the show by the backup (the cue list as one undo step) and lists
// the backups again.
void restore_backup(AppState& app, const BackupEntry& entry);

// The project's backup folder (created with its parents) opened in the file
// manager; failures are ignored. Nothing without a backup root.
void open_backup_folder(AppState& app);

// ---- the top bar's panel toggles

enum class PanelToggle { Log, CueToolbar, AudioInput };

// Flips the panel's switch; the window gets a new minimum size next frame and
// the settings are saved shortly after.
void toggle_panel(AppState& app, PanelToggle panel);

}  // namespace orvane
