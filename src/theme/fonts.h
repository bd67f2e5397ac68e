#pragma once

// The program's fonts. It ships none: fonts are found among the system's font
// files, by the fixed lists of the macOS and Windows paths first and then by
// this system's equivalents (find_system_font), and installed as named entries and
// families. A family is an ordered list of entries; a character is drawn from
// the first entry that has it.
//
// Dear ImGui bakes glyphs ahead into one atlas, so the atlas holds the
// characters that can be shown: Latin (with Vietnamese), the symbols, the
// texts of the current language and the characters the program has been
// told about (note_text), in every family that draws text. A character that
// turns up later is added and the atlas rebuilt between frames, before the
// frame that draws it. The characters told about are baked in the order
// they were met, as many as a bounded atlas has room for; those beyond it
// are drawn as the replacement glyph. Each family is baked at the sizes it is drawn at, in
// framebuffer pixels (the zoom included), so that text is as sharp at every
// zoom; a size first met while drawing is baked from the next frame on.
//
// Where each part lives: the font definitions and the system's fonts that
// feed them in fonts.cpp (the font files themselves are read by
// font_files.cpp); the atlas, its glyph set and its bakes in font_atlas.cpp;
// measuring and drawing text with the baked fonts, and the font scopes, in
// text_drawing.cpp.

#include <imgui.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "i18n/tr.h"
#include "platform/font_dirs.h"
#include "theme/font_files.h"

namespace orvane {

// ---- font definitions

inline constexpr char kFamilyProportional[] = "proportional";
inline constexpr char kFamilyMonospace[] = "monospace";
inline constexpr char kFamilyBold[] = "bold";
inline constexpr char kFamilyBoldMono[] = "bold-mono";
inline constexpr char kFamilyMixed[] = "mixed";
inline constexpr char kFamilyTimecode[] = "timecode";

struct FontDefinitions {
  std::map<std::string, FontEntry> entries;
  std::map<std::string, std::vector<std::string>> families;
  bool operator==(const FontDefinitions&) const = default;
};

struct FoundFont {
  std::filesystem::path path;
  FontEntry entry;
};

// Where font_definitions looks for fonts; tests supply their own.
class FontLocator {
 public:
  virtual ~FontLocator() = default;
  virtual std::optional<FontEntry> file(const std::filesystem::path& path) = 0;
  virtual std::optional<FontEntry> ttc_face(const std::filesystem::path& path, std::string_view name_part) = 0;
  // The path exists and is not a folder.
  virtual bool is_file(const std::filesystem::path& path) = 0;
  // The first "PingFang.ttc" below /System/Library/AssetsV2, four levels deep.
  virtual std::optional<std::filesystem::path> find_asset_pingfang() = 0;
  virtual std::optional<FoundFont> system_font(SystemFont which) = 0;
};

// The locator over the real file system and this system's fonts
// (find_system_font).
FontLocator& system_font_locator();

// Builds the definitions for `language`. The lines meant for standard error
// are appended to `report`.
FontDefinitions font_definitions(Language language, FontLocator& locator, std::string& report);

// ---- the fonts installed into the GUI

enum class FontFamily : std::uint8_t { Proportional, Monospace, Bold, BoldMono, Mixed, Timecode };

// A font of one family at one size, as other code keeps it.
struct FontId {
  FontFamily family = FontFamily::Proportional;
  float size = 14.0f;
};

// Text sizes of the theme.
inline constexpr float kTextBody = 14.0f;
inline constexpr float kTextButton = 13.5f;
inline constexpr float kTextSmall = 12.0f;
inline constexpr float kTextHeading = 16.0f;
inline constexpr float kTextMonospace = 13.0f;

// Reads the current language, builds the definitions and asks for the atlas
// to be built before the next frame. Font problems go to standard error only.
void install_fonts();

// The language the installed fonts were built for.
Language installed_fonts_language();

// Makes the characters of `text` drawable from the next frame on, while the
// atlas has room for them (GUI thread).
void note_text(std::string_view text);
void note_char(std::uint32_t codepoint);

// True when the atlas must be built before the next frame.
bool fonts_need_build();

// How many framebuffer pixels one point covers in the frames to come (the
// zoom times the display's own scale). Glyphs are baked at the size they are
// shown at and drawn one texel to one pixel. A new scale whose glyphs differ
// (by more than 2 %) is baked once it has held for a short while (a window
// being resized changes it every frame), or at the next build when
// `settled`; until then the glyphs of the last bake are drawn, unscaled.
void set_font_pixel_scale(float pixels_per_point, bool settled = false);
float font_pixel_scale();
// While a new scale waits to be baked: how long until it is due.
std::optional<std::chrono::milliseconds> font_scale_settles_in();

// Builds the atlas when it must be (between frames only) and hands it to the
// renderer through the texture hook. Returns true when it built.
bool build_fonts_if_needed();

// How the renderer takes a new atlas; none when drawing headless.
void set_font_texture_hook(std::function<void()> upload);

// The toolkit's context, and with it the atlas the fonts are baked in, is
// about to go: a later context's atlas is built anew, also where it takes
// the same place in memory.
void forget_font_atlas();

// Makes `font` draw the usual stand-in of each control character (what a
// text field shows in its place, util/control_pictures.h) as the control
// character's picture, where `font` has the picture; elsewhere it stays the
// mark of a missing character. Done for every font the atlas bakes.
void draw_stand_ins_as_pictures(ImFont* font);

// True when `codepoint` has a glyph of its own in the family (at every size
// baked), not the replacement.
bool family_has_glyph(FontFamily family, std::uint32_t codepoint);

// ---- measuring and drawing text

// The baked font nearest to `size` in `family` and the scale that draws it at
// `size`.
ImFont* baked_font(FontFamily family, float size, float* scale);

// `timecode_font(size)`: the font id of that size in family "timecode".
FontId timecode_font(float size);

// Lays `text` out on one line in `font`.
ImVec2 text_size(FontId font, std::string_view text);
// Draws `text` with its top-left corner at `pos`.
void draw_text(ImDrawList* list, FontId font, ImVec2 pos, ImU32 colour, std::string_view text);

// Draws `text` as ImDrawList::AddText does, clipped to `clip` (none: the
// list's own clip rectangle), but never more glyphs in one go than one draw
// list's 16-bit indices can reach: the toolkit writes a text's glyphs as one
// run, so a run past 16,384 glyphs would overflow its indices (an assertion
// on one system, garbled triangles on the other). Lines wholly outside the
// clip rectangle are skipped, and so are the parts of a line left or right
// of it. Every text the panels paint themselves is drawn through here.
void add_text(ImDrawList* list, const ImFont* font, float pixels, ImVec2 pos, ImU32 colour, std::string_view text,
              const ImVec4* clip = nullptr);

// Uses a family and size for the widgets drawn while the scope lives. Scopes
// nest.
class FontScope {
 public:
  FontScope(FontFamily family, float size);
  explicit FontScope(FontId font) : FontScope(font.family, font.size) {}
  ~FontScope();
  FontScope(const FontScope&) = delete;
  FontScope& operator=(const FontScope&) = delete;

 private:
  ImFont* font_ = nullptr;
  float saved_scale_ = 1.0f;
};

// While it lives, the proportional family draws from "bold" and the
// monospace family from "bold-mono" (the rows of playing cues); widgets
// without a scope of their own draw at `size`.
class BoldScope {
 public:
  explicit BoldScope(float size = kTextBody);
  ~BoldScope();
  BoldScope(const BoldScope&) = delete;
  BoldScope& operator=(const BoldScope&) = delete;

 private:
  bool saved_ = false;
  FontScope body_;
};

}  // namespace orvane
