// The toolbar of the cue table's header, laid out from the right edge
// leftwards: Export, Import, From Arena save…, + Blank, + Current timecode,
// a space, then redo and undo.

#include <string>

#include "app/arena_save.h"
#include "app/cue_edits.h"
#include "app/cue_list_edit.h"
#include "app/status_text.h"
#include "i18n/messages.h"
#include "i18n/tr.h"
#include "panels/cue_rows.h"
#include "theme/fonts.h"
#include "theme/ui.h"
#include "theme/widgets.h"

namespace orvane::cue_table {
namespace {

// Places the controls of one row from `right` leftwards, each vertically
// centred in a row of the interactive height starting at `top`.
class RightToLeft {
 public:
  RightToLeft(float right, float top) : right_(right), top_(top) {}
  // Moves the cursor to where a control of `width` and `height` goes.
  void place(float width, float height = kInteractHeight) {
    right_ -= width;
    ImGui::SetCursorScreenPos(ImVec2(right_, top_ + (kInteractHeight - height) * 0.5f));
    right_ -= kItemSpacing.x;
  }
  void space(float width) { right_ -= width; }

 private:
  float right_;
  float top_;
};

float button_width(std::string_view label) {
  return text_size(FontId{FontFamily::Proportional, kTextButton}, label).x + 2.0f * kButtonMargin.x;
}

}  // namespace

void cue_toolbar(AppState& app, bool show_lock, const WorkerStatus& status) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  RightToLeft row(right, at.y);

  const std::string_view export_text = tr("匯出", "Export");
  row.place(button_width(export_text));
  if (ui::button(with_id(export_text, "##cue-export").c_str()).clicked) start_export_cues(app);

  const std::string_view import_text = tr("匯入", "Import");
  row.place(button_width(import_text));
  if (ui::button(with_id(import_text, "##cue-import").c_str(), !show_lock).clicked) start_import_cues(app);

  const std::string_view arena_text = tr("從 Arena 存檔產生…", "From Arena save…");
  row.place(button_width(arena_text));
  if (ui::button(with_id(arena_text, "##cue-from-arena").c_str(), !show_lock).clicked) open_arena_save_window(app);
  ui::hover_text(tr("依 Arena 存檔裡的 SMPTE clip 自動排 cue", "Build cues from the SMPTE clips in an Arena save"));

  const std::string_view blank_text = tr("+ 空白", "+ Blank");
  row.place(button_width(blank_text));
  if (ui::button(with_id(blank_text, "##cue-add-blank").c_str(), !show_lock).clicked) add_cue(app, "00:00:00:00");

  // The first timecode input's time, whatever input the new cue will follow.
  const std::optional<std::string> now = timecode_text(status, 0);
  const std::string_view current_text = tr("+ 目前時間碼", "+ Current timecode");
  row.place(button_width(current_text));
  const bool can_capture = !show_lock && now.has_value();
  if (ui::button(with_id(current_text, "##cue-add-current").c_str(), can_capture).clicked) add_cue(app, *now);
  if (!can_capture) {
    ui::hover_text(show_lock ? tr("演出鎖定中", "Show lock on")
                             : tr("開始監聽並收到時間碼後才能用", "Available once listening and timecode is coming in"));
  }

  row.space(6.0f);

  const bool can_redo = !show_lock && !app.undo_history.redo.empty();
  row.place(30.0f);
  if (icon_button("##cue-redo", IconKind::Redo, false, palette::accent, can_redo, 30.0f).clicked && can_redo) {
    redo(app);
  }
  ui::hover_text(tr_format_redo_tooltip("Ctrl+Y"));

  const bool can_undo = !show_lock && !app.undo_history.undo.empty();
  row.place(30.0f);
  if (icon_button("##cue-undo", IconKind::Undo, false, palette::accent, can_undo, 30.0f).clicked && can_undo) {
    undo(app);
  }
  ui::hover_text(tr_format_undo_tooltip("Ctrl+Z"));
}

}  // namespace orvane::cue_table
