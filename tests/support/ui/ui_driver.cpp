#include "support/ui/ui_driver.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <vector>

#include "support/ui/text_census.h"
#include "theme/fonts.h"
#include "theme/theme.h"
#include "theme/zoom.h"

namespace orvane::test {
namespace {

// One atlas for every driver of the process: the fonts are built once per
// language, not once per test.
ImFontAtlas* shared_atlas() {
  static ImFontAtlas* atlas = new ImFontAtlas();
  return atlas;
}

// The key map of the program's GLFW host.
void map_keys(ImGuiIO& io) {
  io.KeyMap[ImGuiKey_Tab] = GLFW_KEY_TAB;
  io.KeyMap[ImGuiKey_LeftArrow] = GLFW_KEY_LEFT;
  io.KeyMap[ImGuiKey_RightArrow] = GLFW_KEY_RIGHT;
  io.KeyMap[ImGuiKey_UpArrow] = GLFW_KEY_UP;
  io.KeyMap[ImGuiKey_DownArrow] = GLFW_KEY_DOWN;
  io.KeyMap[ImGuiKey_PageUp] = GLFW_KEY_PAGE_UP;
  io.KeyMap[ImGuiKey_PageDown] = GLFW_KEY_PAGE_DOWN;
  io.KeyMap[ImGuiKey_Home] = GLFW_KEY_HOME;
  io.KeyMap[ImGuiKey_End] = GLFW_KEY_END;
  io.KeyMap[ImGuiKey_Insert] = GLFW_KEY_INSERT;
  io.KeyMap[ImGuiKey_Delete] = GLFW_KEY_DELETE;
  io.KeyMap[ImGuiKey_Backspace] = GLFW_KEY_BACKSPACE;
  io.KeyMap[ImGuiKey_Space] = GLFW_KEY_SPACE;
  io.KeyMap[ImGuiKey_Enter] = GLFW_KEY_ENTER;
  io.KeyMap[ImGuiKey_Escape] = GLFW_KEY_ESCAPE;
  io.KeyMap[ImGuiKey_KeyPadEnter] = GLFW_KEY_KP_ENTER;
  io.KeyMap[ImGuiKey_A] = GLFW_KEY_A;
  io.KeyMap[ImGuiKey_C] = GLFW_KEY_C;
  io.KeyMap[ImGuiKey_V] = GLFW_KEY_V;
  io.KeyMap[ImGuiKey_X] = GLFW_KEY_X;
  io.KeyMap[ImGuiKey_Y] = GLFW_KEY_Y;
  io.KeyMap[ImGuiKey_Z] = GLFW_KEY_Z;
}

bool label_matches(const ui::RecordedItem& item, std::string_view label) {
  return item.label == label || item.id_text == label;
}

}  // namespace

namespace {

// The windows of this frame whose draw lists hold a stretch of vertices,
// under one vertex offset, longer than a 16-bit index reaches, with the
// longest stretch.
std::string overflowing_draw_lists() {
  std::string out;
  for (const ImGuiWindow* window : GImGui->Windows) {
    if (!window->Active) continue;
    const ImDrawList* list = window->DrawList;
    // Each offset starts where the vertex buffer ended when it was taken;
    // split channels put the commands out of that order.
    std::vector<unsigned> offsets;
    for (const ImDrawCmd& cmd : list->CmdBuffer) offsets.push_back(cmd.VtxOffset);
    offsets.push_back(static_cast<unsigned>(list->VtxBuffer.Size));
    std::sort(offsets.begin(), offsets.end());
    unsigned longest = 0;
    for (std::size_t i = 1; i < offsets.size(); ++i) longest = std::max(longest, offsets[i] - offsets[i - 1]);
    if (longest > (1u << 16)) out += " \"" + std::string(window->Name) + "\" (" + std::to_string(longest) + " vertices)";
  }
  return out;
}

}  // namespace

UiDriver::UiDriver(ImVec2 display, float font_scale) : display_(display) {
  previous_ = ImGui::GetCurrentContext();
  context_ = ImGui::CreateContext(shared_atlas());
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.DisplaySize = display_;
  io.DeltaTime = 1.0f / 60.0f;
  // As the program's renderer: a draw list may start a new vertex offset
  // where its next run of vertices would not fit its 16-bit indices.
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  map_keys(io);
  apply_theme();
  set_font_pixel_scale(font_scale, true);
  build_fonts_if_needed();
  ui::set_item_recorder(&recorder_);
}

UiDriver::~UiDriver() {
  ui::set_item_recorder(nullptr);
  ImGui::DestroyContext(context_);
  ImGui::SetCurrentContext(previous_);
}

ImGuiIO& UiDriver::io() { return ImGui::GetIO(); }

void UiDriver::frame() {
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = display_;
  io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
  io.DeltaTime = 1.0f / 60.0f;
  const ImVec2 mouse = io.MousePos;
  apply_zoom(io, zoom_);
  io.MousePos = mouse;
  if (before_) before_();
  for (ImWchar c : io.InputQueueCharacters) note_char(c);
  if (zoom_from_) {
    // The mouse as the platform reports it, in screen units; the zoom turns
    // it back into points.
    const float zoom = zoom_from_();
    const ImVec2 mouse = io.MousePos;
    if (ImGui::IsMousePosValid(&mouse)) io.MousePos = ImVec2(mouse.x * zoom, mouse.y * zoom);
    apply_zoom(io, zoom);
  }
  // The fonts follow the frame's zoom, as in the program's host.
  set_font_pixel_scale(pixels_per_point(io), true);
  build_fonts_if_needed();
  recorder_.clear();
  ImGui::NewFrame();
  fit_frame_padding();
  if (draw_) draw_();
  // Every draw list stays within what its 16-bit indices reach. The toolkit
  // checks the last stretch of each list itself as it renders, by an
  // assertion that ends the test program where it is built with assertions,
  // and not at all where it is not (the indices then wrap and garble the
  // picture). Here every stretch of vertices that shares a vertex offset is
  // checked, and a frame that fails is ended without being rendered.
  std::string overflowing = overflowing_draw_lists();
  if (!overflowing.empty()) {
    ADD_FAILURE() << "draw lists past their 16-bit indices:" << overflowing;
    ImGui::EndFrame();
  } else {
    ImGui::Render();
  }
  last_items_ = recorder_.items();
  last_texts_ = recorder_.texts();
}

std::vector<std::string> UiDriver::text_fit_problems() const {
  return test::text_fit_problems(last_texts_, last_items_);
}

bool UiDriver::drew_whole(std::string_view text) const {
  for (const TextSeen& seen : census(last_texts_)) {
    std::string read;
    for (const std::string& part : seen.text->parts) read += part;
    if (read == text && seen.in_view && seen.whole()) return true;
  }
  return false;
}

void UiDriver::frames(int count) {
  for (int i = 0; i < count; ++i) frame();
}

void UiDriver::settle() { frames(2); }

const ui::RecordedItem* UiDriver::find(std::string_view label, std::string_view kind, int nth) const {
  for (const ui::RecordedItem& item : last_items_) {
    if (!label_matches(item, label)) continue;
    if (!kind.empty() && item.kind != kind) continue;
    if (nth-- == 0) return &item;
  }
  return nullptr;
}

const ui::RecordedItem& UiDriver::get(std::string_view label, std::string_view kind, int nth) const {
  if (const ui::RecordedItem* item = find(label, kind, nth)) return *item;
  std::string known;
  for (const ui::RecordedItem& item : last_items_) known += " [" + item.kind + " \"" + item.id_text + "\"]";
  ADD_FAILURE() << "no item \"" << label << "\"" << (kind.empty() ? "" : " of kind ") << kind
                << " in the last frame; items:" << known;
  static const ui::RecordedItem missing{};
  return missing;
}

std::optional<std::string> UiDriver::tooltip() const {
  for (const ui::RecordedItem& item : last_items_) {
    if (item.kind == "tooltip") return item.text;
  }
  return std::nullopt;
}

std::vector<std::string> UiDriver::texts() const {
  std::vector<std::string> out;
  for (const ui::RecordedItem& item : last_items_) {
    if (item.kind == "text") out.push_back(item.text);
  }
  return out;
}

void UiDriver::move_to(ImVec2 pos) {
  ImGui::SetCurrentContext(context_);
  io().MousePos = pos;
  frame();
}

void UiDriver::hover(std::string_view label, std::string_view kind) {
  const ImVec2 at = get(label, kind).centre();
  move_to(at);
  frame();
}

void UiDriver::click_at(ImVec2 pos, int button) {
  move_to(pos);
  io().MouseDown[button] = true;
  frame();
  io().MouseDown[button] = false;
  frame();
  settle();
}

void UiDriver::click(std::string_view label, std::string_view kind, int nth) {
  const ui::RecordedItem* item = find(label, kind, nth);
  if (!item) {
    get(label, kind, nth);  // reports what there is
    return;
  }
  click_at(item->centre());
}

void UiDriver::double_click(std::string_view label, std::string_view kind, int nth) {
  const ui::RecordedItem* item = find(label, kind, nth);
  if (!item) {
    get(label, kind, nth);
    return;
  }
  move_to(item->centre());
  for (int i = 0; i < 2; ++i) {
    io().MouseDown[0] = true;
    frame();
    io().MouseDown[0] = false;
    frame();
  }
  settle();
}

void UiDriver::right_click(std::string_view label, std::string_view kind, int nth) {
  const ui::RecordedItem* item = find(label, kind, nth);
  if (!item) {
    get(label, kind, nth);
    return;
  }
  click_at(item->centre(), 1);
}

void UiDriver::click_nowhere() { click_at(ImVec2(display_.x - 2.0f, display_.y - 2.0f)); }

void UiDriver::key(int glfw_key, Mods mods) {
  ImGuiIO& io = this->io();
  io.KeyCtrl = mods.ctrl;
  io.KeyShift = mods.shift;
  io.KeyAlt = mods.alt;
  io.KeysDown[glfw_key] = true;
  frame();
  io.KeysDown[glfw_key] = false;
  frame();
  io.KeyCtrl = io.KeyShift = io.KeyAlt = false;
  frame();
}

void UiDriver::type(std::string_view text) {
  const std::string copy(text);
  io().AddInputCharactersUTF8(copy.c_str());
  frame();
}

void UiDriver::type_into(std::string_view label, std::string_view text, bool commit) {
  click(label, "input");
  key(GLFW_KEY_A, Mods{.ctrl = true});
  if (text.empty()) {
    key(GLFW_KEY_DELETE);
  } else {
    type(text);
  }
  if (commit) key(GLFW_KEY_ENTER);
}

}  // namespace orvane::test

// fontconfig keeps a few hundred bytes of its start-up for good; not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
