#include "theme/font_atlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <imgui_freetype.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <map>
#include <utility>

#include "json/value.h"
#include "platform/error_output.h"
#include "platform/mapped_file.h"
#include "util/control_pictures.h"
#include "util/utf8.h"

namespace orvane {

namespace {

// A set of code points, any of Unicode's (U+0000 to U+10FFFF): a bit each,
// on the heap (the sets are 136 KiB each, and the atlas's work holds a few at
// once).
class GlyphSet {
 public:
  GlyphSet() : words_(kWords, 0) {}
  static constexpr std::size_t size() { return kCodePoints; }
  bool test(std::size_t c) const { return c < kCodePoints && (words_[c / 64] >> (c % 64) & 1u) != 0; }
  void set(std::size_t c) {
    if (c < kCodePoints) words_[c / 64] |= std::uint64_t{1} << (c % 64);
  }
  std::size_t count() const {
    std::size_t n = 0;
    for (std::uint64_t w : words_) n += static_cast<std::size_t>(std::popcount(w));
    return n;
  }
  bool none() const {
    return std::all_of(words_.begin(), words_.end(), [](std::uint64_t w) { return w == 0; });
  }
  // The first code point in the set from `c` on; size() when there is none.
  std::size_t next(std::size_t c) const {
    for (std::size_t i = c / 64; c < kCodePoints; ++i, c = i * 64) {
      const std::uint64_t w = words_[i] >> (c % 64);
      if (w != 0) return c + static_cast<std::size_t>(std::countr_zero(w));
    }
    return kCodePoints;
  }
  GlyphSet& operator|=(const GlyphSet& o) {
    for (std::size_t i = 0; i < kWords; ++i) words_[i] |= o.words_[i];
    return *this;
  }
  GlyphSet& operator&=(const GlyphSet& o) {
    for (std::size_t i = 0; i < kWords; ++i) words_[i] &= o.words_[i];
    return *this;
  }
  // Takes the code points of `o` out of this set.
  GlyphSet& remove(const GlyphSet& o) {
    for (std::size_t i = 0; i < kWords; ++i) words_[i] &= ~o.words_[i];
    return *this;
  }
  friend GlyphSet operator|(GlyphSet a, const GlyphSet& b) { return a |= b; }
  friend GlyphSet operator&(GlyphSet a, const GlyphSet& b) { return a &= b; }
  bool operator==(const GlyphSet&) const = default;

 private:
  static constexpr std::size_t kCodePoints = 0x110000;
  static constexpr std::size_t kWords = kCodePoints / 64;
  std::vector<std::uint64_t> words_;
};

// The toolkit holds every character in one unit: nothing is cut to U+FFFD
// before it reaches the atlas or a text field.
static_assert(sizeof(ImWchar) == 4 && IM_UNICODE_CODEPOINT_MAX == 0x10FFFF,
              "Dear ImGui must be built with 32-bit characters (IMGUI_USE_WCHAR32)");

// The timecode family is baked once, large, and drawn at the size of the
// readouts, which follows the window's width.
constexpr float kTimecodeBakeSize = 72.0f;

// A new pixel scale is baked once it has held this long: a window being
// resized changes it with every frame.
constexpr std::chrono::milliseconds kScaleSettle{200};

// A pixel scale within this fraction of the one baked is drawn with the
// glyphs baked (see set_font_pixel_scale).
constexpr float kScaleTolerance = 0.02f;

// Sizes met while drawing are baked from the next frame on, up to this many.
constexpr std::size_t kMaxSizes = 64;

// The atlas is kept within about this many texels (4096 × 8192, one byte
// each): well inside what the rasterizer can pack (4096 × 32768) and what
// graphics drivers take as one texture. The characters of the program's
// own texts come first; the characters met in its data (a show's labels,
// deck and device names, log lines) fill what is left, in the order they
// were met, up to kMostDataGlyphs. A character beyond that is drawn as the
// replacement glyph. However many characters a show holds, a build then
// stays as quick as one with kMostDataGlyphs of them.
constexpr double kAtlasTexels = 4096.0 * 8192.0;
constexpr std::size_t kMostDataGlyphs = 2048;

const char* family_name(FontFamily f) {
  switch (f) {
    case FontFamily::Proportional:
      return kFamilyProportional;
    case FontFamily::Monospace:
      return kFamilyMonospace;
    case FontFamily::Bold:
      return kFamilyBold;
    case FontFamily::BoldMono:
      return kFamilyBoldMono;
    case FontFamily::Mixed:
      return kFamilyMixed;
    case FontFamily::Timecode:
      return kFamilyTimecode;
  }
  return kFamilyProportional;
}

// The sizes the main window and its rows draw in (a playing row draws in
// the bold families), baked from the start; the first is the default font.
// Sizes only some window uses are baked when it is first drawn.
std::vector<std::pair<FontFamily, float>> planned_sizes() {
  std::vector<std::pair<FontFamily, float>> sizes;
  for (float size : {kTextBody, kTextSmall, 12.5f, 13.0f, kTextButton, 15.0f, kTextHeading, 18.0f, 20.0f}) {
    sizes.emplace_back(FontFamily::Proportional, size);
  }
  for (float size : {kTextMonospace, 14.0f, 15.0f}) sizes.emplace_back(FontFamily::Monospace, size);
  for (float size : {kTextBody, kTextSmall, 12.5f, 13.0f, kTextButton, 18.0f}) {
    sizes.emplace_back(FontFamily::Bold, size);
  }
  for (float size : {kTextMonospace, 14.0f}) sizes.emplace_back(FontFamily::BoldMono, size);
  sizes.emplace_back(FontFamily::Mixed, 24.0f);
  sizes.emplace_back(FontFamily::Timecode, kTimecodeBakeSize);
  return sizes;
}

struct FontState {
  ImFontAtlas* atlas = nullptr;  // the atlas the bakes live in
  FontDefinitions defs;
  Language language = Language::TraditionalChinese;
  bool installed = false;
  bool need_build = false;
  GlyphSet base;       // ASCII, Latin-1, punctuation, the symbols of the texts
  GlyphSet language_texts;
  GlyphSet noted;      // characters the program met in its data
  // The same characters in the order they were met, and how many of those
  // beyond the language's texts the last build baked and had room for.
  std::vector<char32_t> noted_order;
  std::size_t data_baked = 0;
  std::size_t data_room = kMostDataGlyphs;
  // The (family, size) pairs to bake: the theme's sizes and those met while
  // drawing.
  std::vector<std::pair<FontFamily, float>> sizes;
  // Framebuffer pixels per point: the one drawn at, and the one the atlas
  // was baked at. Glyphs are always drawn one texel to one pixel.
  float pixel_scale = 1.0f;
  float baked_scale = 1.0f;
  // When the pixel scale last changed; set while a new scale waits to be
  // baked.
  std::optional<std::chrono::steady_clock::time_point> scale_changed_at;
  bool scale_settled = false;
  std::vector<Bake> bakes;
  // Glyph range lists handed to the atlas; they must outlive its build.
  std::deque<ImVector<ImWchar>> ranges;
  std::function<void()> upload;
};

FontState& state() {
  static FontState* s = [] {
    auto* created = new FontState();
    created->sizes = planned_sizes();
    return created;
  }();
  return *s;
}

void add_range(GlyphSet& set, std::uint32_t first, std::uint32_t last) {
  for (std::uint32_t c = first; c <= last && c < set.size(); ++c) set.set(c);
}

void add_text(GlyphSet& set, std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      ++i;
      continue;
    }
    std::size_t len = 1;
    const char32_t cp = decode_utf8(text, i, len);
    if (cp < set.size()) set.set(cp);
    i += len;
  }
}

GlyphSet base_glyphs() {
  GlyphSet set;
  add_range(set, 0x0020, 0x007E);  // ASCII
  add_range(set, 0x00A0, 0x00FF);  // Latin-1
  add_range(set, 0x2010, 0x203A);  // dashes, quotes, bullets, ellipsis
  // Single symbols the program's texts use. The letters of the current
  // language come with its texts; what else an operator types, a show holds
  // or Arena names is added when it turns up (note_text).
  for (char32_t c : {U'→', U'↻', U'−', U'⊘', U'⌘', U'⇧', U'─', U'▶', U'○', U'●', U'⚠', U'✓', U'✔', U'✗', U'✘',
                     U'⏸', U'⏵', U'⏹', U'\uFFFD'}) {
    set.set(c);
  }
  for (std::string_view name : language_names) add_text(set, name);
  return set;
}

// The characters of every text of `language`: the source texts for
// Traditional Chinese, the table's translations for the table languages; the
// English texts are Latin and symbols.
GlyphSet language_glyphs(Language language) {
  GlyphSet set;
  const bool source = language == Language::TraditionalChinese;
  const std::string_view json =
      translation_json(source ? Language::SimplifiedChinese : language);
  if (json.empty() || language == Language::English) return set;
  auto parsed = json::parse(json);
  if (!parsed.ok() || !parsed->is_object()) return set;
  for (const auto& [key, value] : parsed->as_object()) {
    if (source) {
      add_text(set, key);
    } else if (value.is_string()) {
      add_text(set, value.as_string());
    }
  }
  return set;
}

void build_ranges(const GlyphSet& set, ImVector<ImWchar>& out) {
  out.clear();
  for (std::size_t c = set.next(1); c < set.size(); c = set.next(c + 1)) {
    const std::size_t first = c;
    while (set.test(c + 1)) ++c;
    out.push_back(static_cast<ImWchar>(first));
    out.push_back(static_cast<ImWchar>(c));
  }
  out.push_back(0);
}

// What the atlas needs to know of one face: the ratio of its line height
// to its em, and which characters it has (looked up once per character).
struct FaceFacts {
  float line_per_em = 1.0f;
  GlyphSet known;
  GlyphSet has;
};

FT_Library freetype() {
  static FT_Library library = [] {
    FT_Library l = nullptr;
    return FT_Init_FreeType(&l) == 0 ? l : nullptr;
  }();
  return library;
}

// The facts of `entry`, its characters looked up for every one of `wanted`
// not looked up before. The face is opened only when something is new.
FaceFacts& face_facts(const FontEntry& entry, const GlyphSet& wanted) {
  static auto* cache = new std::map<std::pair<const unsigned char*, int>, FaceFacts>();
  const auto key = std::make_pair(entry.data, entry.face);
  auto [it, inserted] = cache->try_emplace(key);
  FaceFacts& facts = it->second;
  GlyphSet missing = wanted;
  missing.remove(facts.known);
  if (!inserted && missing.none()) return facts;
  FT_Face face = nullptr;
  if (!freetype() ||
      FT_New_Memory_Face(freetype(), entry.data, static_cast<FT_Long>(entry.size), entry.face, &face) != 0) {
    facts.known |= missing;  // an unreadable face has nothing
    return facts;
  }
  if (inserted && face->units_per_EM > 0 && face->ascender - face->descender > 0) {
    // The rasterizer sizes a font by its line height (ascender to
    // descender); sizes here are em sizes, as type is measured, so that a
    // CJK face (whose line is taller for its em) stands beside Latin text
    // at the same em.
    facts.line_per_em =
        static_cast<float>(face->ascender - face->descender) / static_cast<float>(face->units_per_EM);
  }
  for (std::size_t c = missing.next(0); c < missing.size(); c = missing.next(c + 1)) {
    if (FT_Get_Char_Index(face, static_cast<FT_ULong>(c)) != 0) facts.has.set(c);
  }
  facts.known |= missing;
  FT_Done_Face(face);
  return facts;
}

// Adds one family at one size: each of its faces, in family order, with the
// characters of `wanted` that no face before it has. A face that would add
// nothing is left out (the first stays: it gives the family its line), so
// the rasterizer opens only the faces that draw something.
ImFont* add_family(ImFontAtlas* atlas, const FontDefinitions& defs, FontFamily family, float pixels,
                   const GlyphSet& wanted, std::deque<ImVector<ImWchar>>& range_store) {
  ImFont* font = nullptr;
  const auto it = defs.families.find(family_name(family));
  std::vector<const FontEntry*> added;
  GlyphSet left = wanted;
  if (it != defs.families.end()) {
    for (const std::string& name : it->second) {
      const auto e = defs.entries.find(name);
      if (e == defs.entries.end() || !e->second.data) continue;
      const FontEntry& entry = e->second;
      // The same face at the same scale twice adds nothing.
      const bool repeated = std::any_of(added.begin(), added.end(), [&](const FontEntry* a) {
        return a->data == entry.data && a->face == entry.face && a->scale == entry.scale;
      });
      if (repeated) continue;
      FaceFacts& facts = face_facts(entry, left);
      GlyphSet mine = left & facts.has;
      if (font && mine.none()) continue;
      if (!font) mine.set(' ');  // the first face always draws at least the space
      left.remove(mine);
      range_store.emplace_back();
      build_ranges(mine, range_store.back());
      ImFontConfig cfg;
      cfg.MergeMode = font != nullptr;
      cfg.FontNo = entry.face;
      cfg.OversampleH = 1;
      cfg.OversampleV = 1;
      cfg.PixelSnapH = true;
      // Every glyph moves the pen on by at least a pixel: glyphs that take no
      // room (combining marks) would otherwise pile up at one place, all
      // inside any clip rectangle, and a text of nothing but such marks
      // would be drawn whole however long it is.
      cfg.GlyphMinAdvanceX = 1.0f;
      cfg.FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;
      // The atlas reads the mapped bytes in place: it would otherwise copy
      // every font file (tens of MB for a CJK collection) for every size.
      cfg.FontDataOwnedByAtlas = true;
      std::snprintf(cfg.Name, sizeof(cfg.Name), "%s %s %.1fpx", family_name(family), name.c_str(), pixels);
      ImFont* f = atlas->AddFontFromMemoryTTF(const_cast<unsigned char*>(entry.data), static_cast<int>(entry.size),
                                              pixels * entry.scale * facts.line_per_em, &cfg,
                                              range_store.back().Data);
      atlas->ConfigData.back().FontDataOwnedByAtlas = false;
      if (!font) font = f;
      added.push_back(&entry);
    }
  }
  if (!font) {
    ImFontConfig cfg;
    cfg.SizePixels = pixels;
    font = atlas->AddFontDefault(&cfg);
  }
  return font;
}

// The pixel heights the rasterizer renders the faces of a bake at, which
// it cuts to whole pixels: two scales with the same heights for every bake
// give the same atlas.
std::vector<int> raster_heights(const FontState& s, float pixel_scale) {
  std::vector<int> heights;
  const GlyphSet none;
  for (const auto& [family, size] : s.sizes) {
    const auto it = s.defs.families.find(family_name(family));
    if (it == s.defs.families.end()) continue;
    for (const std::string& name : it->second) {
      const auto e = s.defs.entries.find(name);
      if (e == s.defs.entries.end() || !e->second.data) continue;
      const float line = face_facts(e->second, none).line_per_em;
      heights.push_back(static_cast<int>(size * pixel_scale * e->second.scale * line));
    }
  }
  return heights;
}

// The texels one character takes in the atlas at most, over every bake but
// the timecode's, at `pixel_scale`: its em square with the padding. CJK
// glyphs fill their em; most others take less.
double texels_per_character(const FontState& s, float pixel_scale) {
  double texels = 0.0;
  for (const auto& [family, size] : s.sizes) {
    if (family == FontFamily::Timecode) continue;
    const double side = std::ceil(static_cast<double>(size) * pixel_scale) + 2.0;
    texels += side * side;
  }
  return texels;
}

// How many characters of the program's data the atlas has room for beside
// `own` characters of its own texts, at `pixel_scale`.
std::size_t data_glyph_room(const FontState& s, std::size_t own, float pixel_scale) {
  const double per = texels_per_character(s, pixel_scale);
  const double timecode_side = std::ceil(kTimecodeBakeSize * pixel_scale) + 2.0;
  const double left = kAtlasTexels - static_cast<double>(own) * per - 16.0 * timecode_side * timecode_side;
  if (!(per > 0.0) || !(left > 0.0)) return 0;
  return static_cast<std::size_t>(std::min(left / per, static_cast<double>(kMostDataGlyphs)));
}

// Every baked font draws one texel to one framebuffer pixel. The bakes of
// an atlas that is gone are left alone (a new one starts without fonts).
void set_base_scales(FontState& s) {
  const ImFontAtlas* atlas = ImGui::GetCurrentContext() ? ImGui::GetIO().Fonts : nullptr;
  if (!atlas || atlas != s.atlas || atlas->Fonts.empty()) return;
  for (Bake& bake : s.bakes) {
    if (bake.font) bake.font->Scale = 1.0f / s.pixel_scale;
  }
}

}  // namespace

void install_fonts() {
  FontState& s = state();
  s.language = current_language();
  if (static_cast<std::uint8_t>(s.language) >= kLanguageCount) s.language = Language::TraditionalChinese;
  std::string report;
  FontDefinitions defs = font_definitions(s.language, system_font_locator(), report);
  write_error_text(report);
  if (!s.installed) s.base = base_glyphs();
  GlyphSet language_texts = language_glyphs(s.language);
  // Nothing to bake again when neither the fonts nor the characters changed.
  if (!s.installed || !(defs == s.defs) || language_texts != s.language_texts) s.need_build = true;
  s.defs = std::move(defs);
  s.language_texts = language_texts;
  s.installed = true;
}

Language installed_fonts_language() { return state().language; }

void note_char(std::uint32_t codepoint) {
  FontState& s = state();
  if (codepoint >= s.noted.size() || codepoint < 0x80) return;
  if (s.base.test(codepoint) || s.noted.test(codepoint)) return;
  // Kept also when the current language's texts have it: the text may stay
  // on screen after a switch to another language.
  s.noted.set(codepoint);
  s.noted_order.push_back(static_cast<char32_t>(codepoint));
  // Baked with the next build while the atlas has room for it; beyond that
  // a build would add nothing.
  if (!s.language_texts.test(codepoint) && s.data_baked < s.data_room) s.need_build = true;
}

void note_text(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      // A field shows a control character as its picture.
      if (is_control_character(byte)) note_char(control_picture(byte));
      ++i;
      continue;
    }
    std::size_t len = 1;
    note_char(decode_utf8(text, i, len));
    i += len;
  }
}

namespace {

// True when the pixel scale drawn at is one the atlas should be baked at
// (also once it has settled, see kScaleSettle).
bool scale_build_due(FontState& s) {
  if (!s.scale_changed_at) return false;
  if (!s.scale_settled && std::chrono::steady_clock::now() - *s.scale_changed_at < kScaleSettle) return false;
  return true;
}

}  // namespace

bool fonts_need_build() {
  FontState& s = state();
  // A new atlas may take the place of one that is gone: it has no fonts yet.
  const ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  return !s.installed || s.need_build || s.atlas != atlas || atlas->Fonts.empty() || scale_build_due(s);
}

void set_font_pixel_scale(float pixels_per_point, bool settled) {
  FontState& s = state();
  if (!(pixels_per_point > 0.0f) || !std::isfinite(pixels_per_point)) pixels_per_point = 1.0f;
  if (pixels_per_point != s.pixel_scale) {
    s.pixel_scale = pixels_per_point;
    set_base_scales(s);
    s.scale_changed_at.reset();
    s.scale_settled = false;
    // The atlas is baked again only when the rasterizer would draw its
    // glyphs at other sizes, and not for a change smaller than its own
    // rounding to whole pixels: the glyphs baked are drawn unscaled either
    // way, a fraction of a pixel larger or smaller.
    const bool far = std::fabs(s.pixel_scale / s.baked_scale - 1.0f) > kScaleTolerance;
    if (s.installed && far && raster_heights(s, s.pixel_scale) != raster_heights(s, s.baked_scale)) {
      s.scale_changed_at = std::chrono::steady_clock::now();
    }
  }
  if (settled && s.scale_changed_at) s.scale_settled = true;
}

float font_pixel_scale() { return state().pixel_scale; }

std::optional<std::chrono::milliseconds> font_scale_settles_in() {
  FontState& s = state();
  if (!s.scale_changed_at) return std::nullopt;
  const auto left = kScaleSettle - (std::chrono::steady_clock::now() - *s.scale_changed_at);
  return std::max(std::chrono::milliseconds(0), std::chrono::ceil<std::chrono::milliseconds>(left));
}

void set_font_texture_hook(std::function<void()> upload) { state().upload = std::move(upload); }

void forget_font_atlas() {
  FontState& s = state();
  s.atlas = nullptr;
  s.bakes.clear();
}

bool build_fonts_if_needed() {
  FontState& s = state();
  if (!s.installed) install_fonts();
  if (!fonts_need_build()) return false;
  s.need_build = false;
  s.scale_changed_at.reset();
  s.scale_settled = false;
  s.baked_scale = s.pixel_scale;

  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  s.atlas = atlas;
  atlas->Clear();
  atlas->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  // Lines are drawn as shapes, not from textures: every textured quad of the
  // atlas that is not the white pixel is then a glyph (see
  // snap_text_to_pixels).
  atlas->Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight | ImFontAtlasFlags_NoBakedLines;
  atlas->TexGlyphPadding = 1;

  // Every family but the timecode's draws texts of the current language
  // (hints in fields, captions of playing rows, the banner), so each holds
  // all of them; then the characters met in the program's data, in the
  // order met, as many as the atlas has room for.
  GlyphSet ui_set = s.base | s.language_texts;
  s.data_room = data_glyph_room(s, ui_set.count(), s.baked_scale);
  s.data_baked = 0;
  for (char32_t c : s.noted_order) {
    if (ui_set.test(c)) continue;
    if (s.data_baked == s.data_room) break;
    ui_set.set(c);
    ++s.data_baked;
  }
  GlyphSet timecode_set;
  for (char c : std::string_view(" -0123456789:;")) timecode_set.set(static_cast<unsigned char>(c));

  s.ranges.clear();
  s.bakes.clear();
  for (const auto& [family, size] : s.sizes) {
    Bake bake{family, size};
    const GlyphSet& wanted = family == FontFamily::Timecode ? timecode_set : ui_set;
    bake.font = add_family(atlas, s.defs, family, size * s.baked_scale, wanted, s.ranges);
    s.bakes.push_back(bake);
  }
  atlas->Build();
  for (const Bake& bake : s.bakes) {
    if (bake.font) draw_stand_ins_as_pictures(bake.font);
  }
  set_base_scales(s);
  ImGui::GetIO().FontDefault = s.bakes.front().font;
  if (s.upload) s.upload();
  // The glyphs are baked: the font files' pages the rasterizer read go back to
  // the page cache (they are read again from the file on the next build), and
  // the rasterizer's freed working memory back to the system.
  release_font_pages();
  return_free_memory();
  return true;
}

void draw_stand_ins_as_pictures(ImFont* font) {
  for (unsigned c = 0; c <= 0x7F; ++c) {
    const auto byte = static_cast<unsigned char>(c);
    if (!is_control_character(byte)) continue;
    const char32_t picture = control_picture(byte);
    if (!font->FindGlyphNoFallback(static_cast<ImWchar>(picture))) continue;
    font->AddRemapChar(static_cast<ImWchar>(usual_stand_in(byte)), static_cast<ImWchar>(picture));
  }
}

bool family_has_glyph(FontFamily family, std::uint32_t codepoint) {
  bool any = false;
  for (const Bake& bake : state().bakes) {
    if (bake.family != family || !bake.font) continue;
    if (!bake.font->FindGlyphNoFallback(static_cast<ImWchar>(codepoint))) return false;
    any = true;
  }
  return any;
}

const Bake* nearest_bake(FontFamily family, float size) {
  FontState& s = state();
  const Bake* best = nullptr;
  for (const Bake& bake : s.bakes) {
    if (bake.family != family || !bake.font) continue;
    if (bake.size == size) return &bake;
    if (!best) {
      best = &bake;
      continue;
    }
    const bool fits = bake.size >= size;
    const bool best_fits = best->size >= size;
    if ((fits && (!best_fits || bake.size < best->size)) || (!fits && !best_fits && bake.size > best->size)) {
      best = &bake;
    }
  }
  if (family != FontFamily::Timecode && size > 0.0f && s.sizes.size() < kMaxSizes) {
    const std::pair<FontFamily, float> wanted(family, size);
    if (std::find(s.sizes.begin(), s.sizes.end(), wanted) == s.sizes.end()) {
      s.sizes.push_back(wanted);
      s.need_build = true;
    }
  }
  return best;
}

}  // namespace orvane
