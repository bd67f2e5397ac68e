#pragma once

// The GUI host: one GLFW window with an OpenGL 3 context and Dear ImGui.
// The window's input reaches the toolkit as one stream, in the order it
// came, each frame taking what the toolkit can tell apart in one frame
// (input_stream.h).
// Frames are built only when something happens: input, a repaint request
// from another thread, or a timed redraw the last frame asked for. A few more
// frames follow each input event so that ImGui's delayed windows settle;
// repaint requests from other threads give one frame each, at most one per
// 33 ms, so a busy worker never drives the window faster than the redraw of
// a running show. The system's requests to end (SIGTERM and SIGINT, the end
// of the session) end the loop without a question; Ctrl+C in, or the closing
// of, the Windows console the program was started from count as the window's
// close button.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/window_host.h"
#include "util/result.h"

namespace orvane {

// The application object the host drives.
class GuiApp {
 public:
  virtual ~GuiApp() = default;
  // Before the GUI toolkit begins a frame (fonts can change only here).
  virtual void before_frame() {}
  // Sees each frame's input before the frame begins, once the platform
  // backend has read it; may change the host's zoom for this frame.
  virtual void raw_input_hook(WindowHost&) {}
  // One frame: called between ImGui::NewFrame and ImGui::Render.
  virtual void update(WindowHost& host) = 0;
  // The colour the window is cleared to before drawing (RGBA, 0 to 1).
  virtual std::array<float, 4> clear_color() const = 0;
  // After a frame: what it drew is still settling (a menu, list, popup or
  // dialog appearing or going), so that a click waits for a frame that
  // shows it.
  virtual bool layout_settling() const { return false; }
  // The system asked the program to end (SIGTERM, the end of the session).
  // True when one more frame is needed first: a field being typed in is then
  // left, so that what was typed is stored before the settings are saved.
  virtual bool leave_fields_before_end() { return false; }
  // After that frame, if any: no more frames are built and the application
  // object is destroyed right after.
  virtual void terminate() {}
};

struct WindowIcon {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;  // empty: no icon
};

struct WindowOptions {
  std::string title;
  int width = 0;
  int height = 0;
  int min_width = 0;
  int min_height = 0;
  WindowIcon icon;
};

// Creates the application once the window and ImGui exist, before the first frame.
using AppCreator = std::function<std::unique_ptr<GuiApp>(WindowHost& host)>;

// Opens the window and runs frames until it closes or the system asks the
// program to end; the application object is destroyed before the window goes
// away. Fails when the window cannot be
// created, with the description of the failure.
Status<std::string> run_gui(const WindowOptions& options, const AppCreator& create_app);

// Decodes the embedded window icon; an empty icon when it does not decode.
WindowIcon decode_window_icon();

}  // namespace orvane
