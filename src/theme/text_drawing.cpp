#include "theme/fonts.h"

#include <algorithm>
#include <cfloat>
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

namespace {

// The most bytes of text handed to the toolkit at once. It reserves four
// vertices per byte before it draws a run, and a run must stay within the
// 65,536 vertices a 16-bit index reaches, whatever the list held before (the
// renderer starts a new vertex offset for a run that would not fit).
constexpr std::size_t kRunBytes = 4096;

// The end of the longest beginning of `text` of at most `bytes` bytes that
// does not cut a UTF-8 sequence (at least one character).
std::size_t run_end(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return text.size();
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  if (end > 0) return end;
  end = 1;
  while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  return end;
}

// One line (no line feed) from `pos`, in runs, the parts outside the
// `bounds`' width left out. `fine_clip` is handed on to the toolkit, which
// then cuts the glyphs at its edges itself.
void add_line(ImDrawList* list, const ImFont* font, float pixels, ImVec2 pos, ImU32 colour, std::string_view line,
              const ImVec4& bounds, const ImVec4* fine_clip) {
  float x = pos.x;
  while (!line.empty() && x <= bounds.z) {
    const std::size_t end = run_end(line, kRunBytes);
    const char* begin = line.data();
    const bool last = end == line.size();
    // A run is measured only where its width counts: to place the next run,
    // or to leave out one that ends left of the clip rectangle. A short text
    // in view is drawn as it is.
    const bool measured = !last || x < bounds.x;
    const float width = measured ? font->CalcTextSizeA(pixels, FLT_MAX, 0.0f, begin, begin + end).x : 0.0f;
    if (!measured || x + width >= bounds.x) {
      list->AddText(font, pixels, ImVec2(x, pos.y), colour, begin, begin + end, 0.0f, fine_clip);
    }
    if (last) break;
    x += width;
    line.remove_prefix(end);
  }
}

}  // namespace

void add_text(ImDrawList* list, const ImFont* font, float pixels, ImVec2 pos, ImU32 colour, std::string_view text,
              const ImVec4* clip) {
  if (!font || text.empty() || (colour & IM_COL32_A_MASK) == 0) return;
  ImVec4 bounds = list->_CmdHeader.ClipRect;
  if (clip) {
    bounds = ImVec4(std::max(bounds.x, clip->x), std::max(bounds.y, clip->y), std::min(bounds.z, clip->z),
                    std::min(bounds.w, clip->w));
  }
  // Lines as the toolkit lays them out: a line feed starts the next one a
  // line's height lower, at the left.
  float y = pos.y;
  while (y <= bounds.w) {
    const std::size_t feed = text.find('\n');
    const std::string_view line = text.substr(0, feed);
    if (y + pixels >= bounds.y) add_line(list, font, pixels, ImVec2(pos.x, y), colour, line, bounds, clip);
    if (feed == std::string_view::npos) break;
    text.remove_prefix(feed + 1);
    y += pixels;
  }
}

void draw_text(ImDrawList* list, FontId id, ImVec2 pos, ImU32 colour, std::string_view text) {
  float pixels = id.size;
  ImFont* font = font_at(id, &pixels);
  if (!font) return;
  ui::TextProbe probe(list);
  add_text(list, font, pixels, pos, colour, text);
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