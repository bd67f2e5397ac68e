/*
 * Turns measured text widths and application state into what the main window draws: the readout
 * size, the transport's areas, divider and switch, the title, the save state and the playing
 * banner. The banner takes two calls: first the names in cue-list order, then a fit through the
 * caller's measuring function. No function keeps state between calls.
 */
#include "app/main_view.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "project/project_file.h"
#include "util/text_layout.h"

namespace orvane {

// Scales 72 pt by the width left after 276 fixed points, shared among n readouts. For example,
// width 600, one readout and w72 400 give 324 × 72 / 400 ≈ 58.3. Any count but 2 counts as one.
float readout_size(float available_width, int count, float w72) {
  const int n = count == 2 ? 2 : 1;
  if (w72 <= 0.0f) return 72.0f;
  const float room = available_width - 276.0f - 64.0f * static_cast<float>(n - 1) + (n == 2 ? 60.0f : 0.0f);
  return std::clamp(room * 72.0f / (static_cast<float>(n) * w72), 36.0f, 72.0f);
}

TransportLayout transport_layout(const TransportInput& in) {
  TransportLayout out;
  const int n = in.count == 2 ? 2 : 1;
  const float h = in.text_height;
  out.height = h + (n == 2 ? 28.0f : 0.0f);
  const float bottom = in.top + out.height;
  // Readout 2's text ends to the left of the wider auto-trigger text, with 12 + 46 + 30 points
  // between them.
  const float n_edge = in.right - (std::max(in.auto_label_width, in.auto_state_width) + 12.0f + 46.0f) - 30.0f;
  for (int i = 0; i < n; ++i) {
    // A readout without a measured width counts as 0 wide, and its area still gets 360 points
    // unless the right edge comes sooner.
    const float w = i < static_cast<int>(in.text_widths.size()) ? in.text_widths[static_cast<std::size_t>(i)] : 0.0f;
    ReadoutArea area;
    area.x = i == 0 ? in.left : n_edge - w;
    area.width = std::min(in.right - area.x, std::max(w, 360.0f));
    out.readouts.push_back(area);
  }
  out.text_shift = std::round(in.size * 0.058f);
  if (n == 2) {
    const float w0 = in.text_widths.empty() ? 0.0f : in.text_widths[0];
    out.divider = true;
    out.divider_x = std::round(((out.readouts[0].x + w0) + out.readouts[1].x) / 2.0f);
    out.divider_bottom = bottom - 0.18f * h;
    out.divider_top = out.divider_bottom - 0.73f * in.size;
  }
  // Snapped to 1/32 point: h 100 gives 14, so the switch block's top sits 54 points above the
  // transport's bottom.
  const float space = std::round((0.18f * h - 4.0f) * 32.0f) / 32.0f;
  out.switch_left = in.right - 240.0f;
  out.switch_top = bottom - space - 40.0f;
  return out;
}

std::string_view auto_trigger_label() { return tr("自動觸發", "Auto trigger"); }

std::string_view auto_trigger_state_text(bool armed) {
  return armed ? tr("依時間碼切換", "Following timecode")
               : tr("已暫停（只監看，不送出）", "Paused (monitoring only, nothing sent)");
}

std::string project_title(const AppState& app) { return project_display_name(app.settings.project); }

SaveState save_state(const AppState& app, bool typed_text_pending) {
  const bool saved = show_unchanged(app);
  if (app.settings.project) return saved && !typed_text_pending ? SaveState::Saved : SaveState::Unsaved;
  if (app.settings.cues.empty() || saved) return SaveState::None;
  return SaveState::Unsaved;
}

std::vector<std::string> playing_banner(const AppState& app, const WorkerStatus& status) {
  std::vector<std::string> parts;
  if (status.playing_ids.empty()) return parts;
  // The cue list alone sets the order; reported ids with no matching cue add nothing.
  const std::unordered_set<std::string> playing(status.playing_ids.begin(), status.playing_ids.end());
  for (const Cue& cue : app.settings.cues) {
    if (!playing.contains(cue.id)) continue;
    parts.push_back(cue.label.empty() ? cue.time : cue.label);
  }
  return parts;
}

FittedBanner fit_playing_banner(const std::vector<std::string>& parts, float room,
                                const std::function<float(std::string_view)>& measure) {
  static constexpr std::string_view kArrow = "▶ ";
  static constexpr std::string_view kJoint = " + ";
  static constexpr std::string_view kEllipsis = "…";
  FittedBanner out;
  if (parts.empty()) return out;
  std::vector<BannerSpan> spans{{std::string(kArrow), false}};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) spans.push_back({std::string(kJoint), true});
    spans.push_back({parts[i], false});
  }
  for (const BannerSpan& s : spans) out.whole += s.text;
  if (measure(out.whole) <= room) {
    out.spans = std::move(spans);
    return out;
  }
  // Here whole is still filled but spans stay empty, so nothing is drawn.
  if (measure(std::string(kArrow) + std::string(kEllipsis)) > room) return out;
  // The whole line cut as one text; its spans keep their colours up to the
  // cut, and the "…" follows in the banner's colour.
  const std::string shortened = cut_to_width(out.whole, room, measure);
  // The bytes of the cut text before its final "…". Spans are taken until these bytes are used up,
  // and the last one is trimmed. For example, with parts abc and de and keep 6, "▶ " (4 bytes)
  // stays whole, "abc" becomes "ab", and then "…" follows.
  const std::size_t keep = shortened.size() - std::min(shortened.size(), kEllipsis.size());
  std::size_t at = 0;
  for (BannerSpan& s : spans) {
    if (at >= keep) break;
    const std::size_t take = std::min(s.text.size(), keep - at);
    at += s.text.size();
    s.text.resize(take);
    out.spans.push_back(std::move(s));
  }
  out.spans.push_back({std::string(kEllipsis), false});
  out.cut = true;
  return out;
}

float cue_area_height(float available_height, bool show_log, float item_spacing_y) {
  const float log = show_log ? 2.0f * item_spacing_y + 55.0f : 0.0f;
  return std::max(available_height - log, 160.0f);
}

}  // namespace orvane
