/*
 * Connects the application state to the GUI host. create_app applies the theme, hands the layout's
 * key names to the shortcut letters and wraps a new AppState in a GuiApp whose hooks pass each
 * frame, the zoom input and the program's end to the app's own functions.
 */
#include "app/gui/app_window.h"

#include <GLFW/glfw3.h>
#include <imgui.h>

#include "app/app_state.h"
#include "app/frame.h"
#include "app/window_fit.h"
#include "panels/app_frame.h"
#include "theme/theme.h"

namespace orvane {
namespace {

class ShellApp final : public GuiApp {
 public:
  explicit ShellApp(std::unique_ptr<AppState> app) : app_(std::move(app)) {}

  void before_frame() override { app_frame_prepare(*app_); }
  void update(WindowHost&) override { app_frame(*app_); }
  // When the system ends the program, an active field gets its focus dropped and true asks the
  // host for one more frame, so the field stores its text before terminate runs.
  bool leave_fields_before_end() override {
    if (!ImGui::IsAnyItemActive() && !ImGui::GetIO().WantTextInput) return false;
    app_->drop_focus = true;
    return true;
  }
  void terminate() override { prepare_for_termination(*app_); }

  void raw_input_hook(WindowHost&) override { zoom_hook(*app_); }

  bool layout_settling() const override { return app_->layout_changes > 0; }

  std::array<float, 4> clear_color() const override {
    const ImVec4 c = palette::panel_bg.vec4();
    return {c.x, c.y, c.z, c.w};
  }

 private:
  std::unique_ptr<AppState> app_;
};

}  // namespace

std::unique_ptr<GuiApp> create_app(WindowHost& host, LaunchOptions launch) {
  apply_theme();
  // Shortcut letters are read as the keyboard's layout gives them.
  set_keyboard_layout([](int key) {
    const char* name = glfwGetKeyName(key, 0);
    return name ? std::string(name) : std::string();
  });
  return std::make_unique<ShellApp>(new_app(host, std::move(launch)));
}

}  // namespace orvane
