/*
 * Draws the connection columns of the LTC 1 row: frame rate, Arena host, OSC port and, when extra
 * targets are in use, a summary button that opens the advanced window. It also draws the
 * auto-trigger switch and the editor for extra targets. connection_row_width adds up the same
 * column widths so input_row_widths can plan around them. The frame rate, port and switch go
 * through setters (set_frame_rate, set_arena_port, set_auto_trigger). The host string and the
 * extra targets are edited in place, with a callback or the `changed` flag reporting it.
 */
#include "panels/connection_panel.h"

#include <algorithm>
#include <array>
#include <string>

#include "app/connection_settings.h"
#include "i18n/messages.h"
#include "i18n/tr.h"
#include "panels/panel_parts.h"
#include "theme/widgets.h"

namespace orvane {
namespace {

constexpr float kHostFieldWidth = 140.0f;
constexpr float kPortFieldWidth = 72.0f;
const ImVec2 kSummarySize{70.0f, 30.0f};
const ImVec2 kSwitchBlock{240.0f, 40.0f};
const ImVec2 kSwitchSize{46.0f, 22.0f};
constexpr float kTargetFieldHeight = 26.0f;
constexpr float kTargetTextWidth = 150.0f;

// The modes offered, in list order; widest_fps_label measures this same array so the picker can
// fit any of them.
constexpr std::array<FpsMode, 4> kFpsModes = {FpsMode::Auto, FpsMode::Fps24, FpsMode::Fps25, FpsMode::Fps30};

void frame_rate_column(AppState& app, bool enabled, float width) {
  panel::begin_column(tr("影格率", "Frame rate"));
  const FpsMode before = app.settings.fps;
  FpsMode chosen = before;
  if (panel::fitted_picker("##fps", fps_mode_label(before), width, enabled)) {
    for (FpsMode mode : kFpsModes) {
      // check-sources: allow a frame rate's own code
      const std::string id = std::string("##fps-") + fps_mode_text(mode);
      // Ids use the mode's code rather than its translated label, so they stay the same in every
      // language.
      if (ui::selectable_text(fps_mode_label(mode), id.c_str(), mode == before)) chosen = mode;
    }
    ImGui::EndCombo();
  }
  // Applied after EndCombo, and only for a different mode.
  if (chosen != before) set_frame_rate(app, chosen);
  panel::end_column();
}

void arena_host_column(AppState& app, bool enabled) {
  panel::begin_column("Arena IP");
  // The field edits `settings.host` directly: arena_host_edited runs on each edit, and
  // arena_host_left when the field is left.
  const ui::FieldResponse field = ui::input_text("##arena-ip", app.settings.host, kHostFieldWidth, enabled);
  if (field.changed) arena_host_edited(app);
  if (field.leave.left) arena_host_left(app);
  panel::end_column();
}

void osc_port_column(AppState& app, bool enabled) {
  panel::begin_column(tr("OSC 埠", "OSC port"));
  std::int64_t port = app.settings.port;
  // The field takes the bounds 1 to 65535; the value is narrowed to 16 bits only when it changed.
  if (ui::typed_number("##osc-port", port, 1, 65535, kPortFieldWidth, enabled).changed) {
    set_arena_port(app, static_cast<std::uint16_t>(port));
  }
  panel::end_column();
}

void targets_summary_column(AppState& app, bool enabled) {
  const std::vector<std::string> lines = targets_in_use(app.settings.opts.extraTargets);
  // No column at all without extra targets in use, matching connection_row_width, which adds the
  // summary width only then.
  if (lines.empty()) return;
  panel::begin_column("");
  const std::string label = tr_format_more_targets(static_cast<std::int64_t>(lines.size())) + "##more-targets";
  ImGui::PushStyleColor(ImGuiCol_Text, palette::accent.vec4());
  bool clicked = false;
  {
    FontScope font(FontFamily::Proportional, 13.0f);
    ImGui::BeginDisabled(!enabled);
    ui::TextProbe probe;
    // A click is acted on only when enabled.
    clicked = ImGui::Button(label.c_str(), kSummarySize) && enabled;
    probe.done("button", label, {ui::visible_label(label)});
    ImGui::EndDisabled();
  }
  ImGui::PopStyleColor();
  if (ui::recording()) ui::record_last_item("button", label, enabled, {}, palette::accent.u32());
  ui::hover_text(tr_format_also_sending_to(lines));
  if (clicked) app.advanced_window_open = true;
  panel::end_column();
}

}  // namespace

// Measured in the current font; the caller sets the body font before asking.
float widest_fps_label() {
  float widest = 0.0f;
  for (FpsMode mode : kFpsModes) {
    const std::string_view label = fps_mode_label(mode);
    widest = std::max(widest, ImGui::CalcTextSize(label.data(), label.data() + label.size()).x);
  }
  return widest;
}

float connection_row_width(const AppState& app, float fps_width) {
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  // Kept in step with the columns connection_row draws: frame rate, host, port, and the summary
  // when present.
  float width = fps_width + spacing + kHostFieldWidth + spacing + kPortFieldWidth;
  if (!targets_in_use(app.settings.opts.extraTargets).empty()) width += spacing + kSummarySize.x;
  return width;
}

void connection_row(AppState& app, bool enabled, float fps_width) {
  ImGui::PushID("connection");
  // Dimmed as a whole while the show lock is on.
  ImGui::BeginDisabled(!enabled);
  frame_rate_column(app, enabled, fps_width);
  arena_host_column(app, enabled);
  osc_port_column(app, enabled);
  targets_summary_column(app, enabled);
  ImGui::EndDisabled();
  ImGui::PopID();
}

void auto_trigger_switch(AppState& app) {
  ImGui::PushID("auto-trigger");
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // Right to left: the switch at the right edge, then the two lines.
  const ImVec2 knob_at(at.x + kSwitchBlock.x - kSwitchSize.x, at.y + (kSwitchBlock.y - kSwitchSize.y) * 0.5f);
  ImGui::SetCursorScreenPos(knob_at);
  bool armed = app.settings.opts.armed;
  if (toggle_switch("##armed", armed).changed) set_auto_trigger(app, armed);

  const std::string_view title = tr("自動觸發", "Auto trigger");
  const std::string_view state =
      app.settings.opts.armed ? tr("依時間碼切換", "Following timecode")
                              : tr("已暫停（只監看，不送出）", "Paused (monitoring only, nothing sent)");
  const FontId title_font{FontFamily::Proportional, kTextBody};
  const FontId state_font{FontFamily::Proportional, kTextSmall};
  const ImVec2 title_size = text_size(title_font, title);
  const ImVec2 state_size = text_size(state_font, state);
  // Both lines end 12 points left of the switch and are right-aligned to that point.
  const float right = knob_at.x - 12.0f;
  // The two lines, with 1 point between them, are centred together in the 40-point block.
  const float top = at.y + (kSwitchBlock.y - (title_size.y + 1.0f + state_size.y)) * 0.5f;
  ImDrawList* list = ImGui::GetWindowDrawList();

  const ImVec2 title_at(right - title_size.x, top);
  ImGui::SetCursorScreenPos(title_at);
  // Gives the drawn text an item of its size for the recording.
  ImGui::Dummy(title_size);
  draw_text(list, title_font, title_at, palette::strong_text.styled(), title);
  if (ui::recording()) ui::record_last_item("text", title, true, title, palette::strong_text.u32());

  const ImVec2 state_at(right - state_size.x, top + title_size.y + 1.0f);
  ImGui::SetCursorScreenPos(state_at);
  ImGui::Dummy(state_size);
  draw_text(list, state_font, state_at, palette::text_dim.styled(), state);
  if (ui::recording()) ui::record_last_item("text", state, true, state, palette::text_dim.u32());

  // The block keeps its place in the caller's layout.
  ImGui::SetCursorScreenPos(at);
  ImGui::Dummy(kSwitchBlock);
  ImGui::PopID();
}

void extra_targets_editor(std::vector<Target>& targets, bool& changed) {
  ImGui::PushID("extra-targets");
  // The row to delete is noted and erased after the loop, so indices stay valid while rows are
  // drawn.
  std::optional<std::size_t> remove;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    Target& t = targets[i];
    // Ids by index, so targets with the same host or name still get distinct widgets.
    ImGui::PushID(static_cast<int>(i));
    {
      panel::FieldHeight height(kTargetFieldHeight);
      if (ui::checkbox("##enabled", t.enabled).changed) changed = true;
      ui::hover_text(tr("勾選 = 一起送", "Ticked = send to it"));
      ImGui::SameLine();
      if (panel::hinted_field("##host", t.host, "192.168.1.20", ImVec2(kTargetTextWidth, kTargetFieldHeight)).changed) {
        changed = true;
      }
      ImGui::SameLine();
      std::int64_t port = t.port;
      if (ui::typed_number("##port", port, 1, 65535, kPortFieldWidth).changed) {
        t.port = static_cast<std::uint16_t>(port);
        changed = true;
      }
      ui::hover_text(tr("OSC 埠", "OSC port"));
      ImGui::SameLine();
      const std::string name_hint(tr("名稱（選填）", "Name (optional)"));
      if (panel::hinted_field("##name", t.name, name_hint.c_str(), ImVec2(kTargetTextWidth, kTargetFieldHeight))
              .changed) {
        changed = true;
      }
    }
    // The warning shows beside the row while target_needs_ip holds for it.
    if (target_needs_ip(t)) {
      ImGui::SameLine();
      panel::slot_text(tr("要填 IP", "Needs an IP"), palette::danger, kTextSmall, kTargetFieldHeight);
    }
    ImGui::SameLine();
    {
      FontScope font(FontFamily::Proportional, 18.0f);
      ImGui::PushStyleColor(ImGuiCol_Text, palette::text_dim.vec4());
      ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0, 0, 0, 0));
      ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0, 0, 0, 0));
      ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0, 0, 0, 0));
      // Vertical padding centres the 18-point glyph in the 26-point row: (26 − 18) / 2 = 4.
      ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(4.0f, (kTargetFieldHeight - ImGui::GetFontSize()) * 0.5f));
      ui::TextProbe probe;
      if (ImGui::Button("×##remove")) remove = i;
      probe.done("button", "×##remove", {"×"});
      ImGui::PopStyleVar();
      ImGui::PopStyleColor(4);
    }
    if (ui::recording()) ui::record_last_item("button", "×##remove", true);
    ui::hover_text(tr("移除這一台", "Remove"));
    ImGui::PopID();
  }
  // One removal per frame, after the rows are drawn.
  if (remove) {
    targets.erase(targets.begin() + static_cast<std::ptrdiff_t>(*remove));
    changed = true;
  }
  if (ui::button(std::string(tr("+ 新增一台", "+ Add Arena")).append("##add-target").c_str()).clicked) {
    // The new target appears as a row from the next frame on.
    targets.push_back(new_extra_target());
    changed = true;
  }
  ImGui::PopID();
}

}  // namespace orvane
