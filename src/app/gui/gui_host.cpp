#include "app/gui/gui_host.h"

#include <GLFW/glfw3.h>
#include <GL/gl.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "app/gui/input_stream.h"
#include "app/gui/native_window.h"
#include "platform/close_events.h"
#include "platform/file_dialog.h"
#include "platform/loaded_modules.h"
#include "theme/fonts.h"
#include "theme/zoom.h"
#include "util/embedded.h"

// Windows' OpenGL header stops at version 1.1; the renderer's own loader
// reaches the newer functions, and these two values are all this file needs
// of the newer headers.
#ifndef GL_R8
#define GL_R8 0x8229
#endif
#ifndef GL_TEXTURE_SWIZZLE_RGBA
#define GL_TEXTURE_SWIZZLE_RGBA 0x8E46
#endif

namespace orvane {
namespace {

using Clock = std::chrono::steady_clock;

// Frames built after each input event, so that windows ImGui shows one frame
// late (auto-sized windows, popups) settle without further input.
constexpr int kSettleFrames = 3;

// Repaint requests from other threads give at most one frame per this time:
// while a show runs, the frame loop's own 33 ms redraw is the clock.
constexpr std::chrono::milliseconds kRepaintInterval{33};

// The last error GLFW reported, for the start-up failure message.
std::string g_glfw_error;

void on_glfw_error(int, const char* description) { g_glfw_error = description ? description : "unknown GLFW error"; }

// Something happened in the window (input, resize, close button); set by the
// GLFW callbacks, which run on the GUI thread inside the event functions.
bool g_window_event = false;

// Wakes the GUI loop from other threads. After the window is gone the wake is
// skipped, so a late job thread never calls into a terminated GLFW.
struct Waker {
  std::mutex mutex;
  bool alive = false;
  std::atomic<bool> repaint{false};
  std::atomic<bool> close{false};  // asked to close as by the window's close button
  std::atomic<bool> terminate{false};

  void wake() {
    std::lock_guard<std::mutex> lock(mutex);
    if (alive) glfwPostEmptyEvent();
  }
};

Waker& waker() {
  static Waker* w = new Waker();  // never destroyed: detached threads may still hold it
  return *w;
}

// A request of the system to end (SIGTERM, the end of the session) ends the
// loop without any question, and the program still saves its settings, backs
// up the show and ends its log file. A request from the console the program
// was started from (Ctrl+C, closing it) is the operator's: it goes the way of
// the window's close button, through the show lock and the unsaved-changes
// question.
void watch_requests_to_end() {
  watch_close_requests([](CloseRequest request) {
    (request == CloseRequest::End ? waker().terminate : waker().close) = true;
    waker().wake();
  });
}

void mark_event() { g_window_event = true; }

// The window's input, in the order it came; each frame takes what the
// toolkit can tell apart in one frame (input_stream.h), and a frame follows
// at once while input waits.
InputStream g_input;

void take_input(const InputEvent& event) {
  g_input.push(event);
  mark_event();
}

void on_key(GLFWwindow*, int key, int, int action, int) {
  // The toolkit repeats a key held down by itself, from the frames' clock:
  // the system's repeats only ask for frames.
  if (action == GLFW_REPEAT) {
    mark_event();
    return;
  }
  take_input(InputEvent::key(key, action == GLFW_PRESS));
}
void on_char(GLFWwindow*, unsigned int c) { take_input(InputEvent::character(c)); }
void on_mouse_button(GLFWwindow*, int button, int action, int) {
  take_input(InputEvent::button(button, action == GLFW_PRESS));
}
void on_scroll(GLFWwindow*, double x, double y) { take_input(InputEvent::wheel(x, y)); }
void on_focus(GLFWwindow*, int focused) { take_input(InputEvent::focus(focused != 0)); }
void on_cursor_enter(GLFWwindow*, int entered) {
  if (entered) {
    mark_event();  // its place comes as a move
  } else {
    take_input(InputEvent::pointer_left());
  }
}
void on_cursor_pos(GLFWwindow*, double x, double y) { take_input(InputEvent::pointer(x, y)); }
void on_size(GLFWwindow*, int, int) { mark_event(); }
void on_refresh(GLFWwindow*) { mark_event(); }
void on_close(GLFWwindow*) { mark_event(); }
void on_content_scale(GLFWwindow*, float, float) { mark_event(); }

// The window system's units per GUI point before the zoom: the system's
// content scale (its text scale, 1.25 at 120 dpi) where the window system
// counts in pixels, as on X11 and Windows; 1 where it already counts in
// points and the framebuffer holds more pixels than the window has units, as
// on macOS.
float display_scale(GLFWwindow* window) {
  float content_x = 1.0f, content_y = 1.0f;
  glfwGetWindowContentScale(window, &content_x, &content_y);
  int width = 0, height = 0, fb_width = 0, fb_height = 0;
  glfwGetWindowSize(window, &width, &height);
  glfwGetFramebufferSize(window, &fb_width, &fb_height);
  const float pixels_per_unit =
      width > 0 && fb_width > 0 ? static_cast<float>(fb_width) / static_cast<float>(width) : 1.0f;
  const float scale = content_x / pixels_per_unit;
  return std::isfinite(scale) && scale > 0.0f ? std::clamp(scale, 0.5f, 4.0f) : 1.0f;
}

class GlfwHost final : public WindowHost {
 public:
  explicit GlfwHost(GLFWwindow* window) : window_(window) {}

  Repaint repaint_handle() override {
    return [] {
      waker().repaint = true;
      waker().wake();
    };
  }
  void request_repaint() override { repaint_now_ = true; }
  void request_repaint_after(std::chrono::milliseconds delay) override {
    const Clock::time_point at = Clock::now() + delay;
    if (!deadline_ || at < *deadline_) deadline_ = at;
  }
  bool close_requested() override { return glfwWindowShouldClose(window_) && !closing_; }
  void cancel_close() override { glfwSetWindowShouldClose(window_, GLFW_FALSE); }
  void close() override {
    closing_ = true;
    glfwSetWindowShouldClose(window_, GLFW_TRUE);
  }
  void set_title(const std::string& title) override { glfwSetWindowTitle(window_, title.c_str()); }
  void set_always_on_top(bool on) override { glfwSetWindowAttrib(window_, GLFW_FLOATING, on ? GLFW_TRUE : GLFW_FALSE); }

  WindowGeometry geometry() override {
    WindowGeometry g;
    int x = 0, y = 0, w = 0, h = 0;
    glfwGetWindowPos(window_, &x, &y);
    glfwGetWindowSize(window_, &w, &h);
    g.inner_width = units(w);
    g.inner_height = units(h);
    g.inner = ScreenRect{units(x), units(y), g.inner_width, g.inner_height};
    // The frame is known once the window is shown; asking the window manager
    // before may wait for an answer that never comes.
    if (glfwGetWindowAttrib(window_, GLFW_VISIBLE)) {
      int left = 0, top = 0, right = 0, bottom = 0;
      glfwGetWindowFrameSize(window_, &left, &top, &right, &bottom);
      g.outer = ScreenRect{units(x - left), units(y - top), units(w + left + right), units(h + top + bottom)};
    }
    if (GLFWmonitor* monitor = monitor_under(x + w / 2, y + h / 2)) {
      int ax = 0, ay = 0, aw = 0, ah = 0;
      glfwGetMonitorWorkarea(monitor, &ax, &ay, &aw, &ah);
      g.work_area = ScreenRect{units(ax), units(ay), units(aw), units(ah)};
    }
    return g;
  }
  void set_inner_size(float width, float height) override {
    glfwSetWindowSize(window_, system_units(width), system_units(height));
  }
  void set_outer_position(float x, float y) override {
    int left = 0, top = 0, right = 0, bottom = 0;
    if (glfwGetWindowAttrib(window_, GLFW_VISIBLE)) glfwGetWindowFrameSize(window_, &left, &top, &right, &bottom);
    glfwSetWindowPos(window_, system_units(x) + left, system_units(y) + top);
  }
  void set_min_inner_size(float width, float height) override {
    glfwSetWindowSizeLimits(window_, static_cast<int>(std::ceil(width * scale_)),
                            static_cast<int>(std::ceil(height * scale_)), GLFW_DONT_CARE, GLFW_DONT_CARE);
  }
  float zoom() override { return zoom_; }
  void set_zoom(float zoom) override { zoom_ = zoom; }

  // The display's own scale (see display_scale), read at the start of each
  // frame.
  float scale() const { return scale_; }
  void set_scale(float scale) { scale_ = scale; }

  // True once the system asked the program to end.
  bool terminating() const { return terminating_; }

  // Waits until a frame is due and says whether one is.
  bool wait_for_frame() {
    // A repaint asked for by another thread is due one interval after the
    // last frame.
    std::optional<Clock::time_point> due = deadline_;
    if (thread_repaint_) {
      const Clock::time_point at = last_frame_ + kRepaintInterval;
      if (!due || at < *due) due = at;
    }
    // Input, also input that waited for the next frame, makes a frame due
    // at once.
    if (settle_ > 0 || repaint_now_ || g_window_event) {
      glfwPollEvents();
    } else if (due) {
      const auto left = std::chrono::duration<double>(*due - Clock::now()).count();
      if (left > 0) {
        glfwWaitEventsTimeout(left);
      } else {
        glfwPollEvents();
      }
    } else {
      glfwWaitEvents();
    }
    if (waker().terminate.load()) {
      terminating_ = true;
      return false;
    }
    if (waker().close.exchange(false)) {
      glfwSetWindowShouldClose(window_, GLFW_TRUE);
      g_window_event = true;
    }
    if (g_window_event) {
      g_window_event = false;
      settle_ = std::max(settle_, kSettleFrames);
    }
    if (waker().repaint.exchange(false)) thread_repaint_ = true;
    const Clock::time_point now = Clock::now();
    if (thread_repaint_ && now >= last_frame_ + kRepaintInterval) settle_ = std::max(settle_, 1);
    if (repaint_now_) {
      repaint_now_ = false;
      settle_ = std::max(settle_, 1);
    }
    if (deadline_ && now >= *deadline_) {
      deadline_.reset();
      settle_ = std::max(settle_, 1);
    }
    if (settle_ == 0) return false;
    --settle_;
    // The frame shows whatever the other threads asked to be shown, and
    // states afresh which timed redraw it needs.
    thread_repaint_ = false;
    last_frame_ = now;
    deadline_.reset();
    return true;
  }

 private:
  // The monitor whose area holds the point, else the primary one.
  static GLFWmonitor* monitor_under(int x, int y) {
    int count = 0;
    GLFWmonitor** monitors = glfwGetMonitors(&count);
    for (int i = 0; i < count; ++i) {
      int mx = 0, my = 0;
      glfwGetMonitorPos(monitors[i], &mx, &my);
      const GLFWvidmode* mode = glfwGetVideoMode(monitors[i]);
      if (mode && x >= mx && y >= my && x < mx + mode->width && y < my + mode->height) return monitors[i];
    }
    return glfwGetPrimaryMonitor();
  }

  // The window system's coordinates to screen units and back.
  float units(int system) const { return static_cast<float>(system) / scale_; }
  int system_units(float units) const { return static_cast<int>(std::lround(units * scale_)); }

  GLFWwindow* window_;
  float zoom_ = 1.0f;
  float scale_ = 1.0f;
  bool repaint_now_ = false;
  bool closing_ = false;
  bool terminating_ = false;
  bool thread_repaint_ = false;
  Clock::time_point last_frame_{};
  int settle_ = kSettleFrames;
  std::optional<Clock::time_point> deadline_;
};

// The font atlas as a one-channel texture read as white with the atlas as
// alpha: a quarter of the memory of the renderer's own four-channel copy.
GLuint g_font_texture = 0;

void upload_font_texture() {
  ImGuiIO& io = ImGui::GetIO();
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  io.Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
  if (!pixels) return;
  if (!g_font_texture) glGenTextures(1, &g_font_texture);
  GLint last_texture = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &last_texture);
  glBindTexture(GL_TEXTURE_2D, g_font_texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
  const GLint swizzle[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(last_texture));
  io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(g_font_texture)));
  // The pixels live on in the texture; the atlas keeps what it needs to
  // build again.
  io.Fonts->ClearTexData();
}

void delete_font_texture() {
  if (g_font_texture) glDeleteTextures(1, &g_font_texture);
  g_font_texture = 0;
}

}  // namespace

WindowIcon decode_window_icon() {
  WindowIcon icon;
  const std::string_view png = embedded_file("app/icon.png");
  if (png.empty()) return icon;
  int w = 0, h = 0, channels = 0;
  unsigned char* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()),
                                                static_cast<int>(png.size()), &w, &h, &channels, 4);
  if (!pixels) return icon;
  icon.width = w;
  icon.height = h;
  icon.rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  stbi_image_free(pixels);
  return icon;
}

Status<std::string> run_gui(const WindowOptions& options, const AppCreator& create_app) {
  watch_requests_to_end();
  glfwSetErrorCallback(on_glfw_error);
  if (!glfwInit()) return fail(g_glfw_error.empty() ? std::string("cannot start GLFW") : g_glfw_error);
  // The game-controller libraries GLFW loaded as it started (XInput and
  // DirectInput on Windows) stay to the end: GLFW unloads them as it ends,
  // and wine's XInput has a thread of its own that would run on into the
  // unloaded code, a fault as the program ends.
  keep_modules_loaded("xinput");
  keep_modules_loaded("dinput");

  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  // Shown once its first frame is drawn.
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  // Sizes are in points: the window system takes them times the display's
  // scale where it counts in pixels.
  glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
  GLFWwindow* window = glfwCreateWindow(options.width, options.height, options.title.c_str(), nullptr, nullptr);
  if (!window) {
    std::string error = g_glfw_error.empty() ? std::string("cannot create the window") : g_glfw_error;
    glfwTerminate();
    return fail(std::move(error));
  }
  {
    const float scale = display_scale(window);
    glfwSetWindowSizeLimits(window, static_cast<int>(std::ceil(static_cast<float>(options.min_width) * scale)),
                            static_cast<int>(std::ceil(static_cast<float>(options.min_height) * scale)),
                            GLFW_DONT_CARE, GLFW_DONT_CARE);
  }
  if (!options.icon.rgba.empty()) {
    GLFWimage image{options.icon.width, options.icon.height, const_cast<unsigned char*>(options.icon.rgba.data())};
    glfwSetWindowIcon(window, 1, &image);
  }
  glfwMakeContextCurrent(window);
  glfwSwapInterval(1);

  // The input goes to the toolkit through the stream, not through its
  // backend's own callbacks.
  glfwSetKeyCallback(window, on_key);
  glfwSetCharCallback(window, on_char);
  glfwSetMouseButtonCallback(window, on_mouse_button);
  glfwSetScrollCallback(window, on_scroll);
  glfwSetWindowFocusCallback(window, on_focus);
  glfwSetCursorEnterCallback(window, on_cursor_enter);
  glfwSetCursorPosCallback(window, on_cursor_pos);
  glfwSetFramebufferSizeCallback(window, on_size);
  glfwSetWindowRefreshCallback(window, on_refresh);
  glfwSetWindowCloseCallback(window, on_close);
  glfwSetWindowContentScaleCallback(window, on_content_scale);

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  ImGui_ImplGlfw_InitForOpenGL(window, false);
  ImGui_ImplOpenGL3_Init("#version 330");
  {
    std::optional<ImVec2> pointer;
    if (glfwGetWindowAttrib(window, GLFW_HOVERED)) {
      double x = 0.0, y = 0.0;
      glfwGetCursorPos(window, &x, &y);
      pointer = ImVec2(static_cast<float>(x), static_cast<float>(y));
    }
    g_input.start(pointer);
  }

  {
    std::lock_guard<std::mutex> lock(waker().mutex);
    waker().alive = true;
  }

  // Pasted text may hold characters the fonts do not have yet.
  static const char* (*backend_get_clipboard)(void*) = nullptr;
  backend_get_clipboard = io.GetClipboardTextFn;
  io.GetClipboardTextFn = [](void* user) -> const char* {
    const char* text = backend_get_clipboard ? backend_get_clipboard(user) : nullptr;
    if (text) note_text(text);
    return text;
  };

  // The file dialogs, shown from job threads, belong to this window.
  set_file_dialog_owner(native_window(window));

  GlfwHost host(window);
  host.set_scale(display_scale(window));
  std::unique_ptr<GuiApp> app = create_app(host);

  // The renderer's objects first (its own font texture, of the toolkit's
  // small default font, is dropped at once); then the program's atlas, and
  // every later one (a language change, new characters, another zoom), goes
  // up between frames as a texture of ours. The first is baked in the first
  // frame, once the zoom is known.
  ImGui_ImplOpenGL3_CreateDeviceObjects();
  ImGui_ImplOpenGL3_DestroyFontsTexture();
  set_font_texture_hook(upload_font_texture);
  app->before_frame();
  bool prepared = true;
  bool shown = false;

  auto frame = [&] {
    g_input.next_frame(io);
    for (ImWchar c : io.InputQueueCharacters) note_char(c);
    if (!prepared) app->before_frame();
    prepared = false;
    ImGui_ImplOpenGL3_NewFrame();
    // The backend reads the pointer and the buttons as they are by now; the
    // frame takes them as the stream has them.
    ImGui_ImplGlfw_NewFrame();
    g_input.write_pointer(io);
    host.set_scale(display_scale(window));
    app->raw_input_hook(host);
    apply_zoom(io, host.zoom() * host.scale());
    // The fonts are baked for the pixels a point covers in this frame.
    set_font_pixel_scale(pixels_per_point(io));
    build_fonts_if_needed();
    if (io.DeltaTime <= 0.0f) io.DeltaTime = 1e-5f;
    ImGui::NewFrame();
    app->update(host);
    ImGui::Render();
    g_input.set_settling(app->layout_settling());
    // A size or character met in this frame is baked for the next one; a
    // new zoom once it has settled.
    if (fonts_need_build()) host.request_repaint();
    if (const auto settle = font_scale_settles_in()) host.request_repaint_after(*settle + std::chrono::milliseconds(1));
    snap_text_to_pixels(ImGui::GetDrawData());
    int fb_width = 0, fb_height = 0;
    glfwGetFramebufferSize(window, &fb_width, &fb_height);
    glViewport(0, 0, fb_width, fb_height);
    const std::array<float, 4> clear = app->clear_color();
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    glfwSwapBuffers(window);
    if (!shown) {
      glfwShowWindow(window);
      shown = true;
    }
    if (g_input.waiting()) mark_event();
  };

  while (true) {
    if (!host.wait_for_frame()) {
      if (!host.terminating()) continue;
      if (app->leave_fields_before_end()) frame();
      break;
    }
    frame();
    if (glfwWindowShouldClose(window)) break;
  }

  glfwHideWindow(window);
  set_font_texture_hook(nullptr);
  if (host.terminating()) app->terminate();
  app.reset();
  // The settings are saved and the log ended: a system waiting for that may
  // end the process now.
  close_request_handled();
  delete_font_texture();
  {
    std::lock_guard<std::mutex> lock(waker().mutex);
    waker().alive = false;
  }
  ImGui_ImplOpenGL3_Shutdown();
  g_input.start(std::nullopt);
  ImGui_ImplGlfw_Shutdown();
  forget_font_atlas();
  ImGui::DestroyContext();
  set_file_dialog_owner(nullptr);
  glfwDestroyWindow(window);
  glfwTerminate();
  return ok();
}

}  // namespace orvane
