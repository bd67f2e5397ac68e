#include "panels/app_frame.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <bit>
#include <cstdint>

#include "app/frame.h"
#include "panels/backups_window.h"
#include "panels/dialogs.h"
#include "panels/main_body.h"
#include "panels/window_frames.h"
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
// last frame's (a text field that was typed in until it was left in its own
// drawing asked for text input then), and whether a widget still has it now.
FrameInput read_frame_input(const LetterKeys& letters) {
  const ImGuiIO& io = ImGui::GetIO();
  FrameInput input;
  input.keys = shortcut_keys(io.KeyCtrl, io.KeyShift, letters, [](int key) { return ImGui::IsKeyPressed(key, false); });
  input.widget_keeps_focus = ImGui::IsAnyItemActive();
  input.widget_has_focus = input.widget_keeps_focus || io.WantTextInput;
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

// A hash of what the frame laid out: every window drawn in it with its place,
// size, content size and scroll, and the popups open. Windows count in any
// order.
std::uint64_t layout_signature(bool& pending) {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  auto mix = [](std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
  };
  auto bits = [](float f) { return static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(f)); };
  std::uint64_t all = static_cast<std::uint64_t>(g.OpenPopupStack.Size);
  for (const ImGuiPopupData& popup : g.OpenPopupStack) all = mix(all, popup.PopupId);
  std::uint64_t windows = 0;
  for (const ImGuiWindow* w : g.Windows) {
    if (!w->Active) continue;
    // ImGui sizes a new or auto-fitting window over its next frames.
    if (w->AutoFitFramesX > 0 || w->AutoFitFramesY > 0 || w->HiddenFramesCanSkipItems > 0 ||
        w->HiddenFramesCannotSkipItems > 0) {
      pending = true;
    }
    std::uint64_t h = w->ID;
    const ImVec2 start = w->DC.CursorStartPos;
    const ImVec2 reached(w->DC.CursorMaxPos.x - start.x, w->DC.CursorMaxPos.y - start.y);
    const ImVec2 ideal(w->DC.IdealMaxPos.x - start.x, w->DC.IdealMaxPos.y - start.y);
    for (const ImVec2 v : {w->Pos, w->Size, w->SizeFull, w->ContentSize, w->ContentSizeIdeal, w->Scroll,
                           w->ScrollMax, reached, ideal}) {
      h = mix(mix(h, bits(v.x)), bits(v.y));
    }
    h = mix(h, w->Hidden ? 1 : 0);
    windows += h;  // the order of the windows changes with focus
  }
  return mix(all, windows);
}

// A frame whose layout differs from the last one's, or that ImGui is still
// fitting, asks for the next frame: new windows and popups, and sizes that
// follow their contents, are complete without further input. A layout that
// keeps changing by itself stops asking after a while, so that the program
// stays idle.
void settle_layout(AppState& app) {
  constexpr int kMostFramesInARow = 30;
  bool pending = false;
  const std::uint64_t signature = layout_signature(pending);
  const bool changed = signature != app.layout_signature || pending;
  app.layout_signature = signature;
  app.layout_changes = changed ? app.layout_changes + 1 : 0;
  if (changed && app.layout_changes <= kMostFramesInARow && app.window) app.window->request_repaint();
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
  fit_frame_padding();
  const LetterKeys letters = follow_keyboard_layout();
  const FrameStart start = frame_begin(app, read_frame_input(letters));
  if (start.drop_focus) {
    ImGui::ClearActiveID();
  } else if (start.take_typed) {
    ui::take_typed_text();
  }
  ui::escape_closes_popup();
  main_panel(app, start.status, start.listening);
  open_windows(app, start.status);
  pending_modal_step(app);
  backups_window_step(app);
  frame_end(app);
  settle_layout(app);
}

}  // namespace orvane
