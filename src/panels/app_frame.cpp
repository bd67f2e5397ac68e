#include "panels/app_frame.h"

#include <imgui.h>
#include <imgui_internal.h>

#include "app/frame.h"
#include "panels/backups_window.h"
#include "panels/dialogs.h"
#include "panels/main_body.h"
#include "panels/windows.h"
#include "theme/fonts.h"
#include "theme/theme.h"
#include "theme/ui.h"

namespace orvane {
namespace {

std::function<std::string(int key)>& keyboard_layout() {
  static std::function<std::string(int key)> layout;
  return layout;
}

// The letters of the frame's shortcuts, and of the text fields' own
// Ctrl+A/C/V/X/Y/Z, follow the keyboard's layout. Looked up only while Ctrl
// is held: no letter shortcut works without it.
LetterKeys follow_keyboard_layout() {
  ImGuiIO& io = ImGui::GetIO();
  const LetterKeys letters = io.KeyCtrl && keyboard_layout() ? LetterKeys(keyboard_layout()) : LetterKeys();
  for (const auto& [imgui_key, letter] : {std::pair{ImGuiKey_A, 'a'}, std::pair{ImGuiKey_C, 'c'},
                                          std::pair{ImGuiKey_V, 'v'}, std::pair{ImGuiKey_X, 'x'},
                                          std::pair{ImGuiKey_Y, 'y'}, std::pair{ImGuiKey_Z, 'z'}}) {
    io.KeyMap[imgui_key] = letters.key(letter);
  }
  return letters;
}

// The shortcut keys as this frame's input has them. The widget focus is the
// last frame's: a text field that was being edited keeps undo and redo.
FrameInput read_frame_input(const LetterKeys& letters) {
  const ImGuiIO& io = ImGui::GetIO();
  FrameInput input;
  input.keys = shortcut_keys(io.KeyCtrl, io.KeyShift, letters, [](int key) { return ImGui::IsKeyPressed(key, false); });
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

void set_keyboard_layout(std::function<std::string(int key)> layout_text) {
  keyboard_layout() = std::move(layout_text);
}

void app_frame_prepare(AppState& app) {
  if (fonts_language_changed(app)) install_fonts();
  frame_prepare(app, [](std::string_view text) { note_text(text); });
}

void app_frame(AppState& app) {
  const LetterKeys letters = follow_keyboard_layout();
  const FrameStart start = frame_begin(app, read_frame_input(letters));
  if (start.drop_focus) ImGui::ClearActiveID();
  ui::escape_closes_popup();
  main_panel(app, start.status, start.listening);
  open_windows(app, start.status);
  pending_modal_step(app);
  backups_window_step(app);
  frame_end(app);
}

}  // namespace orvane
