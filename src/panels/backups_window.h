#pragma once

// The Auto backups window: the current project's automatic backups, newest
// first, each with its cue count and a Restore button; Refresh and Open
// backup folder under the list.

#include <optional>

#include "app/app_state.h"

namespace orvane {

// The window's contents. A Restore click puts its entry into `restore`.
void backups_window(AppState& app, bool show_lock, std::optional<BackupEntry>& restore);
void backup_row(const BackupEntry& entry, bool show_lock, std::optional<BackupEntry>& restore);
void restore_button(bool show_lock, std::optional<BackupEntry>& restore, const BackupEntry& entry);
void backups_buttons(AppState& app);

// The frame's step: the window while it is open, then a requested restore.
void backups_window_step(AppState& app);

}  // namespace orvane
