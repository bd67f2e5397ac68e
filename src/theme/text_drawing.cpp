#include "theme/fonts.h"

#include <string_view>

#include "theme/font_atlas.h"
#include "theme/ui.h"

namespace orvane {

namespace {

// Set while a BoldScope lives: the rows of playing cues.
bool bold_rows = false;

FontFamily effective_family(FontFamily family) {
  if (!bold_rows) return family;
  if (family == FontFamily::Proportional) return FontFamily::Bold;
  if (family == FontFamily::Monospace) return FontFamily::BoldMono;
  return family;
}

// The scale that draws `bake` at `size`: one texel to one pixel at its own
// size.
float draw_scale(const Bake& bake, float size) { return size / bake.size / font_pixel_scale(); }

// The baked font for an em size and the pixel size (line height) that
// draws it at that em.
ImFont* font_at(FontId id, float* pixels) {
  const Bake* bake = nearest_bake(effective_family(id.family), id.size);
  if (!bake) {
    ImFont* f = ImGui::GetIO().Fonts->Fonts.empty() ? nullptr : ImGui::GetIO().Fonts->Fonts[0];
    *pixels = id.size;
    return f;
  }
  *pixels = bake->font->FontSize * draw_scale(*bake, id.size);
  return bake->font;
}

}  // namespace

ImFont* baked_font(FontFamily family, float size, float* scale) {
  const Bake* best = nearest_bake(effective_family(family), size);
  if (!best) {
    ImFont* f = ImGui::GetIO().Fonts->Fonts.empty() ? nullptr : ImGui::GetIO().Fonts->Fonts[0];
    if (scale) *scale = 1.0f;
    return f;
  }
  if (scale) *scale = draw_scale(*best, size);
  return best->font;
}

FontId timecode_font(float size) { return FontId{FontFamily::Timecode, size}; }

ImVec2 text_size(FontId id, std::string_view text) {
  float pixels = id.size;
  ImFont* font = font_at(id, &pixels);
  if (!font) return ImVec2(0, 0);
  return font->CalcTextSizeA(pixels, 1e30f, 0.0f, text.data(), text.data() + text.size());
}

void draw_text(ImDrawList* list, FontId id, ImVec2 pos, ImU32 colour, std::string_view text) {
  float pixels = id.size;
  ImFont* font = font_at(id, &pixels);
  if (!font) return;
  ui::TextProbe probe(list);
  list->AddText(font, pixels, pos, colour, text.data(), text.data() + text.size());
  if (ui::recording()) {
    const ImVec2 size = font->CalcTextSizeA(pixels, 1e30f, 0.0f, text.data(), text.data() + text.size());
    probe.done_at("drawn", text, text, font, pos, ImVec2(pos.x + size.x, pos.y + size.y));
  }
}

FontScope::FontScope(FontFamily family, float size) {
  float scale = 1.0f;
  font_ = baked_font(family, size, &scale);
  if (!font_) return;
  saved_scale_ = font_->Scale;
  font_->Scale = scale;
  ImGui::PushFont(font_);
}

FontScope::~FontScope() {
  if (!font_) return;
  // The scale goes back first: PopFont reads the scale of the font it returns
  // to, which may be this same font.
  font_->Scale = saved_scale_;
  ImGui::PopFont();
}

namespace {

bool enter_bold_rows() {
  const bool saved = bold_rows;
  bold_rows = true;
  return saved;
}

}  // namespace

BoldScope::BoldScope(float size) : saved_(enter_bold_rows()), body_(FontFamily::Proportional, size) {}

BoldScope::~BoldScope() { bold_rows = saved_; }

}  // namespace orvane