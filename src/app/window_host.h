#pragma once

// What the application asks of its window. The GUI host implements it over
// the real window; headless tests use a recording one.

#include <chrono>
#include <functional>
#include <string>

namespace orvane {

// A handle any thread may call to have the GUI build a frame soon.
using Repaint = std::function<void()>;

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
};

// Starts `body` on a detached, unnamed thread. A thread that cannot be
// created stops the program with "failed to spawn thread".
void spawn_job(std::function<void()> body);

}  // namespace orvane
