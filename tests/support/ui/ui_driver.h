#pragma once

// Runs frames of the real panels headless (real theme and fonts, no window,
// no GL) and acts on them as an operator would: finds the items the shared
// widgets recorded in the last frame by label, moves the mouse, clicks,
// double-clicks, types and presses keys. Keys are GLFW key codes, as the
// program's host reports them.

#include <GLFW/glfw3.h>
#include <imgui.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "theme/ui.h"

namespace orvane::test {

struct Mods {
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
};

class UiDriver {
 public:
  // An ImGui context of its own on the process's one font atlas, the theme
  // applied and the fonts built for the current language, at `font_scale`
  // pixels per point until the first frame sets the scale of its zoom.
  explicit UiDriver(ImVec2 display = ImVec2(1240.0f, 840.0f), float font_scale = 1.0f);
  ~UiDriver();
  UiDriver(const UiDriver&) = delete;
  UiDriver& operator=(const UiDriver&) = delete;

  // What every frame draws, between NewFrame and Render.
  void set_draw(std::function<void()> draw) { draw_ = std::move(draw); }
  // What runs before every frame, before the fonts are brought up to date.
  void set_before_frame(std::function<void()> before) { before_ = std::move(before); }
  // The zoom of every frame, asked once the frame's input holds the display
  // in screen units (as the program's raw-input hook is): the display then
  // becomes 1/zoom times as many points, as in the program. The mouse stays
  // in points.
  void set_zoom(std::function<float()> zoom) { zoom_from_ = std::move(zoom); }
  // The display in screen units.
  void set_display(ImVec2 display) { display_ = display; }

  // Draws the frames at `zoom` as the program's host does: the display holds
  // 1/zoom times as many points and each point covers `zoom` framebuffer
  // pixels. Item places and mouse positions stay in points.
  void set_zoom(float zoom) { zoom_ = zoom; }

  void frame();
  void frames(int count);
  ImGuiIO& io();
  ImVec2 display() const { return display_; }
  ImGuiContext* context() const { return context_; }

  // ---- the items of the last frame

  const std::vector<ui::RecordedItem>& items() const { return last_items_; }
  // The `nth` item (0 first) whose label or id text is `label`, and of
  // `kind` when one is given.
  const ui::RecordedItem* find(std::string_view label, std::string_view kind = {}, int nth = 0) const;
  // As find; a missing item fails the test and returns a placeholder.
  const ui::RecordedItem& get(std::string_view label, std::string_view kind = {}, int nth = 0) const;
  bool has(std::string_view label, std::string_view kind = {}) const { return find(label, kind) != nullptr; }
  // The text of the tooltip shown in the last frame, if any.
  std::optional<std::string> tooltip() const;
  // Every text item's content, in drawing order.
  std::vector<std::string> texts() const;
  // The texts the last frame drew, with the glyphs they became.
  const std::vector<ui::DrawnText>& drawn_texts() const { return last_texts_; }
  // The text-fit problems of the last frame (text_census.h); call before the
  // next frame.
  std::vector<std::string> text_fit_problems() const;
  // True when the last frame drew `text` whole: a recorded text whose parts
  // read `text`, in view, with a glyph drawn for each of its characters.
  bool drew_whole(std::string_view text) const;

  // ---- mouse

  void move_to(ImVec2 pos);
  void hover(std::string_view label, std::string_view kind = {});
  void click_at(ImVec2 pos, int button = 0);
  void click(std::string_view label, std::string_view kind = {}, int nth = 0);
  void double_click(std::string_view label, std::string_view kind = {}, int nth = 0);
  void right_click(std::string_view label, std::string_view kind = {}, int nth = 0);
  // A click on a spot no item covers (at the bottom right of the display).
  void click_nowhere();

  // ---- keyboard

  // Presses and releases `key` with the modifiers, one frame each.
  void key(int glfw_key, Mods mods = {});
  // Characters into the field that has keyboard focus, in one frame.
  void type(std::string_view text);
  // Clicks the field, selects its text, types `text` in its place; with
  // `commit` presses Enter, which ends the edit.
  void type_into(std::string_view label, std::string_view text, bool commit = true);

 private:
  void settle();

  ImGuiContext* context_ = nullptr;
  ImGuiContext* previous_ = nullptr;
  ImVec2 display_;
  float zoom_ = 1.0f;
  std::function<void()> draw_;
  std::function<void()> before_;
  std::function<float()> zoom_from_;
  ui::ItemRecorder recorder_;
  std::vector<ui::RecordedItem> last_items_;
  std::vector<ui::DrawnText> last_texts_;
};

}  // namespace orvane::test
