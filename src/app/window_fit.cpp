/*
 * Fits the window to its fixed layout. `zoom_hook` sets the zoom so that the layout fills the
 * drawing area. `window_fit_step` shrinks and centres the window once, on the first frame that
 * knows its work area, through `plan_fit`. `min_size_step` keeps the minimum inner size at three
 * quarters of the layout. When the trace variable names a file, the fit and every frame append a
 * line describing the measured geometry to it.
 */
#include "app/window_fit.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/paths.h"

namespace orvane {
namespace {

using Pair = std::pair<float, float>;

std::string pair_text(Pair p) {
  char buffer[64];
  // Values are written with one decimal, such as "[1280.0 720.0]".
  std::snprintf(buffer, sizeof buffer, "[%.1f %.1f]", static_cast<double>(p.first), static_cast<double>(p.second));
  return buffer;
}

// A rectangle measured at `zoom`, in points, as "Some([[x0 y0] - [x1 y1]])".
std::string rect_text(const std::optional<ScreenRect>& rect, float zoom) {
  if (!rect) return "None";
  // A zoom of zero or less is treated as 1, which avoids dividing by zero.
  const float z = zoom > 0.0f ? zoom : 1.0f;
  return "Some([" + pair_text({rect->x / z, rect->y / z}) + " - " +
         pair_text({(rect->x + rect->width) / z, (rect->y + rect->height) / z}) + "])";
}

// The shortest decimal that reads back as `value`: 1, 0.85.
std::string shortest(float value) {
  char buffer[32];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  // `std::to_chars` gives the shortest text that round-trips; "0" is written only if the buffer
  // were too small.
  if (error != std::errc()) return "0";
  return std::string(buffer, end);
}

// The trace file, when one is named. The variable is read afresh every time.
std::optional<std::filesystem::path> trace_path() { return env_path("TESSMAR_FITLOG"); }

// Appends one line to the trace file; a file that cannot be written is ignored.
void append_trace(const std::filesystem::path& path, const std::string& line) {
  // The file is opened, appended to and closed on each call, so lines from separate frames stay in
  // order.
  std::ofstream file(path, std::ios::binary | std::ios::app);
  file.write(line.data(), static_cast<std::streamsize>(line.size()));
}

float layout_width_of(const AppState& app) { return layout_width(app.content_width); }
float layout_height_of(const AppState& app) {
  return layout_height(app.settings.showInput, app.settings.showCueTools, app.settings.showLog);
}

}  // namespace

// The layout is never narrower than `kLayoutWidth`, however narrow the content is.
float layout_width(float content_width) { return std::max(content_width, kLayoutWidth); }

float layout_height(bool show_input, bool show_cue_tools, bool show_log) {
  // Example: with the input shown and both the cue tools and the log hidden, the height is 640 -
  // 100 - 51 = 489.
  float h = show_input ? 640.0f : 540.0f;
  if (!show_cue_tools) h -= 100.0f;
  if (!show_log) h -= 51.0f;
  return h;
}

float fitting_zoom(float width, float height, float layout_w, float layout_h) {
  const float zx = width / layout_w;
  const float zy = height / layout_h;
  // The smaller ratio keeps the whole layout visible on both axes. An axis whose ratio is NaN, as
  // in 0/0, gives way to the other axis. Example: a window of 1200 by 540 and a layout of 1000 by
  // 600 give 0.9.
  float z = std::isnan(zx) ? zy : std::isnan(zy) ? zx : std::min(zx, zy);
  if (std::isnan(z)) return kMaxZoom;
  return std::clamp(z, kMinZoom, kMaxZoom);
}

void zoom_hook(AppState& app) {
  if (!app.window) return;
  const float z = app.window->zoom();
  app.zoom = z;
  const WindowGeometry geometry = app.window->geometry();
  // A minimised window has no drawing area to fit.
  if (!(geometry.inner_width > 0.0f) || !(geometry.inner_height > 0.0f)) return;
  const float fitted =
      fitting_zoom(geometry.inner_width, geometry.inner_height, layout_width_of(app), layout_height_of(app));
  // Changes below 0.001 are ignored, so the zoom is not set again on every frame by rounding
  // noise.
  if (std::fabs(fitted - z) < 0.001f) return;
  app.window->set_zoom(fitted);
}

std::optional<FitPlan> plan_fit(const WindowGeometry& geometry) {
  // Without a positive work area there is no plan, and `window_fit_step` tries again on the next
  // frame.
  if (!geometry.work_area || !(geometry.work_area->width > 0.0f) || !(geometry.work_area->height > 0.0f)) {
    return std::nullopt;
  }
  const ScreenRect& area = *geometry.work_area;
  FitPlan plan;
  plan.mon = {area.width, area.height};
  plan.cur = {geometry.inner_width, geometry.inner_height};
  // When the outer or inner rectangle is unknown, the frame is assumed to be 0 wide and 40 high.
  plan.chrome = geometry.inner && geometry.outer
                    ? Pair{geometry.outer->width - geometry.inner->width, geometry.outer->height - geometry.inner->height}
                    : Pair{0.0f, 40.0f};
  plan.avail = {plan.mon.first - 24.0f - plan.chrome.first, plan.mon.second - 72.0f - plan.chrome.second};
  // A window that already fits gets no size or position. Each axis is only shrunk to what is
  // available, never grown. Example: a 1920 by 1080 area with a 0 by 40 frame leaves 1896 by 968,
  // so 1600 by 1000 becomes 1600 by 968 at area.x + 160, area.y + 12.
  if (plan.cur.first > plan.avail.first || plan.cur.second > plan.avail.second) {
    const Pair s{std::min(plan.cur.first, plan.avail.first), std::min(plan.cur.second, plan.avail.second)};
    plan.size = s;
    // Centred in the work area, its top 24 units above the exact centre.
    plan.position = Pair{area.x + std::max(0.0f, (plan.mon.first - s.first - plan.chrome.first) * 0.5f),
                         area.y + std::max(0.0f, (plan.mon.second - 48.0f - s.second - plan.chrome.second) * 0.5f)};
  }
  return plan;
}

std::string fit_trace_line(const FitPlan& plan, const WindowGeometry& geometry, float measured_zoom, float zoom) {
  // Rectangles are converted to points with the measured zoom, and the zoom itself is written in
  // its shortest exact form.
  return "fit mon=" + pair_text(plan.mon) + " cur=" + pair_text(plan.cur) + " chrome=" + pair_text(plan.chrome) +
         " outer=" + rect_text(geometry.outer, measured_zoom) + " inner=" + rect_text(geometry.inner, measured_zoom) +
         " avail=" + pair_text(plan.avail) + " z=" + shortest(zoom) + "\n";
}

std::string frame_trace_line(const WindowGeometry& geometry, float measured_zoom, float zoom) {
  char z[32];
  std::snprintf(z, sizeof z, "%.4f", static_cast<double>(zoom));
  // The content size is the inner size in points. A zoom of zero or less divides by 1 instead.
  const float zc = zoom > 0.0f ? zoom : 1.0f;
  return std::string("frame z=") + z + " content=" + pair_text({geometry.inner_width / zc, geometry.inner_height / zc}) +
         " inner=" + rect_text(geometry.inner, measured_zoom) + " outer=" + rect_text(geometry.outer, measured_zoom) +
         "\n";
}

void window_fit_step(AppState& app) {
  if (app.window_fitted || !app.window) return;
  const WindowGeometry geometry = app.window->geometry();
  const std::optional<FitPlan> plan = plan_fit(geometry);
  if (!plan) return;
  // The window is marked fitted as soon as a plan exists, even when no resize is needed, so the
  // window is never moved again after that.
  app.window_fitted = true;
  if (const auto path = trace_path()) append_trace(*path, fit_trace_line(*plan, geometry, app.zoom, app.window->zoom()));
  if (!plan->size) return;
  // A plan carries a position exactly when it carries a size, so the position read below is
  // present here.
  app.window->set_inner_size(plan->size->first, plan->size->second);
  app.window->set_outer_position(plan->position->first, plan->position->second);
}

void min_size_step(AppState& app) {
  if (!app.window) return;
  if (const auto path = trace_path()) {
    append_trace(*path, frame_trace_line(app.window->geometry(), app.zoom, app.window->zoom()));
  }
  // Example: a layout of 1000 by 640 asks for a minimum of 750 by 480.
  const Pair wanted{layout_width_of(app) * 0.75f, layout_height_of(app) * 0.75f};
  if (app.min_size_sent) {
    const float dx = wanted.first - app.min_size_sent->first;
    const float dy = wanted.second - app.min_size_sent->second;
    // The minimum is sent again only when the wanted size has moved more than half a unit from the
    // last one sent, so it is not sent on every frame. The first call always sends.
    if (std::sqrt(dx * dx + dy * dy) <= 0.5f) return;
  }
  app.window->set_min_inner_size(wanted.first, wanted.second);
  app.min_size_sent = wanted;
}

}  // namespace orvane
