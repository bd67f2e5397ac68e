/*
 * Draws the body of the Software Update window from one snapshot of update inputs. It shows the
 * running version, then one view per updater status (checking, up to date, downloading, ready or
 * failed), then the "Check now" and website row and the automatic-update checkbox. The install
 * button, check button and link do not act when clicked; they set flags in an UpdateWindowRequests
 * value, which apply_update_window_requests carries out once all drawing is done. The checkbox is
 * the exception: it writes the setting and marks settings changed at once.
 */
#include "panels/update_window.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "i18n/messages.h"
#include "theme/fonts.h"
#include "theme/theme.h"
#include "theme/ui.h"
#include "theme/widgets.h"

namespace orvane {
namespace {

// The body's minimum width, used by reserve_width, the notes box and the download progress bar.
constexpr float kBodyWidth = 440.0f;
constexpr Rgba kUpToDateGreen = rgb(0x4ADE80);

// Moves the cursor only; no item is submitted, so no item spacing is added on top of `points`.
void add_space(float points) { ImGui::SetCursorPosY(ImGui::GetCursorPosY() + points); }

// The body is at least this wide, whatever it shows.
void reserve_width(float width) {
  const float y = ImGui::GetCursorPosY();
  ImGui::Dummy(ImVec2(width, 0.0f));
  // The zero-height Dummy widens the window's content size, so an auto-resizing window grows to
  // `width`. Restoring Y cancels the line advance the Dummy made, so nothing below moves down.
  ImGui::SetCursorPosY(y);
}

// The release notes in a framed box that spans the available width.
void notes_box(std::string_view notes) {
  constexpr float kMarginX = 14.0f;
  constexpr float kMarginY = 10.0f;
  ImDrawList* list = ImGui::GetWindowDrawList();
  // The box is never narrower than kBodyWidth, even when less room is available.
  const float width = std::max(ImGui::GetContentRegionAvail().x, kBodyWidth);
  const ImVec2 min = ImGui::GetCursorScreenPos();
  // The text goes into channel 1 first because the box's height is known only after the wrapped
  // lines are laid out. The background drawn into channel 0 afterwards is still painted beneath it
  // once merged.
  list->ChannelsSplit(2);
  list->ChannelsSetCurrent(1);
  ImGui::SetCursorScreenPos(ImVec2(min.x + kMarginX, min.y + kMarginY));
  {
    FontScope font(FontFamily::Proportional, 13.0f);
    ImGui::PushStyleColor(ImGuiCol_Text, palette::text_main.vec4());
    // The wrap width leaves kMarginX on each side; for a 440-wide box, lines wrap at 412.
    const std::vector<std::string_view> lines = ui::wrapped_lines(notes, width - 2.0f * kMarginX);
    ui::TextProbe probe;
    ui::line_stack(lines);
    probe.done_lines("notes", "##release-notes", lines);
    ImGui::PopStyleColor();
  }
  if (ui::recording()) ui::record_last_item("notes", "##release-notes", true, notes, palette::text_main.u32());
  // The bottom edge is the last laid-out line plus the bottom margin.
  const ImVec2 max(min.x + width, ImGui::GetItemRectMax().y + kMarginY);
  list->ChannelsSetCurrent(0);
  list->AddRectFilled(min, max, palette::panel_bg.styled(), 10.0f);
  list->AddRect(min, max, palette::line_stroke.styled(), 10.0f, 0, 1.0f);
  list->ChannelsMerge();
  ImGui::SetCursorScreenPos(min);
  // The cursor goes back to the box's top, and one Dummy covering the whole box lets the layout
  // continue below it and sizes the window to it.
  ImGui::Dummy(ImVec2(width, max.y - min.y));
}

// The accent-filled button of the window: strong text on the accent, at
// least 96 × 34.
bool primary_button(const char* id_text, bool enabled) {
  FontScope font(FontFamily::Proportional, kTextBody);
  const std::string_view shown = ui::visible_label(id_text);
  const ImVec2 text = ImGui::CalcTextSize(shown.data(), shown.data() + shown.size());
  // The width is the label plus kButtonMargin.x on each side, but never below 96; the height is
  // always 34.
  const ImVec2 size(std::max(96.0f, text.x + 2.0f * kButtonMargin.x), 34.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 8.0f);
  ImGui::PushStyleColor(ImGuiCol_Button, palette::accent.vec4());
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, blend(palette::accent, palette::strong_text, 0.15f).vec4());
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, palette::accent.vec4());
  ImGui::PushStyleColor(ImGuiCol_Text, palette::on_accent_text.vec4());
  ImGui::BeginDisabled(!enabled);
  ui::TextProbe probe;
  // A click counts only when enabled, whatever ImGui::Button reports.
  const bool clicked = ImGui::Button(id_text, size) && enabled;
  probe.done("button", id_text, {shown});
  ImGui::EndDisabled();
  // Pops the four colours pushed above; the pushes and pops must stay paired.
  ImGui::PopStyleColor(4);
  ImGui::PopStyleVar();
  if (ui::recording()) ui::record_last_item("button", id_text, enabled);
  return clicked;
}

// A text in the accent colour that acts as a link: underlined while hovered,
// with the address as its hover text.
bool link(const char* id_text, std::string_view address) {
  FontScope font(FontFamily::Proportional, kTextButton);
  const std::string_view shown = ui::visible_label(id_text);
  const ImVec2 text = ImGui::CalcTextSize(shown.data(), shown.data() + shown.size());
  const ImVec2 min = ImGui::GetCursorScreenPos();
  // The invisible button gives the hit area (text width × kInteractHeight); the label is drawn by
  // hand below.
  const bool clicked = ImGui::InvisibleButton(id_text, ImVec2(text.x, kInteractHeight));
  const bool hovered = ImGui::IsItemHovered();
  if (ui::recording()) ui::record_last_item("link", id_text, true, shown, palette::accent.u32());
  if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  ImDrawList* list = ImGui::GetWindowDrawList();
  // Centres the text vertically within the interaction height.
  const ImVec2 at(min.x, min.y + (kInteractHeight - text.y) * 0.5f);
  ui::TextProbe probe(list);
  add_text(list, ImGui::GetFont(), ImGui::GetFontSize(), at, palette::accent.styled(), shown);
  probe.done_at("link", id_text, shown, ImGui::GetFont(), at, ImVec2(at.x + text.x, at.y + text.y));
  if (hovered) {
    list->AddLine(ImVec2(at.x, at.y + text.y), ImVec2(at.x + text.x, at.y + text.y), palette::accent.styled(), 1.0f);
  }
  ui::hover_text(address);
  return clicked;
}

void spinner(float size) {
  const ImVec2 min = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(size, size));
  const ImVec2 centre(min.x + size * 0.5f, min.y + size * 0.5f);
  const float radius = size * 0.5f - 1.5f;
  // The start angle advances 6 radians per second and the arc spans 4.2 radians, leaving a gap
  // that shows the turn. It moves only while frames keep coming, which is why update_window asks
  // for a repaint every 33 ms during a check.
  const float start = static_cast<float>(ImGui::GetTime() * 6.0);
  ImDrawList* list = ImGui::GetWindowDrawList();
  // The radius is inset by 1.5 so the 2-pixel stroke stays inside the `size` square.
  list->PathArcTo(centre, radius, start, start + 4.2f, 24);
  list->PathStroke(palette::text_main.styled(), 0, 2.0f);
}

void ready_view(const UpdateReady& ready, const UpdateWindowInputs& in, bool& install) {
  ui::text(tr_format_version_ready(ready.version), palette::strong_text, 17.0f);
  // Notes appear only when a manifest is present and it has notes for the current language's code;
  // the box's extra 6 points of space come only with it.
  if (in.manifest) {
    if (std::optional<std::string> notes =
            release_notes_for(*in.manifest, language_codes[static_cast<std::size_t>(current_language())])) {
      notes_box(*notes);
      add_space(6.0f);
    }
  }
  add_space(6.0f);
  // A block reason is shown as a warning and also disables the install button.
  if (in.block_reason) ui::text_wrapped(*in.block_reason, palette::warn, 13.0f);
  // The "##install" suffix keeps the button's id the same in either language.
  const std::string label = std::string(tr("更新並重新開啟", "Update and Reopen")) + "##install";
  if (primary_button(label.c_str(), !in.block_reason)) install = true;
  ui::text_wrapped(tr("會先結束 Orvane，換成新版後自動重新開啟。設定與 cue 表都會保留。",
                      "Orvane quits, switches to the new version and reopens. Your settings and cues are kept."),
                   palette::text_dim, kTextSmall);
}

}  // namespace

void update_checking_row() {
  FontScope font(FontFamily::Proportional, kTextBody);
  spinner(ImGui::GetFontSize());
  ImGui::SameLine();
  ui::text(tr("正在檢查更新…", "Checking for updates…"));
}

void update_actions_row(bool busy, const UpdateStatus& status, bool& check_request, bool& website_request) {
  // Checking is offered only when the updater is not busy and no downloaded update is waiting.
  const bool can_check = !busy && !std::holds_alternative<UpdateReady>(status);
  const std::string check = std::string(tr("立即檢查", "Check now")) + "##check-now";
  if (ui::button(check.c_str(), can_check).clicked) check_request = true;
  ImGui::SameLine();
  const std::string website = std::string(tr("到官網下載…", "Download from the website…")) + "##website";
  if (link(website.c_str(), kDownloadPageAddress)) website_request = true;
}

void update_window(AppState& app) {
  // Everything below reads this snapshot; requests are only collected and are applied at the end.
  const UpdateWindowInputs in = update_window_inputs(app);
  UpdateWindowRequests requests;

  reserve_width(kBodyWidth);
  ui::text(tr_format_current_version(kRunningVersion), palette::text_dim, 12.5f);
  add_space(6.0f);

  if (std::holds_alternative<UpdateChecking>(in.status)) {
    update_checking_row();
    // The spinner turns while the check runs.
    if (app.window) app.window->request_repaint_after(std::chrono::milliseconds(33));
  } else if (std::holds_alternative<UpdateUpToDate>(in.status)) {
    ui::text(tr("已經是最新版。", "You're up to date."), kUpToDateGreen, kTextBody);
  } else if (const auto* downloading = std::get_if<UpdateDownloading>(&in.status)) {
    ui::text(tr_format_downloading_version(downloading->version));
    const float fraction = download_fraction(downloading->done, downloading->total);
    ImGui::PushStyleColor(ImGuiCol_PlotHistogram, palette::selection_fill.vec4());
    ImGui::ProgressBar(fraction, ImVec2(kBodyWidth, 0.0f), "");
    ImGui::PopStyleColor();
    // The recorded value is the fraction as text, e.g. "0.500000" halfway.
    if (ui::recording()) ui::record_last_item("progress", "##download-progress", true, std::to_string(fraction));
  } else if (const auto* ready = std::get_if<UpdateReady>(&in.status)) {
    ready_view(*ready, in, requests.install);
  } else if (const auto* failed = std::get_if<UpdateFailed>(&in.status)) {
    ui::text_wrapped(tr("檢查更新失敗。請稍後再試，或到官網下載。",
                        "Couldn't check for updates. Try again later, or download from the website."),
                     palette::danger, 13.0f);
    // The failure's detail appears only as hover text over the general message.
    ui::hover_text(failed->text);
  }

  // A separate update message is shown under any status.
  if (app.update_message) ui::text_wrapped(*app.update_message, palette::danger, 13.0f);

  add_space(8.0f);
  update_actions_row(in.busy, in.status, requests.check, requests.website);

  add_space(6.0f);
  // The checkbox edits a local copy; the setting is written back, and marked changed, only when
  // the box reports a change.
  bool automatic = app.settings.autoUpdate;
  const std::string box = std::string(tr("自動檢查並下載更新", "Automatically check for and download updates")) +
                          "##auto-update";
  if (ui::checkbox(box.c_str(), automatic).changed) {
    app.settings.autoUpdate = automatic;
    mark_settings_changed(app);
  }
  ui::text_wrapped(tr("下載好會在視窗上方提示，按「更新並重新開啟」才會安裝；監聽中不會更新。",
                      "When an update is downloaded you'll see a notice at the top. It installs only when you click "
                      "“Update and Reopen”, never while listening."),
                   palette::text_dim, kTextSmall);

  // Runs after all controls are drawn, so the state they read does not change part way through the
  // frame.
  apply_update_window_requests(app, requests);
}

}  // namespace orvane
