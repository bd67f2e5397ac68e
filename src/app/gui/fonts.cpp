/*
 * Builds the ImGui font atlas from fonts that fontconfig finds: a 15-pixel body font covering the
 * default Latin set, extra Unicode blocks and every character of the translation tables, and a
 * 56-pixel bold monospace font with a small range list for the timecode. match_font turns a
 * pattern into a file and face index; timecode_font hands out what install_fonts stored.
 */
#include "app/gui/fonts.h"

#include <fontconfig/fontconfig.h>
#include <imgui_freetype.h>

#include <cstdio>
#include <optional>
#include <string>

#include "i18n/tr.h"

namespace orvane {
namespace {

ImFont* g_timecode_font = nullptr;

struct FontFile {
  std::string path;
  int index = 0;
};

// Empty when fontconfig cannot start, the pattern does not parse or the match has no file; both
// patterns are destroyed on every path after the parse.
std::optional<FontFile> match_font(const char* pattern) {
  if (!FcInit()) return std::nullopt;
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
  if (!pat) return std::nullopt;
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pat, &result);
  FcPatternDestroy(pat);
  if (!match) return std::nullopt;
  std::optional<FontFile> found;
  FcChar8* file = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
    FontFile f;
    f.path = reinterpret_cast<const char*>(file);
    int index = 0;
    // The face inside a collection file; it stays 0 when the match gives none.
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) f.index = index;
    found = f;
  }
  FcPatternDestroy(match);
  return found;
}

}  // namespace

void install_fonts() {
  ImGuiIO& io = ImGui::GetIO();
  io.Fonts->Clear();
  io.Fonts->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();

  // The glyphs of every text the program can show: Latin (with Vietnamese),
  // punctuation and symbols, and each character of the translation tables,
  // whose keys are the Chinese source texts.
  static ImVector<ImWchar> ranges;
  // Static because the atlas keeps the pointer to the range list until it is built; cleared so a
  // rebuild starts afresh.
  ranges.clear();
  ImFontGlyphRangesBuilder builder;
  builder.AddRanges(io.Fonts->GetGlyphRangesDefault());
  static const ImWchar extra[] = {0x0100, 0x024F, 0x0300, 0x036F, 0x1EA0, 0x1EFF, 0x2000, 0x206F, 0x2190, 0x21FF,
                                  0x2500, 0x25FF, 0x2600, 0x26FF, 0x3000, 0x30FF, 0xFF00, 0xFFEF, 0};
  builder.AddRanges(extra);
  // The raw table text adds each character it holds, keys and values alike.
  for (Language lang : {Language::SimplifiedChinese, Language::Japanese, Language::Korean, Language::Vietnamese}) {
    const std::string_view table = translation_json(lang);
    builder.AddText(table.data(), table.data() + table.size());
  }
  builder.BuildRanges(&ranges);

  ImFontConfig body;
  body.OversampleH = 1;
  std::optional<FontFile> sans = match_font("sans-serif:lang=zh-tw");
  ImFont* body_font = nullptr;
  if (sans) {
    body.FontNo = sans->index;
    body_font = io.Fonts->AddFontFromFileTTF(sans->path.c_str(), 15.0f, &body, ranges.Data);
  }
  // A font that is not found and a file that fails to load both fall back to the default font.
  if (!body_font) {
    std::fprintf(stderr, "找不到可顯示中文的字型\n");
    io.Fonts->AddFontDefault();
  }

  static const ImWchar digits[] = {0x0020, 0x003B, 0x2014, 0x2014, 0};
  std::optional<FontFile> mono = match_font("monospace:bold");
  // Reset first so that after a rebuild without a monospace font, timecode_font falls back to the
  // current font.
  g_timecode_font = nullptr;
  if (mono) {
    ImFontConfig big;
    big.FontNo = mono->index;
    g_timecode_font = io.Fonts->AddFontFromFileTTF(mono->path.c_str(), 56.0f, &big, digits);
  }
}

ImFont* timecode_font() { return g_timecode_font ? g_timecode_font : ImGui::GetFont(); }

}  // namespace orvane
