#pragma once

// The frame every floating window shares (fill, outline, corner radius,
// margin, a drawn shadow), the modal container of the dialogs (backdrop over
// the whole window, the same frame with a wider margin, closed by Escape or a
// click on the backdrop), a framed box for panels, and the step of the frame
// that draws the open windows.

#include <imgui.h>

#include <functional>
#include <string_view>

#include "app/app_state.h"
#include "theme/theme.h"
#include "worker/commands.h"

namespace orvane {

struct FloatingWindow {
  const char* id;             // fixed identity ("###advanced")
  std::string_view title;     // in the current language
  ImVec2 first_pos;           // where it opens
  ImVec2 first_size{0, 0};    // 0 × 0: fits its content
  bool resizable = false;
  float fixed_width = 0;      // > 0: this wide, height fits the content
};

// Begins the window with its frame, title and close button. Returns true
// when its contents should be drawn; end_floating_window must follow either
// way. A click on the close button clears `open`.
bool begin_floating_window(const FloatingWindow& window, bool& open);
void end_floating_window();

// The soft shadow of a window frame from `min` to `max` (offset downwards).
void paint_window_shadow(ImDrawList* list, ImVec2 min, ImVec2 max);

// Begins the modal container `id` (one fixed id per dialog kind) with a
// content width of `width`. Returns true when the dialog's body should be
// drawn; end_modal must follow only then.
bool begin_modal(const char* id, float width);
// True when the container was asked to close in this frame: Escape, or a
// click on the backdrop.
bool modal_close_requested();
// Ends the container; with `close` the dialog is closed.
void end_modal(bool close);
// Closes any dialog container left open once no dialog is pending.
void close_stale_modals();

// A box around `content` across the available width: fill, corner radius,
// margins (left and right, top, bottom) and an optional outline.
struct BoxStyle {
  Rgba fill = palette::window_bg;
  float rounding = 12;
  float margin_x = 16;
  float margin_top = 14;
  float margin_bottom = 14;
  float stroke_width = 0;
  Rgba stroke = palette::line_stroke;
};
void boxed(const BoxStyle& style, const std::function<void()>& content);

// Moves the layout down by `points` (and only by that).
void vspace(float points);

// The open floating windows, in their order: Advanced settings, Software
// Update, User guide, Cues from Arena save; and what runs after each.
void open_windows(AppState& app, const WorkerStatus& status);

}  // namespace orvane
