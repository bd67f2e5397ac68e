/*
 * Draws the Auto backups floating window: a title naming the project's backup folder, a scrolling
 * list of backups each with its cue count and a Restore button, then Refresh and, when a backup
 * root exists, Open backup folder. backups_window_step drives it. The contents only put a Restore
 * click into an optional, and restore_backup runs after end_floating_window, so the list is never
 * changed while it is being drawn. Restore buttons are disabled while the show lock
 * (`settings.locked`) is on.
 */
#include "panels/backups_window.h"

#include <imgui.h>

#include <algorithm>

#include "app/window_results.h"
#include "i18n/messages.h"
#include "panels/window_frames.h"
#include "theme/fonts.h"
#include "theme/ui.h"

namespace orvane {
namespace {

constexpr float kWindowWidth = 360.0f;
constexpr float kListLimit = 320.0f;

}  // namespace

void restore_button(bool show_lock, std::optional<BackupEntry>& restore, const BackupEntry& entry) {
  // A backup's file name, escaped: a "###" in it cannot give two rows one id.
  const std::string label = std::string(tr("還原", "Restore")) + "##restore-" + ui::id_of(entry.name);
  // A click copies the entry; the caller acts on it after the window ends.
  if (ui::button(label.c_str(), !show_lock).clicked) restore = entry;
}

void backup_row(const BackupEntry& entry, bool show_lock, std::optional<BackupEntry>& restore) {
  const float row_top = ImGui::GetCursorScreenPos().y;
  const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
  // Both texts are centred vertically on a row of the interactive height, level with the button's
  // label.
  const float text_y = row_top + (kInteractHeight - ImGui::GetTextLineHeight()) * 0.5f;
  ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, text_y));
  ui::text(backup_label(entry.name));
  ImGui::SameLine();
  ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, text_y));
  ui::text(tr_format_cue_count(static_cast<std::int64_t>(entry.cue_count)), palette::text_dim);
  // The Restore button at the right end of the row.
  const std::string label = std::string(tr("還原", "Restore"));
  // Measured in the button font with its margins, to place the button flush with the right edge.
  float width = 0.0f;
  {
    FontScope font(FontFamily::Proportional, kTextButton);
    width = ImGui::CalcTextSize(label.c_str()).x + 2.0f * kButtonMargin.x;
  }
  ImGui::SameLine();
  // The max keeps the button after the texts when the row is too narrow for them.
  ImGui::SetCursorScreenPos(ImVec2(std::max(right - width, ImGui::GetCursorScreenPos().x), row_top));
  restore_button(show_lock, restore, entry);
}

void backups_buttons(AppState& app) {
  const std::string refresh = std::string(tr("重新整理", "Refresh")) + "##backups-refresh";
  if (ui::button(refresh.c_str()).clicked) refresh_backup_list(app);
  if (backups_root(app)) {
    ImGui::SameLine();
    const std::string open = std::string(tr("打開備份資料夾", "Open backup folder")) + "##backups-open-folder";
    if (ui::button(open.c_str()).clicked) open_backup_folder(app);
  }
}

void backups_window(AppState& app, bool show_lock, std::optional<BackupEntry>& restore) {
  const std::optional<std::string> name =
      app.settings.project ? std::optional<std::string>(backup_folder_name(app.settings.project)) : std::nullopt;
  ui::text_wrapped(tr_format_backups_title(name), palette::text_dim, 12.5f);
  if (app.backup_list.empty()) {
    ui::text(tr("還沒有備份。", "No backups yet."));
  } else {
    // A scroll area that shrinks to the list (rows of the interactive
    // height), at most 320 points high.
    const float rows = static_cast<float>(app.backup_list.size());
    // For 3 rows: 3 × kInteractHeight + 2 × item spacing, with no spacing after the last row.
    const float content = rows * kInteractHeight + (rows - 1.0f) * ImGui::GetStyle().ItemSpacing.y;
    ImGui::BeginChild("##backup-list", ImVec2(0.0f, std::min(content, kListLimit)), false);
    for (const BackupEntry& entry : app.backup_list) backup_row(entry, show_lock, restore);
    ImGui::EndChild();
  }
  backups_buttons(app);
}

void backups_window_step(AppState& app) {
  if (!app.backups_window_open) return;
  bool open = true;
  std::optional<BackupEntry> restore;
  FloatingWindow layout{"###backups", tr("自動備份", "Auto backups"), ImVec2(520, 90)};
  layout.fixed_width = kWindowWidth;
  if (begin_floating_window(layout, open)) backups_window(app, app.settings.locked, restore);
  end_floating_window();
  // The restore runs after the window has ended.
  if (restore) restore_backup(app, *restore);
  // Closing the window clears the flag, so the step draws nothing from the next frame on.
  if (!open) app.backups_window_open = false;
}

}  // namespace orvane
