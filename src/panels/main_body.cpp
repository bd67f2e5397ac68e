/*
 * Draws the main window's body from top to bottom: the menu row with its title, save state and top
 * bar, then the timecode readouts with the auto-trigger switch, then either the reception card or
 * a level meter, then the cue area, and last the optional status log. Menu entries do nothing
 * themselves; they push a MenuCommand that is carried out elsewhere. Blocks are placed by moving
 * the cursor in screen space and drawing directly. Each block then puts the cursor back at its top
 * left and reserves its whole size with a Dummy, so the layout below starts after it.
 */
#include "panels/main_body.h"

#include <imgui.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "app/main_view.h"
#include "app/menu_commands.h"
#include "app/shared_lists.h"
#include "panels/connection_panel.h"
#include "panels/cue_table.h"
#include "panels/status_panel.h"
#include "panels/top_bar.h"
#include "panels/window_frames.h"
#include "platform/paths.h"
#include "platform/utf8_path.h"
#include "theme/fonts.h"
#include "theme/ui.h"
#include "theme/widgets.h"

namespace orvane {
namespace {

// Buttons, the title and the save state are centred vertically in this height. For example, a
// button is moved down by (36 − kInteractHeight) / 2.
constexpr float kMenuRowHeight = 36.0f;
// The gap between two lines of the status log.
constexpr float kLogLineGap = 2.0f;

// The label of one of the menu row's own texts (translations, fixed words),
// never a name: those go to the widgets that draw them whole.
std::string with_id(std::string_view text, std::string_view id) {
  return std::string(text) + "##" + std::string(id);  // check-sources: allow the menu row's own texts
}

void push(MenuCommandKind kind) { push_menu_command(MenuCommand::of(kind)); }

// A button of the menu row that opens its menu below it; `right` becomes the
// button's right edge.
bool begin_row_menu(std::string_view title, const char* id, float row_top, float& right, float min_width = 0.0f) {
  const std::string label = with_id(title, id);  // check-sources: allow a menu's own title
  const std::string popup = std::string("##popup-") + id;  // check-sources: allow a menu's own id
  ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, row_top + (kMenuRowHeight - kInteractHeight) * 0.5f));
  const bool open = ImGui::IsPopupOpen(popup.c_str());
  // The button keeps the hover fill while its menu is open, so it shows which menu the popup
  // belongs to.
  ImGui::PushStyleColor(ImGuiCol_Button, open ? palette::hover_fill.vec4() : ImVec4(0, 0, 0, 0));
  const bool clicked = ui::button(label.c_str()).clicked;
  ImGui::PopStyleColor();
  if (clicked) ImGui::OpenPopup(popup.c_str());
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  // Set whether or not the popup is shown, so the next menu button is placed after this one every
  // frame.
  right = max.x;
  ImGui::SetNextWindowPos(ImVec2(min.x, max.y + 2.0f), ImGuiCond_Always);
  if (min_width > 0.0f) ImGui::SetNextWindowSizeConstraints(ImVec2(min_width, 0.0f), ImVec2(FLT_MAX, FLT_MAX));
  // The padding is pushed only around BeginPopup, because a window takes its padding when it
  // begins.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, kPopupPadding);
  const bool shown = ImGui::BeginPopup(popup.c_str());
  ImGui::PopStyleVar();
  return shown;
}

bool menu_entry(std::string_view text, const char* id, std::string_view shortcut = {}, bool enabled = true) {
  return ui::menu_item(with_id(text, id).c_str(), shortcut, enabled);  // check-sources: allow a menu's own texts
}

// The big timecode readouts, the divider between two, and the auto-trigger
// switch at the right end.
void transport(AppState& app, const WorkerStatus& status, bool listening) {
  // Two readouts side by side when the second timecode input is on, otherwise one.
  const int n = app.settings.ltc2 ? 2 : 1;
  const ImVec2 top_left = ImGui::GetCursorScreenPos();
  const float width = ImGui::GetContentRegionAvail().x;
  // The width of a full timecode at 72 points is the reference that readout_size scales from to
  // fit `n` readouts into `width`.
  const float w72 = text_size(timecode_font(72.0f), "00:00:00:00").x;
  const float size = readout_size(width, n, w72);
  const std::vector<TimecodeText> texts = timecode_texts(status, static_cast<std::size_t>(n), listening, size);

  TransportInput in;
  in.left = top_left.x;
  in.top = top_left.y;
  in.right = top_left.x + width;
  in.count = n;
  in.size = size;
  // All readouts use the same font and size, so the first one's height stands for all of them.
  // Zero when nothing is shown.
  in.text_height = texts.empty() ? 0.0f : texts[0].size.y;
  for (const TimecodeText& t : texts) in.text_widths.push_back(t.size.x);
  in.auto_label_width = text_size(FontId{FontFamily::Proportional, 14.0f}, auto_trigger_label()).x;
  in.auto_state_width =
      text_size(FontId{FontFamily::Proportional, 12.0f}, auto_trigger_state_text(app.settings.opts.armed)).x;
  const TransportLayout layout = transport_layout(in);

  ImDrawList* list = ImGui::GetWindowDrawList();
  // Bounded by both lists, so a layout with fewer areas than texts draws only what it has room
  // for.
  for (std::size_t i = 0; i < texts.size() && i < layout.readouts.size(); ++i) {
    const ReadoutArea& area = layout.readouts[i];
    float y = top_left.y;
    // With two inputs, each readout has its own 28-point status row above it, pushed under the
    // index so the two rows' ids do not clash.
    if (n == 2) {
      ImGui::SetCursorScreenPos(ImVec2(area.x, y));
      ImGui::PushID(static_cast<int>(i));
      input_status_row(i, size, app, status, listening);
      ImGui::PopID();
      y += 28.0f;
    }
    // Only the first readout is moved left, by the layout's text shift.
    const float x = area.x - (i == 0 ? layout.text_shift : 0.0f);
    ImGui::SetCursorScreenPos(ImVec2(x, y));
    // The Dummy gives the readout an item rectangle to record; draw_text then puts the glyphs into
    // that same rectangle.
    ImGui::Dummy(texts[i].size);
    const std::string id = "##readout-" + std::to_string(i + 1);
    ui::record_last_item("text", id, true, texts[i].text, texts[i].colour.u32());
    draw_text(list, texts[i].font, ImVec2(x, y), texts[i].colour.styled(), texts[i].text);
  }
  if (layout.divider) {
    list->AddLine(ImVec2(layout.divider_x, layout.divider_top), ImVec2(layout.divider_x, layout.divider_bottom),
                  palette::live.with_alpha(115).styled(), 1.0f);
  }
  ImGui::SetCursorScreenPos(ImVec2(layout.switch_left, layout.switch_top));
  auto_trigger_switch(app);
  // The cursor goes back to the block's top left so that the Dummy reserves the full transport
  // height below the menu row.
  ImGui::SetCursorScreenPos(top_left);
  ImGui::Dummy(ImVec2(width, layout.height));
}

}  // namespace

std::vector<TimecodeText> timecode_texts(const WorkerStatus& status, std::size_t count, bool shown, float size) {
  std::vector<TimecodeText> texts;
  for (const TimecodeDisplay& d : timecode_displays(status, count, shown)) {
    TimecodeText t;
    t.text = d.text;
    // Lost draws in the danger colour, Live in the live colour, and every other tone in the idle
    // colour.
    t.colour = d.tone == TimecodeTone::Lost ? palette::danger : d.tone == TimecodeTone::Live ? palette::live : palette::idle;
    t.font = timecode_font(size);
    t.size = text_size(t.font, t.text);
    texts.push_back(std::move(t));
  }
  return texts;
}

void file_menu(bool locked, const std::vector<std::filesystem::path>& recent) {
  // The lock disables New project, Open and Open recent. Save, Save as and Auto backups stay
  // enabled. Open recent is also disabled while the list is empty.
  if (menu_entry(tr("新專案", "New project"), "new-project", "Ctrl+N", !locked)) push(MenuCommandKind::NewProject);
  if (menu_entry(tr("開啟…", "Open…"), "open", "Ctrl+O", !locked)) push(MenuCommandKind::Open);
  const std::string recent_label = with_id(tr("打開最近的專案", "Open recent"), "open-recent");
  if (ui::begin_menu(recent_label.c_str(), !locked && !recent.empty())) {
    recent_menu(recent);
    ImGui::EndMenu();
  }
  ImGui::Separator();
  if (menu_entry(tr("儲存", "Save"), "save", "Ctrl+S")) push(MenuCommandKind::Save);
  if (menu_entry(tr("另存新檔…", "Save as…"), "save-as", "Ctrl+Shift+S")) push(MenuCommandKind::SaveAs);
  ImGui::Separator();
  if (menu_entry(tr("自動備份…", "Auto backups…"), "auto-backups")) push(MenuCommandKind::AutoBackups);
}

// Ids come from list positions, so two files shown with the same name stay apart. The command
// carries the position `i` in its third field, and the hover shows the full path.
void recent_menu(const std::vector<std::filesystem::path>& recent) {
  for (std::size_t i = 0; i < recent.size(); ++i) {
    // A file's name is drawn whole, whatever it holds.
    const std::string id = "##recent-" + std::to_string(i);
    if (ui::menu_item_text(recent_display_name(recent[i], recent), id.c_str())) {
      push_menu_command(MenuCommand{static_cast<std::uint8_t>(MenuCommandKind::OpenRecent), 0, i});
    }
    ui::hover_text(utf8_of(recent[i]));
  }
  ImGui::Separator();
  if (menu_entry(tr("清除選單", "Clear Menu"), "clear-recent")) push(MenuCommandKind::ClearRecent);
}

void settings_menu() {
  if (menu_entry(tr("進階設定…", "Advanced settings…"), "advanced")) push(MenuCommandKind::AdvancedSettings);
  ImGui::Separator();
  // Fixes the order in which language indices are listed: index 0 first, then 2 to 5, and index 1
  // last.
  const std::size_t order[] = {0, 2, 3, 4, 5, 1};
  const std::size_t current = static_cast<std::size_t>(current_language());
  for (std::size_t index : order) {
    const std::string id = "##lang-" + std::string(language_codes[index]);  // check-sources: allow a language's code
    // The tick goes on the entry whose index equals the current language's enum value. Choosing an
    // entry sends that index in the command's second field.
    if (ui::selectable_text(language_names[index], id.c_str(), index == current)) {
      push_menu_command(MenuCommand{static_cast<std::uint8_t>(MenuCommandKind::SetLanguage),
                                    static_cast<std::uint8_t>(index), 0});
    }
  }
}

void help_menu() {
  if (menu_entry(tr("使用說明", "User guide"), "user-guide")) push(MenuCommandKind::UserGuide);
  if (menu_entry(tr("檢查更新…", "Check for Updates…"), "check-updates")) push(MenuCommandKind::CheckForUpdates);
}

void menu_bar(AppState& app, bool locked, const WorkerStatus& status, bool listening) {
  const ImVec2 row = ImGui::GetCursorScreenPos();
  const float width = ImGui::GetContentRegionAvail().x;
  // Puts 2 points between the three menu buttons. Each popup pushes the usual spacing again,
  // because this push would otherwise also apply inside the menus.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(2.0f, ImGui::GetStyle().ItemSpacing.y));
  float menus_right = row.x;
  if (begin_row_menu(tr("檔案", "File"), "file-menu", row.y, menus_right, 220.0f)) {
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, kItemSpacing);
    file_menu(locked, app.settings.recent);
    ImGui::PopStyleVar();
    ImGui::EndPopup();
  }
  // Each button starts 2 points after the right edge that the previous begin_row_menu wrote into
  // `menus_right`.
  ImGui::SetCursorScreenPos(ImVec2(menus_right + 2.0f, row.y));
  if (begin_row_menu(tr("設定", "Settings"), "settings-menu", row.y, menus_right)) {
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, kItemSpacing);
    settings_menu();
    ImGui::PopStyleVar();
    ImGui::EndPopup();
  }
  ImGui::SetCursorScreenPos(ImVec2(menus_right + 2.0f, row.y));
  if (begin_row_menu(tr("說明", "Help"), "help-menu", row.y, menus_right)) {
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, kItemSpacing);
    help_menu();
    ImGui::PopStyleVar();
    ImGui::EndPopup();
  }
  ImGui::PopStyleVar();
  float x = menus_right + 10.0f;

  // The project's title, and whether the show is saved.
  const std::string title = project_title(app);
  const FontId title_font{FontFamily::Proportional, 20.0f};
  const ImVec2 title_size = text_size(title_font, title);
  ImGui::SetCursorScreenPos(ImVec2(x, row.y + (kMenuRowHeight - title_size.y) * 0.5f));
  ui::text(title, palette::strong_text, 20.0f);
  // The full path shows on hover only when the show has a project file.
  if (app.settings.project) ui::hover_text(utf8_of(*app.settings.project));
  x += title_size.x + kItemSpacing.x;
  // Text typed but not yet committed is passed in, so it counts toward the save state.
  const SaveState state = save_state(app, ui::typed_text_pending());
  if (state != SaveState::None) {
    const std::string_view text =
        state == SaveState::Saved ? tr("已儲存", "Saved") : tr("● 未儲存", "● Unsaved");
    const Rgba colour = state == SaveState::Saved ? rgb(0x4ADE80) : rgb(0xFBBF24);
    const ImVec2 size = text_size(FontId{FontFamily::Proportional, 15.0f}, text);
    ImGui::SetCursorScreenPos(ImVec2(x, row.y + (kMenuRowHeight - size.y) * 0.5f));
    ui::text(text, colour, 15.0f);
    x += size.x + kItemSpacing.x;
  }
  x += 14.0f;
  // The top bar gets the rest of the row, from 14 points after the last text to the row's right
  // edge.
  top_bar(locked, app, status, listening, x, row.x + width, row.y, kMenuRowHeight);
  ImGui::SetCursorScreenPos(row);
  ImGui::Dummy(ImVec2(width, kMenuRowHeight));
}

void cue_area(AppState& app, const WorkerStatus& status, float height) {
  // A copy of the cue list as it was before the area is drawn, handed on to the cue list panel.
  const std::vector<Cue> before = app.settings.cues;
  const bool locked = app.settings.locked;
  ImGui::PushStyleColor(ImGuiCol_ChildBg, palette::window_bg.vec4());
  ImGui::PushStyleColor(ImGuiCol_Border, palette::warn.vec4());
  ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 12.0f);
  // The border is drawn only while locked, in the warning colour, 1.5 points wide.
  ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, locked ? 1.5f : 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(14.0f, 12.0f));
  const ImGuiWindowFlags flags =
      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_AlwaysUseWindowPadding;
  if (ImGui::BeginChild("##cue-area", ImVec2(ImGui::GetContentRegionAvail().x, height), locked, flags)) {
    // The styles are popped right after BeginChild in both branches: they are needed while the
    // child begins, and each push must be popped whatever BeginChild returns.
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor(2);
    cue_list_panel(ImGui::GetContentRegionAvail().y, app, locked, status, before);
  } else {
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor(2);
  }
  // EndChild is called whether or not the child was visible, as BeginChild requires.
  ImGui::EndChild();
  ui::record_last_item("frame", "##cue-area", true, locked ? "locked" : "");
}

void main_body(AppState& app, const WorkerStatus& status, bool listening) {
  menu_bar(app, app.settings.locked, status, listening);
  vspace(4.0f);
  transport(app, status, listening);
  vspace(6.0f);
  if (app.settings.showInput) {
    BoxStyle card;
    card.fill = palette::window_bg;
    card.rounding = 12.0f;
    card.margin_x = 16.0f;
    card.margin_top = 14.0f;
    card.margin_bottom = 14.0f;
    boxed(card, [&] { reception_status(app, listening, status); });
  } else {
    level_meter(app.meter_level[0]);
  }
  vspace(6.0f);
  const float spacing = ImGui::GetStyle().ItemSpacing.y;
  // The cue area takes the height left after the blocks above, less the log's share when the log
  // is shown.
  cue_area(app, status, cue_area_height(ImGui::GetContentRegionAvail().y, app.settings.showLog, spacing));
  if (app.settings.showLog) {
    vspace(4.0f);
    ImGui::PushStyleColor(ImGuiCol_ChildBg, ImVec4(0, 0, 0, 0));
    // At most 51 points high, and as many whole lines as fit in that.
    const float pitch = status_log_pitch();
    // With a line pitch of 17 points, for example, floor((51 + 2) / 17) = 3 lines, so the height
    // is 3 × 17 − 2 = 49. The last line carries no trailing gap. At least one line is always
    // shown, even when the pitch is over 53.
    const float lines = std::max(1.0f, std::floor((51.0f + kLogLineGap) / pitch));
    const float height = lines * pitch - kLogLineGap;
    ImGui::BeginChild("##status-log", ImVec2(ImGui::GetContentRegionAvail().x, height), false);
    // Checked before the new lines are drawn, so the log keeps following the newest line only
    // while it was already scrolled to the end. If the log was scrolled up, it keeps its place.
    const bool at_bottom = ImGui::GetScrollY() >= ImGui::GetScrollMaxY();
    status_log_list(status.log);
    if (at_bottom) ImGui::SetScrollHereY(1.0f);
    ImGui::EndChild();
    ImGui::PopStyleColor();
    ui::record_last_item("frame", "##status-log");
  }
}

}  // namespace orvane
