#include "panels/window_frames.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "app/arena_save.h"
#include "app/window_results.h"
#include "panels/advanced_window.h"
#include "panels/arena_save_window.h"
#include "panels/guide_window.h"
#include "panels/update_window.h"
#include "theme/fonts.h"
#include "theme/ui.h"

namespace orvane {
namespace {

constexpr float kTitleSize = kTextHeading;
constexpr float kCloseSide = 24.0f;
// A window the operator sizes keeps this far from the main window's edges,
// and is at least this large.
constexpr float kScreenMargin = 8.0f;
const ImVec2 kSmallestWindow{320.0f, 240.0f};

// The dialog containers, one per kind of dialog.
constexpr const char* kModalIds[] = {"##dialog-unsaved", "##dialog-quit-blocked", "##dialog-delete-cue"};

// Puts the commands drawn from `first` on to the front of the window's draw
// list, so that they are painted under everything the window drew before.
// Done only once nothing more is drawn into the list this frame.
void move_to_front(ImDrawList* list, int first) {
  std::vector<ImDrawCmd> moved(list->CmdBuffer.Data + first, list->CmdBuffer.Data + list->CmdBuffer.Size);
  list->CmdBuffer.resize(first);
  for (auto it = moved.rbegin(); it != moved.rend(); ++it) list->CmdBuffer.push_front(*it);
}

// The shadow of the current window, painted under its frame. The clip rect
// covers the whole display (a little more, so that its command is never
// merged with one of the window's own).
void shadow_under_current_window() {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (!window || window->Hidden || window->SkipItems) return;
  ImDrawList* list = window->DrawList;
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  if (list->CmdBuffer.Size == 0) list->AddDrawCmd();
  list->PushClipRect(ImVec2(viewport->Pos.x - 3.0f, viewport->Pos.y - 3.0f),
                     ImVec2(viewport->Pos.x + viewport->Size.x + 3.0f, viewport->Pos.y + viewport->Size.y + 3.0f), false);
  const int first = list->CmdBuffer.Size - 1;
  paint_window_shadow(list, window->Pos, ImVec2(window->Pos.x + window->Size.x, window->Pos.y + window->Size.y));
  move_to_front(list, first);
  list->PopClipRect();
}


}  // namespace

void vspace(float points) { ImGui::SetCursorPosY(ImGui::GetCursorPosY() + points); }

void paint_window_shadow(ImDrawList* list, ImVec2 min, ImVec2 max) {
  // Concentric rounded rectangles around the frame moved down by the offset,
  // from the outer edge of the blur inwards; each adds the alpha that brings
  // the total at its edge to a smooth fall-off from the shadow's full
  // strength to nothing over the blur width.
  const ImVec2 offset = window_frame::shadow_offset;
  const float blur = window_frame::shadow_blur;
  const float strength = window_frame::shadow.a / 255.0f;
  constexpr int kLayers = 10;
  float total = 0.0f;
  for (int k = 0; k < kLayers; ++k) {
    const float t = (static_cast<float>(k) + 1.0f) / kLayers;  // 0 outside … 1 inside
    const float grow = blur * 0.5f * (1.0f - 2.0f * (static_cast<float>(k) + 0.5f) / kLayers);
    const float target = strength * t * t * (3.0f - 2.0f * t);
    const float alpha = total >= 1.0f ? 0.0f : 1.0f - (1.0f - target) / (1.0f - total);
    total = target;
    if (alpha <= 0.0f) continue;
    const ImU32 colour = window_frame::shadow.with_alpha(static_cast<std::uint8_t>(std::lround(alpha * 255.0f))).styled();
    list->AddRectFilled(ImVec2(min.x + offset.x - grow, min.y + offset.y - grow),
                        ImVec2(max.x + offset.x + grow, max.y + offset.y + grow), colour,
                        std::max(0.0f, window_frame::rounding + grow));
  }
}

bool begin_floating_window(const FloatingWindow& layout, bool& open) {
  ImGui::SetNextWindowPos(layout.first_pos, ImGuiCond_FirstUseEver);
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings;
  if (layout.fixed_width > 0.0f) {
    ImGui::SetNextWindowSizeConstraints(ImVec2(layout.fixed_width, 0.0f), ImVec2(layout.fixed_width, FLT_MAX));
    flags |= ImGuiWindowFlags_AlwaysAutoResize;
  } else if (layout.first_size.x > 0.0f) {
    // A window the operator sizes scrolls its contents in areas of its own:
    // its title and close button stay in place. It ends inside the main
    // window, so that what stands at its bottom can be reached.
    ImGui::SetNextWindowSize(layout.first_size, ImGuiCond_FirstUseEver);
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const ImGuiWindow* shown = ImGui::FindWindowByName((std::string(layout.title) + layout.id).c_str());
    const ImVec2 at = shown ? shown->Pos : layout.first_pos;
    const ImVec2 room(viewport->Pos.x + viewport->Size.x - at.x - kScreenMargin,
                      viewport->Pos.y + viewport->Size.y - at.y - kScreenMargin);
    ImGui::SetNextWindowSizeConstraints(kSmallestWindow, ImVec2(std::max(room.x, kSmallestWindow.x),
                                                                std::max(room.y, kSmallestWindow.y)));
    flags |= ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;
  } else {
    flags |= ImGuiWindowFlags_AlwaysAutoResize;
  }
  if (!layout.resizable) flags |= ImGuiWindowFlags_NoResize;
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(window_frame::margin, window_frame::margin));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, window_frame::rounding);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, window_frame::stroke_width);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, window_frame::fill.vec4());
  ImGui::PushStyleColor(ImGuiCol_Border, window_frame::stroke.vec4());
  const std::string name = std::string(layout.title) + layout.id;
  const bool visible = ImGui::Begin(name.c_str(), nullptr, flags);
  ImGui::PopStyleColor(2);
  ImGui::PopStyleVar(3);
  if (!visible) return false;

  // Title row: the title, and the close button at the right edge.
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const FontId title_font{FontFamily::Proportional, kTitleSize};
  const ImVec2 title = text_size(title_font, layout.title);
  const float row = std::max(title.y, kCloseSide);
  ImGui::Dummy(ImVec2(title.x, row));
  ui::record_last_item("text", layout.title, true, layout.title, palette::strong_text.u32());
  draw_text(ImGui::GetWindowDrawList(), title_font, ImVec2(start.x, start.y + (row - title.y) * 0.5f),
            palette::strong_text.styled(), layout.title);
  const float right = ImGui::GetWindowPos().x + ImGui::GetWindowWidth() - window_frame::margin;
  ImGui::SameLine();
  ImGui::SetCursorScreenPos(ImVec2(std::max(right - kCloseSide, ImGui::GetCursorScreenPos().x), start.y));
  const std::string close_id = std::string("##close") + layout.id;  // check-sources: allow a window's own id
  if (ImGui::InvisibleButton(close_id.c_str(), ImVec2(kCloseSide, kCloseSide))) open = false;
  const bool hovered = ImGui::IsItemHovered();
  ui::record_last_item("button", close_id);
  ImDrawList* list = ImGui::GetWindowDrawList();
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  if (hovered) list->AddRectFilled(min, max, palette::hover_fill.styled(), kWidgetRounding);
  const ImVec2 c((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
  const ImU32 cross = (hovered ? palette::text_main : palette::text_dim).styled();
  list->AddLine(ImVec2(c.x - 5, c.y - 5), ImVec2(c.x + 5, c.y + 5), cross, 1.6f);
  list->AddLine(ImVec2(c.x - 5, c.y + 5), ImVec2(c.x + 5, c.y - 5), cross, 1.6f);
  ImGui::SetCursorScreenPos(ImVec2(start.x, start.y + row));
  vspace(ImGui::GetStyle().ItemSpacing.y);
  return true;
}

void end_floating_window() {
  shadow_under_current_window();
  ImGui::End();
}

bool begin_modal(const char* id, float width) {
  if (!ImGui::IsPopupOpen(id)) ImGui::OpenPopup(id);
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x + viewport->Size.x * 0.5f, viewport->Pos.y + viewport->Size.y * 0.5f),
                          ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  const float outer = width + 2.0f * window_frame::modal_margin;
  ImGui::SetNextWindowSizeConstraints(ImVec2(outer, 0.0f), ImVec2(outer, FLT_MAX));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(window_frame::modal_margin, window_frame::modal_margin));
  ImGui::PushStyleVar(ImGuiStyleVar_PopupRounding, window_frame::rounding);
  ImGui::PushStyleVar(ImGuiStyleVar_PopupBorderSize, window_frame::stroke_width);
  ImGui::PushStyleColor(ImGuiCol_PopupBg, window_frame::fill.vec4());
  ImGui::PushStyleColor(ImGuiCol_Border, window_frame::stroke.vec4());
  ImGui::PushStyleColor(ImGuiCol_ModalWindowDimBg, window_frame::backdrop.vec4());
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_AlwaysAutoResize |
                                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                 ImGuiWindowFlags_NoResize;
  const bool open = ImGui::BeginPopupModal(id, nullptr, flags);
  ImGui::PopStyleColor(3);
  ImGui::PopStyleVar(3);
  // The backdrop stands at its full strength at once: frames are built only
  // when something happens, so a fade would stop half way.
  if (open) ImGui::GetCurrentContext()->DimBgRatio = 1.0f;
  return open;
}

bool modal_close_requested() {
  if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) return true;
  return ImGui::IsMouseClicked(ImGuiMouseButton_Left) &&
         !ImGui::IsWindowHovered(ImGuiHoveredFlags_RootAndChildWindows | ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
}

void end_modal(bool close) {
  if (close) ImGui::CloseCurrentPopup();
  shadow_under_current_window();
  ImGui::EndPopup();
}

void close_stale_modals() {
  for (const char* id : kModalIds) {
    if (ImGui::IsPopupOpen(id)) {
      ImGui::ClosePopupToLevel(0, true);
      return;
    }
  }
}

void boxed(const BoxStyle& style, const std::function<void()>& content) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  ImDrawList* list = window->DrawList;
  ImDrawListSplitter splitter;
  splitter.Split(list, 2);
  splitter.SetCurrentChannel(list, 1);
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const float width = ImGui::GetContentRegionAvail().x;
  // The content's right edge: wrapped texts and "fill the width" widgets stop
  // at the box's margin.
  const float saved_content = window->ContentRegionRect.Max.x;
  const float saved_work = window->WorkRect.Max.x;
  const float right = start.x + width - style.margin_x;
  window->ContentRegionRect.Max.x = right;
  window->WorkRect.Max.x = right;
  ImGui::SetCursorScreenPos(ImVec2(start.x + style.margin_x, start.y + style.margin_top));
  ImGui::BeginGroup();
  content();
  ImGui::EndGroup();
  window->ContentRegionRect.Max.x = saved_content;
  window->WorkRect.Max.x = saved_work;
  const ImVec2 max(start.x + width, ImGui::GetItemRectMax().y + style.margin_bottom);
  splitter.SetCurrentChannel(list, 0);
  list->AddRectFilled(start, max, style.fill.styled(), style.rounding);
  if (style.stroke_width > 0.0f) list->AddRect(start, max, style.stroke.styled(), style.rounding, 0, style.stroke_width);
  splitter.Merge(list);
  ImGui::SetCursorScreenPos(start);
  ImGui::Dummy(ImVec2(width, max.y - start.y));
}

void open_windows(AppState& app, const WorkerStatus& status) {
  if (app.advanced_window_open) {
    bool open = true;
    bool changed = false;
    if (begin_floating_window({"###advanced", tr("進階設定", "Advanced settings"), ImVec2(220, 60)}, open)) {
      // Its size follows its contents a frame late; the frame loop keeps
      // drawing until it has settled.
      advanced_window_content([&] { advanced_settings_window(app.settings.locked, app, changed); });
    }
    end_floating_window();
    after_advanced_window(app, changed, open);
  }
  if (app.update_window_open) {
    bool open = true;
    if (begin_floating_window({"###update", tr("軟體更新", "Software Update"), ImVec2(360, 120)}, open)) {
      update_window(app);
    }
    end_floating_window();
    after_update_window(app, open);
  }
  if (app.user_guide_page) {
    bool open = true;
    std::size_t page = *app.user_guide_page;
    if (begin_floating_window({"###guide", tr("使用說明", "User guide"), ImVec2(200, 100), ImVec2(830, 560), true},
                              open)) {
      guide_window_content(page);
    }
    end_floating_window();
    after_guide_window(app, page, open);
  }
  if (app.arena_save) {
    // The window's state is taken out, so that its contents can use it
    // beside the application state.
    ArenaSaveWindow state = std::move(*app.arena_save);
    app.arena_save.reset();
    bool open = true;
    if (begin_floating_window({"###arena-save", tr("從 Arena 存檔產生 cue", "Cues from Arena save"), ImVec2(120, 80),
                               ImVec2(780, 640), true},
                              open)) {
      arena_save_window(state, app, status);
    }
    end_floating_window();
    if (open) app.arena_save = std::move(state);
    arena_save_after_window(app);
  }
}

}  // namespace orvane
