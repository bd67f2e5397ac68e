/*
 * Draws the two rows that decide what happens when timecode is lost and when it comes back: a
 * picker, then whatever the chosen action needs beside it or on the line under it. Each editor
 * reads the action in force from the options, lets the picker overwrite a local copy, and hands
 * that copy back through the matching choose function. Only that function's result, the backup
 * drags and a committed custom OSC text set `changed`. Nothing here clears `changed`, so the
 * caller resets it.
 */
#include "panels/loss_panel.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "app/loss_choice.h"
#include "i18n/tr.h"
#include "panels/panel_parts.h"
#include "theme/ui.h"

namespace orvane {
namespace {

// The custom OSC field is the panel's base width plus this many points, so it stays wider than the
// pickers whenever no picker label forces them past the base width.
constexpr float kCustomFieldExtra = 220.0f;
constexpr float kCustomFieldHeight = 26.0f;
constexpr float kBackupDragWidth = 56.0f;

// Values outside the enum give an empty label. The same labels fill the picker's list and set its
// width.
std::string_view loss_action_label(LossAction a) {
  switch (a) {
    case LossAction::Nothing: return tr("不動作（畫面停住）", "Do nothing (picture holds)");
    case LossAction::ClearAll: return tr("清除全部", "Clear all");
    case LossAction::Backup: return tr("改播備用畫面", "Play a backup clip");
    case LossAction::Custom: return tr("自訂 OSC", "Custom OSC");
    case LossAction::FreePlay: return tr("繼續播放", "Keep playing");
  }
  return {};
}

// Shares the fallback of an empty label with the loss labels above.
std::string_view recover_action_label(RecoverAction a) {
  switch (a) {
    case RecoverAction::Nothing: return tr("不動作（等下一個 cue）", "Do nothing (wait for the next cue)");
    case RecoverAction::Refire: return tr("重新觸發目前這個 cue", "Re-fire the current cue");
    case RecoverAction::Custom: return tr("自訂 OSC", "Custom OSC");
  }
  return {};
}

// The word that closes "slot n" in the backup row. Chinese counts slots with
// "格"; the other languages need none, so the label stays (empty) without a
// translation of its own.
std::string_view slot_counter_word() {
  // Both Chinese variants get the counter word after the number, so the backup row reads as label,
  // number, counter word. Every other language gets an empty text in that place.
  const Language language = current_language();
  return language == Language::TraditionalChinese || language == Language::SimplifiedChinese ? "格" : "";
}

// A grey hint in the row, in line with the controls.
void row_hint(std::string_view text) { panel::row_note(text, palette::text_dim, kTextSmall, kInteractHeight); }

// The two pickers are as wide as the panel's base width, or wider where a
// choice needs it, and the same width, so that they stand in line.
float picker_width(float base) {
  // Measures all eight labels of both pickers, not just the current choice, so the width holds
  // steady while the choice changes. Both editors get the same result for the same base, which
  // keeps the two pickers in line.
  float widest = 0.0f;
  for (LossAction a : {LossAction::Nothing, LossAction::ClearAll, LossAction::Backup, LossAction::Custom,
                       LossAction::FreePlay}) {
    const std::string_view label = loss_action_label(a);
    widest = std::max(widest, ImGui::CalcTextSize(label.data(), label.data() + label.size()).x);
  }
  for (RecoverAction r : {RecoverAction::Nothing, RecoverAction::Refire, RecoverAction::Custom}) {
    const std::string_view label = recover_action_label(r);
    widest = std::max(widest, ImGui::CalcTextSize(label.data(), label.data() + label.size()).x);
  }
  return std::max(base, panel::picker_width_for(widest));
}

// A grey hint on a line of its own.
void line_hint(std::string_view text) { ui::text_wrapped(text, palette::text_dim, kTextSmall); }

// The list shows FreePlay second, whatever order the enum declares. Each item's id comes from its
// enum value, not its label, so ids do not change with the language. A click only changes the
// local `a`; the options change later, through choose_loss_action.
void loss_action_items(LossAction& a) {
  constexpr std::array<LossAction, 5> kOrder = {LossAction::Nothing, LossAction::FreePlay, LossAction::ClearAll,
                                               LossAction::Backup, LossAction::Custom};
  for (LossAction item : kOrder) {
    const std::string id = "##loss-" + std::to_string(static_cast<int>(item));
    if (ui::selectable_text(loss_action_label(item), id.c_str(), item == a)) a = item;
  }
}

// Same pattern as the loss items: ids come from enum values, and a click only rewrites the
// caller's local copy.
void recover_action_items(RecoverAction& r) {
  constexpr std::array<RecoverAction, 3> kOrder = {RecoverAction::Nothing, RecoverAction::Refire,
                                                  RecoverAction::Custom};
  for (RecoverAction item : kOrder) {
    const std::string id = "##recover-" + std::to_string(static_cast<int>(item));
    if (ui::selectable_text(recover_action_label(item), id.c_str(), item == r)) r = item;
  }
}

// Runs before the choice is stored, so the hint or controls beside the picker already follow a
// choice made in this frame. The Custom case adds nothing to the row, because its field goes on
// the line under it.
void loss_options(Options& options, float width, LossAction& a, bool& changed) {
  if (panel::begin_picker("##loss-action", loss_action_label(a), picker_width(width))) {
    loss_action_items(a);
    ImGui::EndCombo();
  }
  switch (a) {
    case LossAction::Nothing:
      ImGui::SameLine();
      row_hint(tr("SMPTE clip 停在最後一格", "SMPTE clips hold on their last frame"));
      break;
    case LossAction::ClearAll:
      ImGui::SameLine();
      row_hint(tr("畫面變黑", "Output goes black"));
      break;
    case LossAction::Backup:
      ImGui::SameLine();
      panel::slot_text("layer", palette::text_main, kTextBody, kInteractHeight);
      ImGui::SameLine();
      // The layer runs 1 to 99 and the slot 1 to 999, at 0.1 per pixel dragged. Both write
      // straight into the options rather than into the local choice.
      if (ui::drag_number("##backup-layer", options.backupLayer, 0.1f, 1, 99, "%u", kBackupDragWidth)) changed = true;
      ImGui::SameLine();
      panel::slot_text(tr("第", "slot"), palette::text_main, kTextBody, kInteractHeight);
      ImGui::SameLine();
      if (ui::drag_number("##backup-slot", options.backupColumn, 0.1f, 1, 999, "%u", kBackupDragWidth)) changed = true;
      ImGui::SameLine();
      panel::slot_text(slot_counter_word(), palette::text_main, kTextBody, kInteractHeight);
      break;
    case LossAction::Custom:
      break;
    case LossAction::FreePlay:
      ImGui::SameLine();
      row_hint(tr("SMPTE clip 從停住的地方接著播", "SMPTE clips play on from where they stopped"));
      break;
  }
}

// Only Refire has a hint beside its picker; Custom gets its field from the editor.
void recover_options(float width, RecoverAction& r) {
  if (panel::begin_picker("##recover-action", recover_action_label(r), picker_width(width))) {
    recover_action_items(r);
    ImGui::EndCombo();
  }
  if (r == RecoverAction::Refire) {
    ImGui::SameLine();
    row_hint(tr("重送現在該播的 deck、column、clip；中斷時有清除就選這個",
                "Sends what should be playing again; use it if “On loss” clears"));
  }
}

// The custom OSC text: what is typed becomes the show's text once the field
// is left, so the action in force (which follows the text while no action
// was picked) does not change, and hide the field, while it is typed.
void custom_field(const char* id_text, std::string& text, const char* hint, float width, bool& changed,
                  const std::string& custom_hover) {
  // The typed buffer is keyed by the field's id and outlives the frame, so a partial entry
  // survives while the show's text stays unchanged. If the field is left with the same text as the
  // show's, nothing is written and `changed` is left alone.
  std::string& buffer = ui::typed_buffer(ImGui::GetID(id_text), text);
  const ui::FieldResponse field =
      panel::hinted_field(id_text, buffer, hint, ImVec2(width + kCustomFieldExtra, kCustomFieldHeight));
  if (field.leave.left && field.leave.enabled && buffer != text) {
    text = buffer;
    changed = true;
  }
  ui::hover_text(custom_hover);
}

}  // namespace

// The push keeps this editor's ids apart from the recover editor's when both sit in one window.
void loss_action_editor(Options& options, float width, bool& changed, const std::string& custom_hover) {
  ImGui::PushID("loss");
  LossAction a = effective_loss_action(options);
  loss_options(options, width, a, changed);
  // After this call the switch below uses the new choice, so the hint line and the field under the
  // row change in the same frame as the click.
  if (choose_loss_action(options, a)) changed = true;

  switch (a) {
    case LossAction::FreePlay:
      line_hint(tr("暫時改用 Timeline，LTC 恢復時切回 SMPTE；中斷期間 cue 暫停。要開 Arena 的 Webserver",
                   "Switched to Timeline until LTC returns, then back to SMPTE; cues pause meanwhile. Needs Arena's "
                   "Webserver"));
      break;
    case LossAction::Backup:
      line_hint(tr("目前 deck 的這一格。會先清除全部再播；那一格的 clip 不要設 SMPTE",
                   "That slot in the current deck. Clears all first; don't set that clip to SMPTE"));
      break;
    case LossAction::Custom:
      // The third argument is the field's hint. The typed text goes into the show's loss OSC text
      // only when the field is left.
      custom_field("##loss-osc", options.onLossOsc, "/composition/layers/3/clips/1/connect 1", width, changed,
                   custom_hover);
      break;
    case LossAction::Nothing:
    case LossAction::ClearAll:
      break;
  }
  ImGui::PopID();
}

// Same order as the loss editor: read the action in force, let the picker change a copy, store it,
// then draw the field under the row for Custom.
void recover_action_editor(Options& options, float width, bool& changed, const std::string& custom_hover) {
  ImGui::PushID("recover");
  RecoverAction r = effective_recover_action(options);
  recover_options(width, r);
  if (choose_recover_action(options, r)) changed = true;
  if (r == RecoverAction::Custom) {
    custom_field("##recover-osc", options.onRecoverOsc, "/composition/… 1", width, changed, custom_hover);
  }
  ImGui::PopID();
}

}  // namespace orvane
