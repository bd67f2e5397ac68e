/*
 * Draws the Advanced settings as a two-column ImGui table, with labels on the left and a control
 * plus hint on the right, in sections for triggering, LTC loss and return, the Arena connection
 * and other Arenas. advanced_settings_window shows the lock warning and wraps the table in a
 * disabled scope. The frame measures the widest label to fix the first column, then the panel
 * edits app.settings.opts in place. Each option edit ORs into the caller's `changed`; the second
 * LTC input instead goes through set_second_ltc_input. Numeric fields work on an int64 copy that
 * is written back every frame.
 */
#include "panels/advanced_window.h"

#include <imgui.h>

#include <algorithm>
#include <climits>
#include <string>

#include "app/advanced_settings.h"
#include "i18n/messages.h"
#include "i18n/tr.h"
#include "logfile/log_file.h"
#include "panels/connection_panel.h"
#include "panels/loss_panel.h"
#include "panels/panel_parts.h"
#include "theme/fonts.h"
#include "theme/theme.h"
#include "theme/ui.h"

namespace orvane {
namespace {

// Outer width of the table; the control column stretches to fill what the label column leaves.
constexpr float kMaxWidth = 820.0f;
// Floor for the label column, kept even when every label is narrower.
constexpr float kLabelColumnMin = 150.0f;
// Width handed to the loss and return editors; the clear address field gets this plus 60.
constexpr float kBaseWidth = 240.0f;
constexpr float kNumberWidth = 120.0f;

// One grid row whose first cell holds `title` and whose second holds the
// side note, both 8 points lower unless it is the first row.
void settings_section_header(std::string_view title, std::string_view note, bool first) {
  // Each section header starts its own table row, so it must be called between rows, never inside
  // one.
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  if (!first) ImGui::Dummy(ImVec2(0.0f, 8.0f));
  ui::text(title, palette::accent, 13.0f);
  ImGui::TableNextColumn();
  if (!first) ImGui::Dummy(ImVec2(0.0f, 8.0f));
  if (!note.empty()) ui::text_wrapped(note, palette::text_dim, kTextSmall);
}

// The hint right of a control, inside its row: wrapped in the room left
// when it does not fit on one line.
void settings_hint(std::string_view text) {
  // The height of the control just drawn, so the note is laid out within that row's height.
  const float height = ImGui::GetItemRectSize().y;
  ImGui::SameLine();
  panel::row_note(text, palette::text_dim, kTextSmall, height);
}

// Starts a labelled row: the label in the first cell, the second cell ready
// for the control.
void row(std::string_view label) {
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  if (!label.empty()) {
    ImGui::AlignTextToFramePadding();
    ui::text(label);
  }
  ImGui::TableNextColumn();
}

// A setting that can be dragged (`speed` per point) or typed (double-click),
// held in `range`. The value takes where the drag ends; true once the edit
// is over (released, or the typed text left), which is when it is announced.
bool drag_setting(const char* id, std::int64_t& value, float speed, IntRange range, const std::string& format,
                  bool enabled) {
  // The drag widget works on int32, so the stored value is clamped first; for example
  // 5,000,000,000 shows as 2147483647.
  std::int32_t shown = static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
  const bool changed = ui::drag_number(id, shown, speed, static_cast<std::int32_t>(range.min),
                                       static_cast<std::int32_t>(range.max), format.c_str(), kNumberWidth, enabled);
  // Written back only on a change, and held in `range` again whatever the widget produced.
  if (changed) value = range.clamp(shown);
  const ui::FieldLeave leave = ui::leave_field(changed);
  // A drag raises this once, when the edit is over, rather than on every frame of the drag.
  return leave.left && leave.edited;
}

// A port number, typed only (it cannot be dragged); what was typed counts
// once the field is left, held in 1 to 65535. True when the port changed.
bool port_field(const char* id, std::uint16_t& port, bool enabled) {
  // An int64 copy, so the typed value can be checked against kPortRange before the narrowing cast
  // below.
  std::int64_t typed = port;
  if (!ui::typed_number(id, typed, kPortRange.min, kPortRange.max, kNumberWidth, enabled).changed) return false;
  port = static_cast<std::uint16_t>(typed);
  return true;
}

// The widest label in the body font the rows use, at least kLabelColumnMin; a label missing from
// the caller's list does not widen the column.
float label_column_width(const std::vector<std::string_view>& labels) {
  FontScope font(FontFamily::Proportional, kTextBody);
  float width = kLabelColumnMin;
  for (const std::string_view label : labels) {
    width = std::max(width, ImGui::CalcTextSize(label.data(), label.data() + label.size()).x);
  }
  return width;
}

void advanced_settings_panel(AppState& app, bool enabled, bool& changed) {
  Options& opts = app.settings.opts;

  settings_section_header(tr("觸發", "Triggering"), {}, true);

  row(tr("切 deck 後等待", "Wait after deck switch"));
  // The copy goes through drag_setting and back each frame; when nothing changes, it is written
  // back unchanged.
  std::int64_t deck_delay = opts.deckDelayMs;
  changed |= drag_setting("##deck-delay", deck_delay, 1.0f, kDeckDelayRange, "%d ms", enabled);
  opts.deckDelayMs = static_cast<std::uint32_t>(deck_delay);
  settings_hint(tr("等 Arena 切好 deck 再觸發，設 0 偶爾會漏", "Lets Arena finish switching; 0 occasionally misses"));

  row(tr("觸發提早量", "Trigger lookahead"));
  std::int64_t lookahead = opts.lookaheadFrames;
  // A printf format, "%d" followed by the translated unit, rebuilt each frame so a language switch
  // shows at once.
  const std::string lookahead_format = "%d" + std::string(tr(" 格", " fr"));
  changed |= drag_setting("##lookahead", lookahead, 0.1f, kLookaheadRange, lookahead_format, enabled);
  opts.lookaheadFrames = static_cast<std::int32_t>(lookahead);
  settings_hint(tr("正 = 提早、負 = 延後；0 已自動補一格解碼時間",
                   "Positive = earlier, negative = later; 0 already covers one frame of decoding"));

  row({});
  // The "##" suffix gives the checkbox an ImGui ID that is independent of the shown text, so its
  // state survives a language switch.
  const std::string clear_before =
      std::string(tr("換 column 前先清除全部", "Clear all before switching column")) + "##clear-before-switch";
  changed |= ui::checkbox(clear_before.c_str(), opts.clearBeforeSwitch, enabled).changed;

  row({});
  const std::string keep_transition =
      std::string(tr("沒設淡入淡出的 cue 沿用 Arena 的 transition", "Cues without fades keep Arena's own transition")) +
      "##keep-transition";
  changed |= ui::checkbox(keep_transition.c_str(), opts.keepArenaTransition, enabled).changed;
  ui::hover_text(tr("關（預設）= cue 表是準的：沒設淡入淡出就把那一層的 transition 設 0，直接切。開 = 只有設了淡入淡出"
                    "的層才會被改",
                    "Off (default) = the cue list rules: no fade means the layer's transition is set to 0 (hard "
                    "cut). On = only layers with fades are changed"));

  row({});
  const std::string ltc2 = std::string(tr("第二組 LTC（Arena 的 SMPTE 2）", "Second LTC input (Arena SMPTE 2)")) + "##ltc2";
  // A local copy: the checkbox never touches app.settings directly, and `changed` is not raised
  // for it.
  bool second = app.settings.ltc2;
  // A setting of this computer, not of the show: the worker's options stay.
  if (ui::checkbox(ltc2.c_str(), second, enabled).changed) set_second_ltc_input(app, second);
  ui::hover_text(
      std::string(tr("打開後主畫面多一組輸入（裝置/聲道）與時間碼，cue 表多一欄「LTC」選 1 或 2。",
                     "Adds a second input (device/channel) and timecode on the main screen, plus an “LTC” column "
                     "(1 or 2) in the cue list.")) +
      "\n" +
      std::string(tr("從 Arena 產生 cue 時，跟 SMPTE 2 的 clip 會自動設成 LTC 2。這台電腦的設定，不跟專案走",
                     "Cues generated from Arena clips on SMPTE 2 are set to LTC 2 automatically. Saved on this "
                     "computer, not in the project")));

  row(tr("演出紀錄", "Show logs"));
  const std::string open_logs = std::string(tr("打開紀錄資料夾", "Open log folder")) + "##open-logs";
  // Disabled together with the rest of the panel under the show lock.
  if (ui::button(open_logs.c_str(), enabled).clicked) open_logs_folder(app);
  settings_hint(tr_format_log_files_hint(static_cast<std::int64_t>(kLogFilesKept)));

  settings_section_header(tr("LTC 中斷與恢復", "LTC lost / back"), tr("只看第一組 LTC", "LTC 1 only"), false);

  row(tr("判定 LTC 中斷", "LTC lost after"));
  std::int64_t loss_timeout = opts.lossTimeoutMs;
  changed |= drag_setting("##loss-timeout", loss_timeout, 5.0f, kLossTimeoutRange, "%d ms", enabled);
  opts.lossTimeoutMs = static_cast<std::uint32_t>(loss_timeout);
  settings_hint(tr("超過這段時間沒收到時間碼，就算中斷", "No timecode for this long counts as lost"));

  // One hover text shared by both action editors below.
  const std::string custom_hover =
      std::string(tr("寫法是「位址 空格 數值」，按鈕填 1，滑桿填 0～1。",
                     "Write “address space value”: 1 for buttons, 0–1 for sliders.")) +
      "\n" +
      std::string(tr("查位址：Arena 選單 Shortcuts → Edit OSC，點那個控制項，右邊 Shortcuts 面板會顯示位址。",
                     "To find an address: in Arena choose Shortcuts → Edit OSC and click the control; the Shortcuts "
                     "panel on the right shows it."));
  row(tr("中斷時", "On loss"));
  // Both action editors take `changed` by reference and raise it themselves.
  loss_action_editor(opts, kBaseWidth, changed, custom_hover);
  row(tr("恢復時", "On return"));
  recover_action_editor(opts, kBaseWidth, changed, custom_hover);

  settings_section_header(tr("Arena 連線", "Arena connection"), {}, false);

  row(tr("Arena REST 埠", "Arena REST port"));
  changed |= port_field("##rest-port", opts.restPort, enabled);
  settings_hint(tr("讀 deck 名稱用（Arena：Preferences → Webserver）", "For deck names (Arena: Preferences → Webserver)"));

  row(tr("Arena OSC 輸出埠", "Arena OSC output port"));
  changed |= port_field("##osc-reply-port", opts.oscReplyPort, enabled);
  settings_hint(tr("直接讀 Arena 時收回覆用（Arena：Preferences → OSC → Output）",
                   "For live reads (Arena: Preferences → OSC → Output)"));

  row(tr("「清除全部」位址", "“Clear all” address"));
  // The label's hover text belongs to the first cell.
  ImGui::TableSetColumnIndex(0);
  ui::hover_text(tr("cue 動作「清除全部」、「換 column 前先清除全部」和中斷時的「清除全部」都按這個。",
                    "Used by the “Clear all” cue action, “Clear all before switching column” and “Clear all” on "
                    "loss."));
  ImGui::TableSetColumnIndex(1);
  {
    FontScope font(FontFamily::Proportional, kTextBody);
    // Vertical padding that makes the field 26 points tall whatever the font; with a 16-point font
    // it is (26 − 16) × 0.5 = 5.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                        ImVec2(ImGui::GetStyle().FramePadding.x, (26.0f - ImGui::GetFontSize()) * 0.5f));
    // The address is sent once the field is left, not per keystroke.
    changed |= ui::typed_text("##clear-address", opts.clearAddress, kBaseWidth + 60.0f, enabled).changed;
    ImGui::PopStyleVar();
  }
  ui::hover_text(tr("畫面沒被清掉的話：Arena 選單 Shortcuts → Edit OSC，點清除按鈕，把右邊 Shortcuts 面板顯示的位址貼到這裡。",
                    "If nothing clears: in Arena choose Shortcuts → Edit OSC, click the clear button and paste the "
                    "address shown in the Shortcuts panel here."));
  ImGui::SameLine();
  const std::string defaults = std::string(tr("預設值", "Default")) + "##clear-address-default";
  const std::string default_address = default_clear_address();
  // Enabled only when the address differs from the default; the click raises `changed` itself
  // because it is not a field edit.
  if (ui::button(defaults.c_str(), enabled && opts.clearAddress != default_address).clicked) {
    opts.clearAddress = default_address;
    changed = true;
  }
  settings_hint(tr("通常不用改", "Usually left alone"));

  settings_section_header(tr("其他 Arena", "Other Arenas"),
                          tr("每一則 OSC 也送到這裡勾選的每一台。只能填 IP，deck 順序要跟上方那台一樣",
                             "Every OSC message also goes to each ticked Arena. IPs only; deck order must match the "
                             "Arena above"),
                          false);
  row({});
  // The editor takes the whole control cell of an unlabelled row and raises `changed` itself.
  extra_targets_editor(opts.extraTargets, changed);
}

// The grid of the panel, two columns with room between them.
void advanced_settings_frame(AppState& app, bool enabled, bool& changed) {
  // The labels row() draws in this panel, measured before the table begins because the first
  // column's width is fixed at setup.
  const float label_width = label_column_width(
      {tr("切 deck 後等待", "Wait after deck switch"), tr("觸發提早量", "Trigger lookahead"),
       tr("演出紀錄", "Show logs"), tr("判定 LTC 中斷", "LTC lost after"), tr("中斷時", "On loss"),
       tr("恢復時", "On return"), tr("Arena REST 埠", "Arena REST port"),
       tr("Arena OSC 輸出埠", "Arena OSC output port"), tr("「清除全部」位址", "“Clear all” address")});
  // Pushed before BeginTable and popped after the if, so push and pop stay paired even when the
  // table is not drawn.
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(9.0f, 3.0f));
  // Fixed-fit sizing with the outer width kMaxWidth; the stretch column takes the remainder.
  if (ImGui::BeginTable("##advanced-settings", 2, ImGuiTableFlags_SizingFixedFit, ImVec2(kMaxWidth, 0.0f))) {
    ImGui::TableSetupColumn("##label", ImGuiTableColumnFlags_WidthFixed, label_width);
    ImGui::TableSetupColumn("##control", ImGuiTableColumnFlags_WidthStretch);
    advanced_settings_panel(app, enabled, changed);
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
}

// Under the show lock the whole panel is dimmed and takes no input.
void advanced_settings_scope(AppState& app, bool enabled, bool& changed) {
  // BeginDisabled dims the panel and blocks its input; `enabled` is also passed down so each
  // widget draws as disabled.
  ImGui::BeginDisabled(!enabled);
  advanced_settings_frame(app, enabled, changed);
  ImGui::EndDisabled();
}

}  // namespace

void advanced_settings_window(bool show_lock, AppState& app, bool& changed) {
  // Drawn before the disabled scope, so the warning itself is not dimmed.
  if (show_lock) ui::text(tr("演出鎖定中，不能修改", "Show lock on; can't change"), palette::warn, kTextSmall);
  advanced_settings_scope(app, !show_lock, changed);
}

}  // namespace orvane
