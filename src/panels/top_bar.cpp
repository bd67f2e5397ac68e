/*
 * Lays out the top bar from its right edge leftwards: the show-lock and always-on-top buttons,
 * three panel toggles, the lock notice and the ready-update button are each put in place by the
 * `place` lambda, which moves x left by the control's width and centres the control vertically in
 * the bar. The width left between `left` and the leftmost control goes to top_bar_status, clipped
 * to that span. top_bar_status draws the first input's status line when the second input is off,
 * then the playing banner from playing_banner, fitted to the room that is left and drawn span by
 * span in two colours.
 */
#include "panels/top_bar.h"

#include <imgui.h>

#include <algorithm>

#include "app/main_view.h"
#include "app/updater_state.h"
#include "app/window_results.h"
#include "i18n/messages.h"
#include "panels/status_panel.h"
#include "theme/fonts.h"
#include "theme/ui.h"
#include "theme/widgets.h"

namespace orvane {
namespace {

constexpr float kIconSide = 30.0f;
constexpr float kSpacing = 4.0f;

}  // namespace

void top_bar(bool locked, AppState& app, const WorkerStatus& status, bool listening, float left, float right,
             float top, float height) {
  // The left edge of the controls placed so far; each control moves it left, and kSpacing is taken
  // off after each one.
  float x = right;
  // Places the next control, `width` wide, leftwards from the last one.
  auto place = [&](float width, float item_height) {
    x -= width;
    ImGui::SetCursorScreenPos(ImVec2(x, top + (height - item_height) * 0.5f));
  };

  place(kIconSide, kIconSide);
  if (icon_button("##show-lock", locked ? IconKind::LockClosed : IconKind::LockOpen, locked, palette::warn, true,
                  kIconSide)
          .clicked) {
    set_show_lock(app, !app.settings.locked);
  }
  ui::hover_text(locked ? tr("演出鎖定中。按一下解除", "Show lock is on. Click to release")
                        : tr("演出鎖定：鎖住 cue 表、專案與 Arena 設定",
                             "Show lock: locks the cue list, project and Arena settings"));
  x -= kSpacing;

  place(kIconSide, kIconSide);
  const bool on_top = app.settings.onTop;
  if (icon_button("##always-on-top", IconKind::Pin, on_top, palette::accent, true, kIconSide).clicked) {
    set_always_on_top(app, !app.settings.onTop);
  }
  ui::hover_text(on_top ? tr("置頂中。按一下取消", "Always on top. Click to turn off")
                        : tr("置頂：讓這個視窗浮在其他視窗上面", "Always on top: keep this window above other windows"));
  x -= kSpacing;

  // Each toggle carries both hover texts; which one shows depends on whether its part of the
  // window is shown now.
  struct Toggle {
    const char* id;
    IconKind icon;
    PanelToggle panel;
    bool shown;
    std::string_view hide_text;
    std::string_view show_text;
  };
  const Toggle toggles[] = {
      {"##toggle-log", IconKind::LogToggle, PanelToggle::Log, app.settings.showLog,
       tr("收起下方的紀錄", "Hide the log at the bottom"), tr("紀錄已收起。按一下顯示", "Log hidden. Click to show")},
      {"##toggle-cue-toolbar", IconKind::CueToolbarToggle, PanelToggle::CueToolbar, app.settings.showCueTools,
       tr("收起 Cue 表上方的工具列與欄位標題", "Hide the cue list toolbar and column headers"),
       tr("Cue 表工具列已收起。按一下顯示", "Cue toolbar hidden. Click to show")},
      {"##toggle-audio-input", IconKind::AudioInputToggle, PanelToggle::AudioInput, app.settings.showInput,
       tr("收起音訊輸入", "Hide audio input"), tr("音訊輸入已收起。按一下顯示", "Audio input hidden. Click to show")},
  };
  // Placed in array order from the right, so the log toggle ends up rightmost of the three.
  for (const Toggle& t : toggles) {
    place(kIconSide, kIconSide);
    // Lit while its part of the window is hidden.
    if (icon_button(t.id, t.icon, !t.shown, palette::accent, true, kIconSide).clicked) toggle_panel(app, t.panel);
    ui::hover_text(t.shown ? t.hide_text : t.show_text);
    x -= kSpacing;
  }
  // The spacing after the last toggle is given back, so the next gap is only the 6 or 10 points
  // taken off below.
  x += kSpacing;

  if (locked) {
    x -= 6.0f;
    const std::string_view label = tr("演出鎖定中", "Show lock on");
    const ImVec2 size = text_size(FontId{FontFamily::Proportional, 12.5f}, label);
    // Placed by its own text height, so the notice is centred on the bar's middle line.
    place(size.x, size.y);
    ui::text(label, palette::warn, 12.5f);
  }

  if (const std::optional<std::string> version = ready_update_version(app)) {
    x -= 6.0f;
    // The version comes with the update: its text is drawn whole, apart
    // from the button's id.
    const std::string text = tr_format_update_button(*version);
    // check-sources: allow recorded only; the toolkit is given the id alone
    const std::string label = text + "##update-ready";
    FontScope font(FontFamily::Proportional, 12.5f);
    // Measured inside the same 12.5-point font scope the text is drawn in, so the button fits the
    // text plus kButtonMargin on each side.
    const ImVec2 extent = ImGui::CalcTextSize(text.data(), text.data() + text.size());
    const ImVec2 size(extent.x + 2.0f * kButtonMargin.x, kInteractHeight);
    place(size.x, size.y);
    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_Border, palette::accent.vec4());
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
    ui::TextProbe probe;
    // The toolkit is given the id alone and draws no label; the text is drawn over the button in
    // the accent colour, centred in it.
    const bool clicked = ImGui::Button("##update-ready", size);
    const ImVec2 min = ImGui::GetItemRectMin();
    add_text(ImGui::GetWindowDrawList(), ImGui::GetFont(), ImGui::GetFontSize(),
             ImVec2(min.x + (size.x - extent.x) * 0.5f, min.y + (size.y - extent.y) * 0.5f), palette::accent.styled(),
             text);
    probe.done("button", label, {text});
    ImGui::PopStyleVar();
    ImGui::PopStyleColor(2);
    if (ui::recording()) {
      ui::RecordedItem item;
      item.kind = "button";
      item.label = text;
      item.id_text = label;
      // The bare id hashes to the same ID the Button call used.
      item.id = ImGui::GetID("##update-ready");
      item.min = min;
      item.max = ImGui::GetItemRectMax();
      ui::add_recorded_item(std::move(item));
    }
    if (clicked) app.update_window_open = true;
    ui::hover_text(tr("新版已經下載好。按一下看內容並安裝", "A new version is downloaded. Click to see what's new and install"));
  }
  x -= 10.0f;

  // When the controls take the whole bar, no status is drawn; otherwise it gets the span up to 10
  // points left of the leftmost control.
  const float width = x - left;
  if (width <= 0.0f) return;
  ImGui::PushClipRect(ImVec2(left, top), ImVec2(x, top + height), true);
  ImGui::SetCursorScreenPos(ImVec2(left, top + (height - kInteractHeight) * 0.5f));
  top_bar_status(app, status, listening, width, top, height);
  ImGui::PopClipRect();
}

void top_bar_status(AppState& app, const WorkerStatus& status, bool listening, float width, float top, float height) {
  // 8 points between the status line's parts for this call only; popped at the end.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8.0f, ImGui::GetStyle().ItemSpacing.y));
  const bool one_input = !app.settings.ltc2;
  float x = ImGui::GetCursorScreenPos().x;
  const float right = x + width;
  if (one_input) {
    // On the row's middle line, as the menus and the title are.
    ImGui::SetCursorScreenPos(ImVec2(x, top + (height - status_line_height()) * 0.5f));
    ImGui::BeginGroup();
    status_line(app, status, 0, listening, right);
    ImGui::EndGroup();
    const float end = ImGui::GetItemRectMax().x;
    // The banner starts past the status line's right edge plus the item spacing and 6 more points;
    // x moves only if the group reached past it.
    if (end > x) x = end + ImGui::GetStyle().ItemSpacing.x;
    x += 6.0f;
  }
  const std::vector<std::string> parts = playing_banner(app, status);
  if (!parts.empty() && x < right) {
    // "▶ a + b": the arrow and the cues in warn, each " + " in the main text
    // colour; cut short with "…" where the row ends, whole as its hover text.
    const FontId font{FontFamily::Mixed, 24.0f};
    const auto measure = [&font](std::string_view t) { return text_size(font, t).x; };
    // Given the room between x and right, and the same measuring lambda the spans are drawn with.
    const FittedBanner banner = fit_playing_banner(parts, right - x, measure);
    // Without room for "▶ …" the banner is left out (the rows still show
    // what plays).
    if (!banner.spans.empty()) {
      float used = 0.0f;
      for (const BannerSpan& span : banner.spans) used += measure(span.text);
      // The Dummy is as wide as the spans added up and as high as the whole banner text.
      const ImVec2 size(used, text_size(font, banner.whole).y);
      const ImVec2 at(x, top + (height - size.y) * 0.5f);
      ImGui::SetCursorScreenPos(at);
      ImGui::Dummy(size);
      ui::record_last_item("text", "##playing-banner", true, banner.whole, palette::warn.u32());
      if (banner.cut) ui::hover_text(banner.whole);
      ImDrawList* list = ImGui::GetWindowDrawList();
      for (const BannerSpan& span : banner.spans) {
        draw_text(list, font, ImVec2(x, at.y), (span.joint ? palette::text_main : palette::warn).styled(), span.text);
        // Each span is drawn at x and moves it on by its own measured width.
        x += measure(span.text);
      }
      if (banner.cut) ui::note_last_text_full(banner.whole);
    }
  }
  ImGui::PopStyleVar();
}

}  // namespace orvane
