#pragma once

// Keeps the main window's layout usable on any screen. The layout is made
// for 1160 × 640 points; the GUI zooms out (never in) when the window is
// smaller, the window is shrunk and centred once at start when it does not
// fit its monitor, and it cannot be made smaller than three quarters of the
// layout's size. Sizes are in screen units, which are points at zoom 1.
//
// With the environment variable TESSMAR_FITLOG naming a file, the fit and
// every frame append a trace line to it.

#include <optional>
#include <string>
#include <utility>

#include "app/app_state.h"

namespace orvane {

inline constexpr float kLayoutWidth = 1160.0f;
inline constexpr float kMinZoom = 0.75f;
inline constexpr float kMaxZoom = 1.0f;

// The width the layout needs: the cue table's content width, at least 1160.
float layout_width(float content_width);
// The height the layout needs with the panels shown or collapsed: 640 with
// every panel, 389 with none.
float layout_height(bool show_input, bool show_cue_tools, bool show_log);

// The zoom that fits a window of `width` × `height` screen units to a layout
// of `layout_w` × `layout_h`: the smaller of the two ratios (a ratio that is
// not a number yields to the other), between 0.75 and 1.
float fitting_zoom(float width, float height, float layout_w, float layout_h);

// The raw-input hook, before the GUI begins a frame: records the zoom in
// force as `app.zoom` and sets the window's zoom to the fitting one, unless
// it would change by less than 0.001.
void zoom_hook(AppState& app);

// What the one-time fit does with the window.
struct FitPlan {
  // The values the fit works from, in screen units.
  std::pair<float, float> mon;     // the work area's size
  std::pair<float, float> cur;     // the drawing area's size
  std::pair<float, float> chrome;  // the frame around it
  std::pair<float, float> avail;   // the largest drawing area that fits
  // Set when the window does not fit: its new drawing-area size and the new
  // top-left corner of its frame.
  std::optional<std::pair<float, float>> size;
  std::optional<std::pair<float, float>> position;
};

// The fit for a window; none while its monitor's work area is not known or
// empty.
std::optional<FitPlan> plan_fit(const WindowGeometry& geometry);

// The trace lines (each ending in a line feed). Rectangles are written in
// points at the zoom they were measured in.
std::string fit_trace_line(const FitPlan& plan, const WindowGeometry& geometry, float measured_zoom, float zoom);
std::string frame_trace_line(const WindowGeometry& geometry, float measured_zoom, float zoom);

// The first frame steps: fits the window to its monitor once the monitor is
// known (once per run), then sends the minimum window size when it moved by
// more than half a unit or was cleared.
void window_fit_step(AppState& app);
void min_size_step(AppState& app);

}  // namespace orvane
