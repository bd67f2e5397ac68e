#include "panels/app_frame.h"

#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "app/frame.h"
#include "panels/backups_window.h"
#include "panels/dialogs.h"
#include "panels/main_body.h"
#include "panels/windows.h"
#include "theme/fonts.h"
#include "theme/theme.h"

namespace orvane {
namespace {

// The shortcut keys as this frame's input has them. The widget focus is the
// last frame's: a text field that was being edited keeps undo and redo.
FrameInput read_frame_input() {
  const ImGuiIO& io = ImGui::GetIO();
  FrameInput input;
  input.keys.ctrl = io.KeyCtrl;
  input.keys.shift = io.KeyShift;
  input.keys.s = ImGui::IsKeyPressed(GLFW_KEY_S, false);
  input.keys.o = ImGui::IsKeyPressed(GLFW_KEY_O, false);
  input.keys.n = ImGui::IsKeyPressed(GLFW_KEY_N, false);
  input.keys.z = ImGui::IsKeyPressed(GLFW_KEY_Z, false);
  input.keys.y = ImGui::IsKeyPressed(GLFW_KEY_Y, false);
  input.widget_has_focus = ImGui::IsAnyItemActive() || io.WantTextInput;
  return input;
}

// The central panel filling the window: 22 points of margin left and right,
// 16 top and bottom, on panel_bg.
void main_panel(AppState& app, const WorkerStatus& status, bool listening) {
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(viewport->WorkPos);
  ImGui::SetNextWindowSize(viewport->WorkSize);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(22.0f, 16.0f));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, palette::panel_bg.vec4());
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                 ImGuiWindowFlags_NoScrollWithMouse;
  ImGui::Begin("##main", nullptr, flags);
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(3);
  main_body(app, status, listening);
  ImGui::End();
}

}  // namespace

void app_frame_prepare(AppState& app) {
  if (fonts_language_changed(app)) install_fonts();
  frame_prepare(app, [](std::string_view text) { note_text(text); });
}

void app_frame(AppState& app) {
  const FrameStart start = frame_begin(app, read_frame_input());
  if (start.drop_focus) ImGui::ClearActiveID();
  main_panel(app, start.status, start.listening);
  open_windows(app, start.status);
  pending_modal_step(app);
  backups_window_step(app);
  frame_end(app);
}

}  // namespace orvane
