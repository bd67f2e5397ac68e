// Which fonts the program installs in which families, and that every text it
// can show draws with real glyphs.

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "i18n/catalogue.h"
#include "json/value.h"
#include "support/many_characters.h"
#include "support/this_system.h"
#include "support/ui/ui_driver.h"
#include "theme/fonts.h"
#include "util/control_pictures.h"
#include "util/utf8.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using Families = std::map<std::string, std::vector<std::string>>;

// Restores the UI language after a test.
struct LanguageScope {
  Language saved = current_language();
  ~LanguageScope() { set_language(saved); }
};

// Fonts that exist only in the test: every entry gets data of its own, so
// that the definitions can be told apart.
class FakeLocator final : public FontLocator {
 public:
  void add_file(const std::string& path) { files_[path] = next_entry(); }
  void add_face(const std::string& path, const std::string& name_part, int face) {
    if (!files_.count(path)) add_file(path);
    faces_[{path, name_part}] = face;
  }
  void add_system(SystemFont which, const std::string& path, int face = 0) {
    FontEntry e = next_entry();
    e.face = face;
    system_[which] = FoundFont{path, e};
  }

  std::optional<FontEntry> file(const fs::path& path) override {
    auto it = files_.find(path.string());
    if (it == files_.end()) return std::nullopt;
    return it->second;
  }
  std::optional<FontEntry> ttc_face(const fs::path& path, std::string_view name_part) override {
    auto it = faces_.find({path.string(), std::string(name_part)});
    if (it == faces_.end()) return std::nullopt;
    FontEntry e = files_.at(path.string());
    e.face = it->second;
    return e;
  }
  bool is_file(const fs::path& path) override { return files_.count(path.string()) > 0; }
  std::optional<fs::path> find_asset_pingfang() override { return asset_; }
  std::optional<FoundFont> system_font(SystemFont which) override {
    auto it = system_.find(which);
    if (it == system_.end()) return std::nullopt;
    return it->second;
  }

  std::optional<fs::path> asset_;

 private:
  FontEntry next_entry() {
    FontEntry e;
    e.data = &bytes_[count_++];
    e.size = 1;
    return e;
  }
  unsigned char bytes_[64] = {};
  int count_ = 0;
  std::map<std::string, FontEntry> files_;
  std::map<std::pair<std::string, std::string>, int> faces_;
  std::map<SystemFont, FoundFont> system_;
};

// This system's fonts as the real locator finds them on a machine with the
// Noto CJK, DejaVu, Hack and Symbola fonts.
void add_linux_fonts(FakeLocator& l) {
  const std::string noto = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
  const std::string noto_bold = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";
  l.add_system(SystemFont::Sans, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  l.add_system(SystemFont::Mono, "/usr/share/fonts/truetype/hack/Hack-Regular.ttf");
  l.add_system(SystemFont::Ui, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  l.add_system(SystemFont::Cjk, noto, 3);
  l.add_system(SystemFont::SimplifiedChinese, noto, 2);
  l.add_system(SystemFont::Japanese, noto, 0);
  l.add_system(SystemFont::Korean, noto, 1);
  l.add_system(SystemFont::BoldSimplifiedChinese, noto_bold, 2);
  l.add_system(SystemFont::BoldJapanese, noto_bold, 0);
  l.add_system(SystemFont::BoldKorean, noto_bold, 1);
  l.add_system(SystemFont::BoldCjk, noto_bold, 3);
  l.add_system(SystemFont::BoldMono, "/usr/share/fonts/truetype/hack/Hack-Bold.ttf");
  l.add_system(SystemFont::Emoji, "/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf");
}

void add_windows_fonts(FakeLocator& l) {
  l.add_file("C:/Windows/Fonts/segoeui.ttf");
  l.add_file("C:/Windows/Fonts/msjh.ttc");
  l.add_face("C:/Windows/Fonts/msjhbd.ttc", "Bold", 0);
  l.add_face("C:/Windows/Fonts/YuGothM.ttc", "Yu Gothic", 0);
  l.add_face("C:/Windows/Fonts/YuGothB.ttc", "Yu Gothic", 0);
  l.add_file("C:/Windows/Fonts/malgun.ttf");
  l.add_file("C:/Windows/Fonts/malgunbd.ttf");
  l.add_file("C:/Windows/Fonts/consolab.ttf");
}

TEST(FontDefinitions, FamiliesForEachLanguageAndSetOfFonts) {
  const std::vector<std::string> with_all_tc = {"ui", "sans", "cjk", "hangul"};
  struct Case {
    const char* what;
    Language language;
    void (*fonts)(FakeLocator&);
    Families want;
  };
  const Case cases[] = {
      {"this system, Traditional Chinese", Language::TraditionalChinese, add_linux_fonts,
       {{"proportional", {"ui", "sans", "cjk", "hangul", "emoji"}},
        {"monospace", {"Hack", "ui", "sans", "cjk", "hangul", "emoji"}},
        {"bold", {"bold-cjk", "ui", "sans", "cjk", "hangul", "emoji"}},
        {"bold-mono", {"bold-mono", "bold-cjk", "Hack", "ui", "sans", "cjk", "hangul", "emoji"}},
        {"mixed", {"ui", "sans", "cjk-mixed", "hangul-mixed", "emoji"}},
        {"timecode", {"Hack"}}}},
      {"this system, Japanese", Language::Japanese, add_linux_fonts,
       {{"proportional", {"ui", "sans", "lang", "cjk", "hangul", "emoji"}},
        {"monospace", {"Hack", "ui", "sans", "lang", "cjk", "hangul", "emoji"}},
        {"bold", {"bold-lang", "bold-cjk", "ui", "sans", "lang", "cjk", "hangul", "emoji"}},
        {"bold-mono", {"bold-mono", "bold-lang", "bold-cjk", "Hack", "ui", "sans", "lang", "cjk", "hangul", "emoji"}},
        {"mixed", {"ui", "sans", "lang-mixed", "cjk-mixed", "hangul-mixed", "emoji"}},
        {"timecode", {"Hack"}}}},
      {"this system, English", Language::English, add_linux_fonts,
       {{"proportional", {"ui", "sans", "cjk", "hangul", "emoji"}},
        {"monospace", {"Hack", "ui", "sans", "cjk", "hangul", "emoji"}},
        {"bold", {"bold-cjk", "ui", "sans", "cjk", "hangul", "emoji"}},
        {"bold-mono", {"bold-mono", "bold-cjk", "Hack", "ui", "sans", "cjk", "hangul", "emoji"}},
        {"mixed", {"ui", "sans", "cjk-mixed", "hangul-mixed", "emoji"}},
        {"timecode", {"Hack"}}}},
      {"Windows fonts, Korean", Language::Korean, add_windows_fonts,
       {{"proportional", {"ui", "lang", "cjk", "hangul"}},
        {"monospace", {"ui", "lang", "cjk", "hangul"}},
        {"bold", {"bold-lang", "bold-cjk", "ui", "lang", "cjk", "hangul"}},
        {"bold-mono", {"bold-mono", "bold-lang", "bold-cjk", "ui", "lang", "cjk", "hangul"}},
        {"mixed", {"ui", "lang-mixed", "cjk-mixed", "hangul-mixed"}},
        {"timecode", {"Hack"}}}},
      {"no fonts at all", Language::Japanese, [](FakeLocator&) {},
       {{"proportional", {}},
        {"monospace", {}},
        {"bold", {}},
        {"bold-mono", {}},
        {"mixed", {}},
        {"timecode", {"Hack"}}}},
  };
  for (const Case& c : cases) {
    FakeLocator locator;
    c.fonts(locator);
    std::string report;
    const FontDefinitions defs = font_definitions(c.language, locator, report);
    EXPECT_EQ(defs.families, c.want) << c.what;
    for (const auto& [family, names] : defs.families) {
      if (family == "timecode") continue;
      for (const std::string& name : names) EXPECT_TRUE(defs.entries.count(name)) << c.what << ": " << name;
    }
  }
}

TEST(FontDefinitions, WindowsCollectionsGiveTheirFacesWithoutWarnings) {
  FakeLocator locator;
  add_windows_fonts(locator);
  std::string report;
  const FontDefinitions defs = font_definitions(Language::TraditionalChinese, locator, report);
  EXPECT_EQ(report, "中文字型：C:/Windows/Fonts/msjh.ttc\n");
  EXPECT_EQ(defs.entries.at("cjk").face, 0);
  EXPECT_EQ(defs.entries.at("bold-cjk"), *locator.ttc_face("C:/Windows/Fonts/msjhbd.ttc", "Bold"));
  EXPECT_FLOAT_EQ(defs.entries.at("cjk-mixed").scale, 0.88f);
  EXPECT_EQ(defs.entries.at("cjk-mixed").data, defs.entries.at("cjk").data);
}

TEST(FontDefinitions, MissingFontsAreReportedAndLeftOut) {
  // No CJK collection anywhere, but the Japanese UI font of Windows.
  FakeLocator locator;
  locator.add_face("C:/Windows/Fonts/meiryo.ttc", "Meiryo", 0);
  std::string report;
  const FontDefinitions defs = font_definitions(Language::Japanese, locator, report);
  EXPECT_EQ(report,
            "✗ 找不到中文字型，介面上的中文會顯示成方框。找過：[\"/System/Library/Fonts/PingFang.ttc\", "
            "\"/System/Library/Fonts/Hiragino Sans GB.ttc\", \"/System/Library/Fonts/STHeiti Medium.ttc\", "
            "\"C:/Windows/Fonts/msjh.ttc\", \"C:/Windows/Fonts/msyh.ttc\", \"C:/Windows/Fonts/simhei.ttf\"]\n"
            "✗ 找不到粗體字型，播放中的 cue 用一般字重\n");
  EXPECT_EQ(defs.families.at("proportional"), std::vector<std::string>{"lang"});
  EXPECT_FALSE(defs.entries.count("cjk"));
}

TEST(FontDefinitions, PingFangGivesTheSimplifiedFacesOfItsOwnCollection) {
  FakeLocator locator;
  locator.asset_ = "/System/Library/AssetsV2/x/PingFang.ttc";
  locator.add_face(locator.asset_->string(), "SC Regular", 5);
  locator.add_face(locator.asset_->string(), "SC Semibold", 6);
  locator.add_face(locator.asset_->string(), "TC Semibold", 7);
  std::string report;
  const FontDefinitions defs = font_definitions(Language::SimplifiedChinese, locator, report);
  EXPECT_EQ(defs.entries.at("cjk").face, 0);
  EXPECT_EQ(defs.entries.at("lang").face, 5);
  EXPECT_EQ(defs.entries.at("bold-lang").face, 6);
  EXPECT_EQ(defs.entries.at("bold-cjk").face, 7);
}

// ---- the installed fonts

// Every character that a text literal of the program's sources can put on
// screen, besides those of the translation tables: Latin, symbols,
// punctuation (the English texts and the language names).
std::set<char32_t> source_symbols() {
  std::set<char32_t> found;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(ORVANE_SOURCE_DIR) / "src")) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (!in_string) {
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
          i = text.find('\n', i);
          if (i == std::string::npos) break;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
          i = text.find("*/", i);
          if (i == std::string::npos) break;
        } else if (c == '\'' ) {
          i = text.find('\'', i + 1 + (text[i + 1] == '\\' ? 1 : 0));
          if (i == std::string::npos) break;
        } else if (c == '"') {
          in_string = true;
        }
        continue;
      }
      if (c == '\\') {
        ++i;
        continue;
      }
      if (c == '"') {
        in_string = false;
        continue;
      }
      if (static_cast<unsigned char>(c) >= 0x80) {
        std::size_t len = 1;
        found.insert(decode_utf8(text, i, len));
        i += len - 1;
      }
    }
  }
  return found;
}

bool is_cjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F);
}

// The characters of the texts of one language's table: its keys (the
// Traditional Chinese source texts) or its translations.
std::set<char32_t> table_chars(Language table, bool keys) {
  std::set<char32_t> found;
  auto parsed = json::parse(translation_json(table));
  EXPECT_TRUE(parsed.ok());
  auto add = [&](std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
      std::size_t len = 1;
      const char32_t c = decode_utf8(s, i, len);
      if (c >= 0x80) found.insert(c);
      i += len;
    }
  };
  for (const auto& [key, value] : parsed->as_object()) add(keys ? key : value.as_string());
  return found;
}

std::string describe(char32_t c) {
  std::string s;
  append_utf8(s, c);
  char hex[16];
  std::snprintf(hex, sizeof(hex), " U+%04X", static_cast<unsigned>(c));
  return s + hex;
}

// The toolkit, as built and linked, holds every Unicode character as one
// character: its text fields and fonts see U+10FFFF, not U+FFFD (its headers
// are checked where the program is built, by a static assertion).
TEST(Toolkit, HoldsEveryUnicodeCharacter) {
  for (const char32_t c : {U'\U0001F386', U'\U00020BB7', U'\U0010FFFF'}) {
    std::string text;
    append_utf8(text, c);
    unsigned int decoded = 0;
    EXPECT_EQ(ImTextCharFromUtf8(&decoded, text.data(), text.data() + text.size()), 4);
    EXPECT_EQ(decoded, static_cast<unsigned int>(c)) << describe(c);
    ImWchar wide[4] = {};
    EXPECT_EQ(ImTextStrFromUtf8(wide, 4, text.data(), text.data() + text.size()), 1);
    EXPECT_EQ(wide[0], static_cast<ImWchar>(c)) << describe(c);
  }
}

// A field shows a control character as a private-use stand-in: a font that
// has the control character's picture draws the stand-in as that picture;
// one without it draws the mark of a missing character, as for any
// character it lacks.
TEST(Toolkit, AControlCharactersStandInIsDrawnAsItsPictureWhereAFontHasIt) {
  ImFontAtlas atlas;
  ImFont* font = atlas.AddFontDefault();
  atlas.AddCustomRectFontGlyph(font, static_cast<ImWchar>(U'\u2409'), 7, 9, 8.0f);
  unsigned char* pixels = nullptr;
  int width = 0;
  int height = 0;
  atlas.GetTexDataAsAlpha8(&pixels, &width, &height);
  draw_stand_ins_as_pictures(font);
  const ImFontGlyph* tab = font->FindGlyphNoFallback(static_cast<ImWchar>(usual_stand_in('\t')));
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->Codepoint, 0x2409u);
  EXPECT_EQ(font->GetCharAdvance(static_cast<ImWchar>(usual_stand_in('\t'))), 8.0f);
  EXPECT_EQ(font->FindGlyphNoFallback(static_cast<ImWchar>(usual_stand_in(0))), nullptr);
  EXPECT_EQ(font->FindGlyph(static_cast<ImWchar>(usual_stand_in(0))), font->FallbackGlyph);
}

TEST(InstalledFonts, EveryTextOfEveryLanguageHasItsGlyphs) {
  ORVANE_SKIP_WITHOUT_SYSTEM_FONTS();
  LanguageScope restore;
  const std::set<char32_t> symbols = source_symbols();
  struct Case {
    Language language;
    std::set<char32_t> texts;
  };
  const Case cases[] = {
      {Language::TraditionalChinese, table_chars(Language::SimplifiedChinese, true)},
      {Language::English, {}},
      {Language::SimplifiedChinese, table_chars(Language::SimplifiedChinese, false)},
      {Language::Japanese, table_chars(Language::Japanese, false)},
      {Language::Korean, table_chars(Language::Korean, false)},
      {Language::Vietnamese, table_chars(Language::Vietnamese, false)},
  };
  for (const Case& c : cases) {
    set_language(c.language);
    test::UiDriver ui;  // builds the fonts for the language
    ui.frame();
    int missing = 0;
    // Every family that draws text draws texts of the language: hints in
    // monospace fields, playing rows in bold, the banner in "mixed".
    for (char32_t ch : c.texts) {
      for (FontFamily family : {FontFamily::Proportional, FontFamily::Bold, FontFamily::Monospace,
                                FontFamily::BoldMono, FontFamily::Mixed}) {
        if (!family_has_glyph(family, ch) && ++missing <= 10) {
          ADD_FAILURE() << language_codes[static_cast<int>(c.language)] << ": no glyph for " << describe(ch)
                        << " in family " << static_cast<int>(family);
        }
      }
    }
    for (char32_t ch : symbols) {
      if (is_cjk(ch)) continue;
      for (FontFamily family : {FontFamily::Proportional, FontFamily::Bold, FontFamily::Monospace,
                                FontFamily::BoldMono, FontFamily::Mixed}) {
        if (!family_has_glyph(family, ch) && ++missing <= 10) {
          ADD_FAILURE() << language_codes[static_cast<int>(c.language)] << ": no glyph for the source symbol "
                        << describe(ch) << " in family " << static_cast<int>(family);
        }
      }
    }
    for (char ch : std::string_view("0123456789:;-")) {
      EXPECT_TRUE(family_has_glyph(FontFamily::Timecode, static_cast<unsigned char>(ch))) << ch;
    }
  }
}

// A character met in the show is drawn with its own glyph from the next
// frame on, in the Basic Multilingual Plane and past it; one that no font
// has is drawn as the replacement glyph.
TEST(InstalledFonts, ACharacterMetLaterIsDrawableFromTheNextFrame) {
  ORVANE_SKIP_WITHOUT_SYSTEM_FONTS();
  LanguageScope restore;
  set_language(Language::English);
  test::UiDriver ui;
  std::string label = "Intro";
  ui.set_before_frame([&] { note_text(label); });
  ui.frame();
  // In no table of the program: a rare ideograph, one of extension B
  // (U+20BB7, common in Japanese family names), and an emoji, which only
  // the emoji font has.
  const char32_t rare[] = {U'鬱', U'\U00020BB7', U'\U0001F386'};
  // A private-use character of plane 15, which no font has.
  const char32_t none = U'\U000F0001';
  for (char32_t c : rare) EXPECT_FALSE(family_has_glyph(FontFamily::Proportional, c)) << describe(c);
  label = "Intro 鬱金香 𠮷田 🎆 \U000F0001";
  ui.frame();
  for (FontFamily family : {FontFamily::Proportional, FontFamily::Monospace, FontFamily::Bold,
                            FontFamily::BoldMono, FontFamily::Mixed}) {
    for (char32_t c : rare) EXPECT_TRUE(family_has_glyph(family, c)) << static_cast<int>(family) << describe(c);
    EXPECT_FALSE(family_has_glyph(family, none)) << static_cast<int>(family);
  }
  EXPECT_FALSE(fonts_need_build());
  const ImFont* font = baked_font(FontFamily::Proportional, kTextBody, nullptr);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->FindGlyph(static_cast<ImWchar>(none)), font->FallbackGlyph);
}

TEST(InstalledFonts, TypedCharactersGetGlyphsBeforeTheyAreDrawn) {
  ORVANE_SKIP_WITHOUT_SYSTEM_FONTS();
  LanguageScope restore;
  set_language(Language::English);
  test::UiDriver ui;
  std::string field;
  ui.set_draw([&] {
    ImGui::Begin("##w");
    ui::input_text("##label", field, 200.0f);
    ImGui::End();
  });
  ui.frames(2);
  ui.click("##label", "input");
  EXPECT_FALSE(family_has_glyph(FontFamily::Proportional, U'鬯'));
  EXPECT_FALSE(family_has_glyph(FontFamily::Proportional, U'\U0002000B'));
  ui.type("鬯𠀋");
  EXPECT_EQ(field, "鬯𠀋");
  EXPECT_TRUE(family_has_glyph(FontFamily::Proportional, U'鬯'));
  EXPECT_TRUE(family_has_glyph(FontFamily::Proportional, U'\U0002000B'));
}

// A show whose texts hold 40,000 distinct characters (`chars`), at one and
// two pixels a point: the atlas stays within a texture the rasterizer can
// pack and a driver takes, the first characters met (`drawn`) are drawn, one
// met after there was no room left (`beyond`, which the fonts have) is drawn
// as the replacement, the program's own texts keep their glyphs, and the
// fonts settle (no build in every frame). Run in a process of its own: the
// characters a process meets stay noted for its whole run.
void expect_bounded_atlas(const std::vector<char32_t>& chars, const std::vector<char32_t>& drawn, char32_t beyond) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::string problems;
        auto check = [&problems](bool ok, const std::string& what) {
          if (!ok) problems += what + "\n";
        };
        set_language(Language::TraditionalChinese);
        std::string note;
        for (char32_t c : chars) append_utf8(note, c);
        test::UiDriver ui;
        ui.set_before_frame([&] { note_text(note); });
        for (const float scale : {1.0f, 2.0f}) {
          const std::string at = " at " + std::to_string(scale) + " pixels a point";
          ui.set_zoom(scale);
          ui.frames(3);
          const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
          check(atlas.TexWidth <= 4096 && atlas.TexHeight <= 8192,
                "atlas of " + std::to_string(atlas.TexWidth) + " x " + std::to_string(atlas.TexHeight) + at);
          for (char32_t c : drawn) {
            for (FontFamily family : {FontFamily::Proportional, FontFamily::Bold, FontFamily::Mixed}) {
              check(family_has_glyph(family, c),
                    "no glyph for " + describe(c) + " in family " + std::to_string(static_cast<int>(family)) + at);
            }
          }
          check(!family_has_glyph(FontFamily::Proportional, beyond), describe(beyond) + " is baked" + at);
          for (char32_t own : {U'鎖', U'監', U'聽', U'…', U'▶'}) {
            check(family_has_glyph(FontFamily::Proportional, own), "no glyph for the program's " + describe(own) + at);
          }
          check(!fonts_need_build(), "the fonts want another build" + at);
          // One more character without room changes nothing.
          note_char(U'\uF900');
          check(!fonts_need_build(), "a character without room asks for a build" + at);
        }
        std::fputs(problems.c_str(), stderr);
        std::exit(problems.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(InstalledFonts, AShowOfManyDistinctCharactersKeepsTheAtlasBounded) {
  ORVANE_SKIP_WITHOUT_SYSTEM_FONTS();
  const std::vector<char32_t> chars = test::many_distinct_characters(40'000);
  expect_bounded_atlas(chars, std::vector<char32_t>(chars.begin(), chars.begin() + 100), chars.back());
}

// The same with characters past the Basic Multilingual Plane: the
// ideographs of extension B from U+20000 on. The CJK fonts have some of
// them: U+2000B and U+20021 among the first met, U+29BD5 among the last.
TEST(InstalledFonts, ManyDistinctCharactersPastTheBmpKeepTheAtlasBounded) {
  ORVANE_SKIP_WITHOUT_SYSTEM_FONTS();
  std::vector<char32_t> chars;
  for (char32_t c = 0x20000; chars.size() < 40'000; ++c) chars.push_back(c);
  expect_bounded_atlas(chars, {U'\U0002000B', U'\U00020021'}, U'\U00029BD5');
}

TEST(InstalledFonts, SizesAreEmSizesAcrossScripts) {
  ORVANE_SKIP_WITHOUT_SYSTEM_FONTS();
  LanguageScope restore;
  set_language(Language::TraditionalChinese);
  test::UiDriver ui;
  ImVec2 latin, cjk, small;
  ui.set_draw([&] {
    latin = text_size(FontId{FontFamily::Proportional, 14.0f}, "MMMM");
    cjk = text_size(FontId{FontFamily::Proportional, 14.0f}, "中文中文");
    small = text_size(FontId{FontFamily::Proportional, 7.0f}, "中文中文");
  });
  ui.frame();
  // A CJK character fills its em: four are about 4 × 14 points wide.
  EXPECT_NEAR(cjk.x, 56.0f, 3.0f);
  EXPECT_NEAR(small.x * 2.0f, cjk.x, 1.5f);
  EXPECT_GT(latin.x, 30.0f);
}

}  // namespace
}  // namespace orvane
