#pragma once

// What the application asks of its window. The GUI host implements it over
// the real window; headless tests use a recording one.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace orvane {

// A handle any thread may call to have the GUI build a frame soon.
using Repaint = std::function<void()>;

// A rectangle on the desktop in screen units: the window system's
// coordinates divided by the display's own scale (the system's text scale
// where the window system counts in pixels), so that one screen unit is one
// GUI point at zoom 1 on every display.
struct ScreenRect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  bool operator==(const ScreenRect&) const = default;
};

// Where the window is, in screen units.
struct WindowGeometry {
  // The size of the drawing area (the window without its frame).
  float inner_width = 0.0f;
  float inner_height = 0.0f;
  // The drawing area and the whole window with its frame, when the window
  // system tells them.
  std::optional<ScreenRect> inner;
  std::optional<ScreenRect> outer;
  // The work area (the monitor without panels and docks) of the monitor the
  // window is on; none while no monitor is known.
  std::optional<ScreenRect> work_area;
};

class WindowHost {
 public:
  virtual ~WindowHost() = default;

  // A copyable repaint handle for other threads.
  virtual Repaint repaint_handle() = 0;
  // Build another frame at once (GUI thread).
  virtual void request_repaint() = 0;
  // Build a frame after `delay` unless one comes earlier (GUI thread).
  virtual void request_repaint_after(std::chrono::milliseconds delay) = 0;
  // True when the window was asked to close and has not been kept open.
  virtual bool close_requested() = 0;
  // Keeps the window open after a close request.
  virtual void cancel_close() = 0;
  // Closes the window at the end of this frame.
  virtual void close() = 0;
  virtual void set_title(const std::string& title) = 0;
  virtual void set_always_on_top(bool on) = 0;

  virtual WindowGeometry geometry() = 0;
  // Window commands, in screen units. The outer position places the
  // top-left corner of the window's frame.
  virtual void set_inner_size(float width, float height) = 0;
  virtual void set_outer_position(float x, float y) = 0;
  virtual void set_min_inner_size(float width, float height) = 0;

  // The GUI's zoom factor: one GUI point is `zoom` screen units. A change
  // made before the GUI begins a frame (in the raw-input hook) applies to
  // that frame.
  virtual float zoom() = 0;
  virtual void set_zoom(float zoom) = 0;
};

// Starts `body` on a detached, unnamed thread. A thread that cannot be
// created stops the program with "failed to spawn thread".
void spawn_job(std::function<void()> body);

}  // namespace orvane
