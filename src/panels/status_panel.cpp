/*
 * Draws each timecode input's state from views computed elsewhere: status_line_view supplies the
 * badge, a rate or mismatch text and optional warnings; reception_diagnosis supplies a note;
 * meter_fraction and meter_tone supply the meter's bar. The badge line's texts go through
 * line_text, which cuts each text to the room left before `right` and puts the whole text into its
 * hover. reception_status stacks the first input's row, meter and diagnosis, then the second
 * input's when settings.ltc2 is set. The status log is drawn by hand from the deque's end, one
 * fixed pitch per entry, showing only lines inside the clip rectangle.
 */
#include "panels/status_panel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/input_view.h"
#include "panels/audio_input_panel.h"
#include "panels/panel_parts.h"
#include "theme/fonts.h"
#include "theme/theme.h"
#include "theme/ui.h"

namespace orvane {
namespace {

constexpr float kBadgeTextSize = kTextSmall;
const ImVec2 kBadgeMargin{10.0f, 2.0f};
constexpr Rgba kBadgeIdleFill = rgb(0x23262D);
constexpr Rgba kReceivingRed = rgb(0xFF0000);
constexpr Rgba kMeterTrack = rgb(0x20232A);
constexpr float kLogLineGap = 2.0f;

// NotStarted, and any value the switch does not list, fall through to the dim text colour.
Rgba badge_text_colour(InputBadge badge) {
  switch (badge) {
    case InputBadge::Waiting: return palette::warn;
    case InputBadge::Live: return kReceivingRed;
    case InputBadge::Lost: return palette::danger;
    case InputBadge::NotStarted: break;
  }
  return palette::text_dim;
}

// The fill is the text colour at a low alpha, so the pill is tinted in its own colour; an idle
// badge gets a plain dark fill.
Rgba badge_fill(InputBadge badge) {
  switch (badge) {
    case InputBadge::Waiting: return palette::warn.with_alpha(30);
    case InputBadge::Live: return kReceivingRed.with_alpha(40);
    case InputBadge::Lost: return palette::danger.with_alpha(38);
    case InputBadge::NotStarted: break;
  }
  return kBadgeIdleFill;
}

void badge(InputBadge kind, const std::string& text) {
  const FontId font{FontFamily::Proportional, kBadgeTextSize};
  const ImVec2 extent = text_size(font, text);
  // The margins apply on every side: a 60×14 text gives an 80×18 badge.
  const ImVec2 size(extent.x + 2.0f * kBadgeMargin.x, extent.y + 2.0f * kBadgeMargin.y);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(size);
  ImDrawList* list = ImGui::GetWindowDrawList();
  // A corner radius of 99 on a short box: a pill.
  list->AddRectFilled(at, ImVec2(at.x + size.x, at.y + size.y), badge_fill(kind).styled(),
                      std::min(99.0f, size.y * 0.5f));
  const Rgba colour = badge_text_colour(kind);
  draw_text(list, font, ImVec2(at.x + kBadgeMargin.x, at.y + kBadgeMargin.y), colour.styled(), text);
  if (ui::recording()) ui::record_last_item("badge", text, true, text, colour.u32());
}

// One text of the status line, cut short to end left of `right`; its hover
// text is `hover`, with the whole text first when it was cut. Nothing when
// there is no room left at all.
void line_text(std::string_view text, Rgba colour, float right, std::string_view hover = {}) {
  const float room = right - ImGui::GetCursorScreenPos().x;
  // Less room than the "…" alone means nothing would fit, so no item is added at all.
  if (room < text_size(FontId{FontFamily::Proportional, kTextSmall}, "…").x) return;
  const bool cut = panel::slot_text_fitted(text, colour, kTextSmall, status_line_height(), room);
  std::string shown_hover(hover);
  // When cut, the whole text comes first and the given hover on the next line; an uncut text keeps
  // only the given hover.
  if (cut) shown_hover = shown_hover.empty() ? std::string(text) : std::string(text) + "\n" + shown_hover;
  if (!shown_hover.empty()) ui::hover_text(shown_hover);
}

}  // namespace

float status_line_height() {
  // The badge's own height: the height of "Ag" in the badge font plus the top and bottom margins,
  // so the slot texts beside it are centred on it.
  return text_size(FontId{FontFamily::Proportional, kBadgeTextSize}, "Ag").y + 2.0f * kBadgeMargin.y;
}

void status_line(AppState& app, const WorkerStatus& status, std::size_t input, bool listening, float right) {
  const StatusLineView view = status_line_view(app, status, input, listening);
  // Keeps the IDs of the two inputs' badges and texts apart.
  ImGui::PushID(static_cast<int>(input));
  badge(view.badge, view.badge_text);

  ImGui::SameLine();
  // A frame-rate mismatch takes the rate text's place; the impossible-frames warning and the
  // lookahead then follow on the same row, each cut to what is left before `right`.
  if (view.mismatch) {
    line_text(*view.mismatch, palette::warn, right,
              tr("上方的影格率設定跟 LTC 訊號不同，cue 會在錯的時間觸發。改成「自動偵測」或訊號的影格率。",
                 "The frame-rate setting doesn't match the LTC signal, so cues fire at the wrong time. "
                 "Switch to Auto detect or the signal's rate."));
  } else {
    line_text(view.rate_text, palette::text_dim, right);
  }

  if (view.impossible_frames) {
    ImGui::SameLine();
    line_text(*view.impossible_frames, palette::warn, right,
              tr("這些 cue 的格號在這個影格率不存在，會晚到下一秒的第 0 格才觸發。",
                 "These frame numbers don't exist at this rate; the cue fires at frame 0 of the next second "
                 "instead."));
  }

  if (view.lookahead) {
    ImGui::SameLine();
    line_text(*view.lookahead, palette::text_dim, right);
  }
  ImGui::PopID();
}

void input_status_row(std::size_t input, float reference_width, AppState& app, const WorkerStatus& status,
                      bool listening) {
  const float height = status_line_height();
  ImGui::PushID(static_cast<int>(input));
  // Only the second input is indented, by a share of reference_width: 0.058 of 500 rounds to 29
  // points.
  if (input == 1) {
    ImGui::Dummy(ImVec2(std::round(0.058f * reference_width), height));
    ImGui::SameLine();
  }
  // The zero-based index plus one is the label's number: input 0 gives "LTC 1".
  panel::slot_text("LTC " + std::to_string(input + 1), palette::accent, 13.0f, height);
  ImGui::SameLine();
  // With the default `right` of 1e30 the texts here are not cut.
  status_line(app, status, input, listening);
  ImGui::PopID();
}

namespace {

void diagnosis_line(AppState& app, const WorkerStatus& status, std::size_t input, bool listening) {
  const std::optional<ReceptionDiagnosis> line = reception_diagnosis(app, status, input, listening);
  // Without a diagnosis for this input, nothing is drawn and no space is taken.
  if (!line) return;
  ui::text(line->text, line->lost ? palette::danger : palette::text_dim, kTextSmall);
}

}  // namespace

void reception_status(AppState& app, bool listening, const WorkerStatus& status) {
  ImGui::PushID("reception");
  ImGui::BeginGroup();
  // Computed once and passed to both inputs' rows.
  const InputRowWidths widths = input_row_widths(app, listening);
  audio_input_row(app, listening, widths);
  panel::vspace(4.0f);
  level_meter(app.meter_level[0]);
  diagnosis_line(app, status, 0, listening);

  if (app.settings.ltc2) {
    panel::vspace(6.0f);
    input_settings(app, widths);
    panel::vspace(4.0f);
    level_meter(app.meter_level[1]);
    diagnosis_line(app, status, 1, listening);
  }
  ImGui::EndGroup();
  ImGui::PopID();
}

void level_meter(float level) {
  const float width = ImGui::GetContentRegionAvail().x;
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // At least one point wide, so a collapsed region still gives Dummy a size.
  const ImVec2 size(std::max(width, 1.0f), 6.0f);
  ImGui::Dummy(size);
  ImDrawList* list = ImGui::GetWindowDrawList();
  list->AddRectFilled(at, ImVec2(at.x + size.x, at.y + size.y), kMeterTrack.styled(), 3.0f);
  const float x = meter_fraction(level);
  Rgba fill{};
  switch (meter_tone(level)) {
    case MeterTone::Danger: fill = palette::danger; break;
    case MeterTone::Warn: fill = palette::warn; break;
    case MeterTone::Live: fill = palette::live; break;
    case MeterTone::Empty: break;
  }
  // At a fraction of 0 no bar is drawn and 0 is recorded as its colour; the Empty tone leaves the
  // fill colour at its default.
  if (x > 0.0f) list->AddRectFilled(at, ImVec2(at.x + x * size.x, at.y + size.y), fill.styled(), 3.0f);
  if (ui::recording()) ui::record_last_item("meter", "meter", true, {}, x > 0.0f ? fill.u32() : 0);
}

// Pitch is the rounded-up line height plus the gap: a 13.4-point "Ag" gives ceil 14 + 2 = 16.
float status_log_pitch() {
  // Whole points, so that a scroll to the end leaves whole lines in view.
  return std::ceil(text_size(FontId{FontFamily::Proportional, kTextSmall}, "Ag").y) + kLogLineGap;
}

void status_log_list(const std::deque<LogEntry>& log) {
  // The lines stand one pitch apart; only whole lines are drawn: a line the
  // area's edge would cut keeps its place empty. A line longer than the
  // area is wide ends in "…" and shows whole as its hover text.
  const ImVec2 clip_min = ImGui::GetWindowDrawList()->GetClipRectMin();
  const ImVec2 clip_max = ImGui::GetWindowDrawList()->GetClipRectMax();
  const float pitch = status_log_pitch();
  const float height = pitch - kLogLineGap;
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  // The room stops at the clip rectangle's right edge as well, so a line is cut where it would
  // otherwise be hidden.
  const float room = std::min(origin.x + ImGui::GetContentRegionAvail().x, clip_max.x) - origin.x;
  float top = origin.y;
  std::string line;
  // Starting at rbegin puts the deque's last entry at the top; top moves down one pitch per entry
  // even for skipped lines, so each entry keeps its slot.
  for (auto it = log.rbegin(); it != log.rend(); ++it, top += pitch) {
    // Lines are skipped unless their whole height lies inside the clip, with half a point of
    // tolerance: at pitch 16 (height 14) and a clip bottom of 100, a line at top 90 ends at 104
    // and is skipped.
    if (top < clip_min.y - 0.5f || top + height > clip_max.y + 0.5f) continue;
    ImGui::SetCursorScreenPos(ImVec2(origin.x, top));
    line.assign(it->time);
    line += "  ";
    line += it->text;
    if (panel::slot_text_fitted(line, it->is_error ? palette::danger : palette::text_dim, kTextSmall, height, room)) {
      ui::hover_text(line);
    }
  }
  // One Dummy from the origin spans all entries, so the scroll area covers the whole log: 10
  // entries at pitch 16 give 160 - 2 = 158 points, the last gap left out.
  ImGui::SetCursorScreenPos(origin);
  ImGui::Dummy(ImVec2(1.0f, std::max(0.0f, top - origin.y - kLogLineGap)));
}

}  // namespace orvane
