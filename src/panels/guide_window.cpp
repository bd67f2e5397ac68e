#include "panels/guide_window.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/guide_markup.h"
#include "app/guide_text.h"
#include "theme/fonts.h"
#include "theme/theme.h"
#include "theme/ui.h"
#include "util/text_layout.h"

namespace orvane {
namespace {

constexpr float kNavWidth = 170.0f;
constexpr float kNavGap = 14.0f;
constexpr float kPageWidth = 600.0f;
constexpr float kMarkerCell = 18.0f;

// Space on top of the item spacing, before the next item.
void add_space(float height) { ImGui::SetCursorPosY(ImGui::GetCursorPosY() + height); }

// Wrapped text of one or two colours: `term` in its colour, then `rest` in
// its own, wrapped together at `wrap_width` from the cursor (between the
// characters of Chinese and Japanese text too, which the toolkit's own
// wrapping breaks only at spaces).
void two_colour_text(std::string_view term, std::string_view rest, Rgba term_colour, Rgba rest_colour,
                     float size, float wrap_width) {
  float scale = 1.0f;
  ImFont* font = baked_font(FontFamily::Proportional, size, &scale);
  if (!font) return;
  const float pixels = font->FontSize * scale;
  // The two parts are adjacent pieces of one text.
  const char* begin = term.empty() ? rest.data() : term.data();
  const char* split = begin + term.size();
  const char* end = split + rest.size();
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  ImDrawList* list = ImGui::GetWindowDrawList();
  const ImU32 first = term_colour.styled();
  const ImU32 second = rest_colour.styled();
  const std::string_view whole_text(begin, static_cast<std::size_t>(end - begin));
  const auto advance = [font, scale](char32_t c) {
    return font->GetCharAdvance(static_cast<ImWchar>(c)) * scale;
  };
  // Prose gets some leading: stacked Vietnamese accents would otherwise
  // touch the descenders of the line above.
  const float line_height = std::round(pixels * 1.2f);
  float y = 0.0f;
  float widest = 0.0f;
  for (const TextLine& line : wrap_lines(whole_text, std::max(wrap_width, 1.0f), advance)) {
    const char* s = begin + line.begin;
    const char* line_end = begin + line.end;
    float x = 0.0f;
    if (s < split) {
      const char* piece_end = std::min(line_end, split);
      ui::TextProbe probe(list);
      add_text(list, font, pixels, ImVec2(origin.x, origin.y + y), first,
               std::string_view(s, static_cast<std::size_t>(piece_end - s)));
      x = font->CalcTextSizeA(pixels, FLT_MAX, 0.0f, s, piece_end).x;
      probe.done_at("drawn", "##guide-term", std::string_view(s, static_cast<std::size_t>(piece_end - s)), font,
                    ImVec2(origin.x, origin.y + y), ImVec2(origin.x + x, origin.y + y + pixels));
    }
    if (line_end > split) {
      const char* piece = std::max(s, split);
      ui::TextProbe probe(list);
      add_text(list, font, pixels, ImVec2(origin.x + x, origin.y + y), second,
               std::string_view(piece, static_cast<std::size_t>(line_end - piece)));
      const float piece_width = font->CalcTextSizeA(pixels, FLT_MAX, 0.0f, piece, line_end).x;
      probe.done_at("drawn", "##guide-text", std::string_view(piece, static_cast<std::size_t>(line_end - piece)), font,
                    ImVec2(origin.x + x, origin.y + y), ImVec2(origin.x + x + piece_width, origin.y + y + pixels));
      x += piece_width;
    }
    widest = std::max(widest, x);
    y += line_height;
  }
  // The last line ends at its glyphs, not at its leading.
  if (y > 0.0f) y -= line_height - pixels;
  ImGui::Dummy(ImVec2(widest, std::max(y, pixels)));
  const std::string whole(begin, end);
  ui::record_last_item("text", whole, true, whole, (term.empty() ? rest_colour : term_colour).u32());
}

void wrapped(std::string_view text, Rgba colour, float size, float wrap_width) {
  two_colour_text({}, text, colour, colour, size, wrap_width);
}

// A note: the warning sign and the text in a tinted box across the width.
void guide_note(std::string_view text, float width) {
  ImDrawList* list = ImGui::GetWindowDrawList();
  const ImVec2 start = ImGui::GetCursorScreenPos();
  constexpr float kPadX = 10.0f, kPadY = 7.0f;
  list->ChannelsSplit(2);
  list->ChannelsSetCurrent(1);
  ImGui::SetCursorScreenPos(ImVec2(start.x + kPadX, start.y + kPadY));
  ImGui::BeginGroup();
  const float sign = text_size(FontId{FontFamily::Proportional, kTextBody}, "\xE2\x9A\xA0").x;
  ui::text("\xE2\x9A\xA0", palette::warn, kTextBody);
  ImGui::SameLine();
  wrapped(text, palette::warn, kTextBody, width - 2 * kPadX - sign - ImGui::GetStyle().ItemSpacing.x);
  ImGui::EndGroup();
  const ImVec2 end(start.x + width, ImGui::GetItemRectMax().y + kPadY);
  list->ChannelsSetCurrent(0);
  list->AddRectFilled(start, end, palette::warn.with_alpha(20).styled(), 6.0f);
  list->ChannelsMerge();
  ImGui::SetCursorScreenPos(start);
  ImGui::Dummy(ImVec2(width, end.y - start.y));
}

// An item: the indent, the marker in its cell, then the text with its term.
void guide_item(const std::string& marker, float indent, std::string_view text, float width) {
  const float x0 = ImGui::GetCursorPosX();
  const float y0 = ImGui::GetCursorPosY();
  const float step = std::round(indent * 32.0f) / 32.0f;
  ImGui::SetCursorPos(ImVec2(x0 + step, y0));
  const ImVec2 cell = ImGui::GetCursorScreenPos();
  const FontId font{FontFamily::Proportional, kTextBody};
  const ImVec2 marker_size = text_size(font, marker);
  draw_text(ImGui::GetWindowDrawList(), font,
            ImVec2(cell.x + std::floor((kMarkerCell - marker_size.x) * 0.5f), cell.y), palette::accent.styled(),
            marker);
  ImGui::SetCursorPos(ImVec2(x0 + step + kMarkerCell + ImGui::GetStyle().ItemSpacing.x, y0));
  const GuideTerm split = split_term(text);
  two_colour_text(split.term, split.rest, palette::strong_text, palette::text_main.with_alpha(217), kTextBody,
                  width - indent - 28.0f);
}

// One section: its title, its lines and the About line.
void guide_page(std::size_t index, float width) {
  const GuideSection section = guide_section(index);
  note_text(section.body);
  ImGui::BeginGroup();
  wrapped(section.title, palette::strong_text, 18.0f, width);
  add_space(8.0f);
  for (const GuideLine& line : guide_lines(section.body)) {
    add_space(line.space_before);
    switch (line.kind) {
      case GuideLineKind::Heading:
        wrapped(line.text, palette::accent, 15.0f, width);
        break;
      case GuideLineKind::Note:
        guide_note(line.text, width);
        break;
      case GuideLineKind::Item:
        guide_item(line.marker, line.indent, line.text, width);
        break;
      case GuideLineKind::Paragraph:
        wrapped(line.text, palette::text_main, kTextBody, width);
        break;
    }
    add_space(line.space_after);
  }
  add_space(18.0f);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::GetWindowDrawList()->AddLine(at, ImVec2(at.x + width, at.y), ImGui::GetColorU32(ImGuiCol_Separator));
  ImGui::Dummy(ImVec2(width, 1.0f));
  const std::string about = guide_about_line();
  ui::text(about, palette::text_dim, kTextSmall);
  ImGui::EndGroup();
}

// The section list: one button per section, all as wide as the widest title
// needs and at least 170 points; the current one stands out.
void guide_nav(std::size_t& page) {
  const std::size_t current = std::min(page, kGuideSectionCount - 1);
  float width = kNavWidth;
  for (std::size_t i = 0; i < kGuideSectionCount; ++i) {
    const std::string_view title = guide_section(i).title;
    note_text(title);
    width = std::max(width, text_size(FontId{FontFamily::Proportional, kTextButton}, title).x + 2.0f * kButtonMargin.x);
  }
  // In a scroll area of its own when the window is too short for the list.
  const float spacing = ImGui::GetStyle().ItemSpacing.y;
  const float list_height =
      static_cast<float>(kGuideSectionCount) * (kInteractHeight + spacing) - spacing;
  const bool scrolls = list_height > ImGui::GetContentRegionAvail().y;
  ImGui::BeginChild("##guide-nav", ImVec2(width + (scrolls ? ImGui::GetStyle().ScrollbarSize : 0.0f), 0.0f), false);
  ImGui::PushStyleVar(ImGuiStyleVar_ButtonTextAlign, ImVec2(0.0f, 0.5f));
  for (std::size_t i = 0; i < kGuideSectionCount; ++i) {
    const bool chosen = i == current;
    ImGui::PushStyleColor(ImGuiCol_Text, (chosen ? palette::text_main : palette::text_dim).vec4());
    ImGui::PushStyleColor(ImGuiCol_Button, chosen ? palette::hover_fill.vec4() : ImVec4(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, palette::hover_fill.vec4());
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, palette::press_fill.vec4());
    // check-sources: allow the guide's own section titles
    const std::string label = std::string(guide_section(i).title) + "##guide-" + std::to_string(i);
    if (ui::button(label.c_str(), true, ImVec2(width, kInteractHeight)).clicked) page = i;
    ImGui::PopStyleColor(4);
  }
  ImGui::PopStyleVar();
  ImGui::EndChild();
}

}  // namespace

void guide_window_content(std::size_t& page) {
  guide_nav(page);
  ImGui::SameLine(0.0f, kNavGap);
  // One scroll area per page index, so that each section keeps its place.
  char id[32];
  std::snprintf(id, sizeof id, "help:%zu", page);
  ImGui::BeginChild(id, ImVec2(0.0f, 0.0f), false);
  guide_page(std::min(page, kGuideSectionCount - 1), std::min(kPageWidth, ImGui::GetContentRegionAvail().x));
  ImGui::EndChild();
}

bool advanced_window_content(const std::function<void()>& contents) {
  const float limit = std::max(ImGui::GetIO().DisplaySize.y - 140.0f, 240.0f);
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID width_key = ImGui::GetID("##advanced-width");
  const ImGuiID height_key = ImGui::GetID("##advanced-height");
  // The area takes the size its contents needed in the last frame; before
  // it knows them, a width the settings table fits in. A child as wide as
  // its window inside an auto-sized window would never grow.
  const float width = storage->GetFloat(width_key, 480.0f);
  const float height = std::min(storage->GetFloat(height_key, limit), limit);
  ImGui::BeginChild("##advanced-scroll", ImVec2(width, height), false);
  contents();
  const ImGuiWindow* window = ImGui::GetCurrentWindow();
  // What the contents reached, or would reach unclipped: a table wider than
  // the area counts at its own width.
  const ImVec2 used(std::max(window->DC.CursorMaxPos.x, window->DC.IdealMaxPos.x) - window->DC.CursorStartPos.x,
                    window->DC.CursorMaxPos.y - window->DC.CursorStartPos.y);
  const bool scrolls = used.y > limit;
  ImGui::EndChild();
  const float new_width = std::max(std::ceil(used.x) + (scrolls ? ImGui::GetStyle().ScrollbarSize : 0.0f), 1.0f);
  const float new_height = std::max(std::ceil(used.y), 1.0f);
  storage->SetFloat(width_key, new_width);
  storage->SetFloat(height_key, new_height);
  return new_width != width || std::min(new_height, limit) != height;
}

}  // namespace orvane
