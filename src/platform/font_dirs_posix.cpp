/*
 * Finds fonts on Linux through fontconfig and leaves fixed paths as they are. find_system_font
 * gives each role a pattern, a character the font must hold and whether it must be bold.
 * fontconfig_font runs one match and then checks it, since fontconfig returns its closest font
 * even when none fits.
 */
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include "platform/font_dirs.h"

namespace orvane {

namespace {

// One fontconfig query: the best font for `pattern` that has `probe` and, for
// the bold roles, is bold; a file that cannot be read counts as none.
std::optional<SystemFontFile> fontconfig_font(const char* pattern, char32_t probe, bool want_bold) {
  // FcInit runs once, on the first call, under the language's thread-safe static initialisation;
  // if it fails, every later query gives none.
  static const bool initialised = FcInit();
  if (!initialised) return std::nullopt;
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
  if (!pat) return std::nullopt;
  // Both substitutions come before FcFontMatch, so that configured aliases and defaults such as
  // size and weight are filled in.
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pat, &result);
  FcPatternDestroy(pat);
  if (!match) return std::nullopt;
  std::optional<SystemFontFile> found;
  FcChar8* file = nullptr;
  FcCharSet* chars = nullptr;
  int index = 0;
  int weight = 0;
  // The file string and the character set point into match and are freed with it, so they are read
  // before FcPatternDestroy.
  const bool has_file = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
  const bool has_probe = FcPatternGetCharSet(match, FC_CHARSET, 0, &chars) == FcResultMatch && chars &&
                         FcCharSetHasChar(chars, static_cast<FcChar32>(probe));
  // A font without an index keeps face 0; a missing weight stays 0 and so fails the bold check.
  FcPatternGetInteger(match, FC_INDEX, 0, &index);
  FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
  const bool weight_ok = !want_bold || weight >= FC_WEIGHT_DEMIBOLD;
  if (has_file && has_probe && weight_ok && ::access(reinterpret_cast<const char*>(file), R_OK) == 0) {
    found = SystemFontFile{std::filesystem::path(reinterpret_cast<const char*>(file)), index};
  }
  FcPatternDestroy(match);
  return found;
}

}  // namespace

std::optional<SystemFontFile> find_system_font(SystemFont which) {
  switch (which) {
    case SystemFont::Sans:
      return fontconfig_font("DejaVu Sans", U'A', false);
    case SystemFont::Mono: {
      std::optional<SystemFontFile> hack = fontconfig_font("Hack", U'0', false);
      // Only a file whose name starts with "Hack" counts, since fontconfig answers with another
      // monospace font when Hack is not installed.
      if (hack && hack->path.filename().string().rfind("Hack", 0) == 0) return hack;
      return fontconfig_font("DejaVu Sans Mono", U'0', false);
    }
    case SystemFont::Ui:
      return fontconfig_font("sans-serif:lang=en", U'A', false);
    case SystemFont::Cjk:
      return fontconfig_font("sans-serif:lang=zh-tw", U'體', false);
    case SystemFont::SimplifiedChinese:
      return fontconfig_font("sans-serif:lang=zh-cn", U'体', false);
    case SystemFont::Japanese:
      return fontconfig_font("sans-serif:lang=ja", U'あ', false);
    case SystemFont::Korean:
      return fontconfig_font("sans-serif:lang=ko", U'한', false);
    case SystemFont::BoldSimplifiedChinese:
      return fontconfig_font("sans-serif:lang=zh-cn:weight=bold", U'体', true);
    case SystemFont::BoldJapanese:
      return fontconfig_font("sans-serif:lang=ja:weight=bold", U'あ', true);
    case SystemFont::BoldKorean:
      return fontconfig_font("sans-serif:lang=ko:weight=bold", U'한', true);
    case SystemFont::BoldCjk:
      return fontconfig_font("sans-serif:lang=zh-tw:weight=bold", U'體', true);
    case SystemFont::Emoji:
      // Symbola draws emoji as outlines, in one colour as every other glyph;
      // the colour emoji fonts hold pictures the atlas does not take.
      return fontconfig_font("Symbola", U'\U0001F386', false);
    case SystemFont::BoldMono: {
      std::optional<SystemFontFile> hack = fontconfig_font("Hack:weight=bold", U'0', true);
      if (hack) return hack;
      return fontconfig_font("DejaVu Sans Mono:weight=bold", U'0', true);
    }
  }
  return std::nullopt;
}

std::filesystem::path fixed_font_path(const std::filesystem::path& fixed) { return fixed; }

}  // namespace orvane
