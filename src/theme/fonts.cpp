/*
 * Builds the named font entries and ordered families the GUI installs for a language, asking a
 * FontLocator for fixed macOS and Windows font files first and the system's own fonts after.
 * font_definitions fills a proportional and a monospace family, slots the CJK, language and Hangul
 * entries in ahead of any emoji-icon entry, then derives the bold, bold-monospace, mixed and
 * timecode families from them. A missing CJK or bold face adds a line to the report. SystemLocator
 * reads the real file system and remembers each system-font lookup; system_font_locator shares one
 * instance.
 */
#include "theme/fonts.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <system_error>
#include <utility>

#include "platform/paths.h"
#include "platform/utf8_path.h"

namespace orvane {
namespace fs = std::filesystem;

// ---- font definitions

namespace {

// The family name the CJK, language and Hangul entries are put ahead of; nothing here adds it, so
// in the families built here those inserts land at the end.
constexpr char kEmojiIconFont[] = "emoji-icon-font";

// The six fixed CJK paths, in the order they are tried.
constexpr std::array<const char*, 6> kCjkPaths = {
    "/System/Library/Fonts/PingFang.ttc",  "/System/Library/Fonts/Hiragino Sans GB.ttc",
    "/System/Library/Fonts/STHeiti Medium.ttc", "C:/Windows/Fonts/msjh.ttc",
    "C:/Windows/Fonts/msyh.ttc",            "C:/Windows/Fonts/simhei.ttf",
};

using Family = std::vector<std::string>;

// Inserts `name` just before the first entry that is one of `before`, at the
// end when there is none.
void insert_before(Family& family, const std::string& name, std::initializer_list<std::string_view> before) {
  // Example: with family {"sans", "cjk"} and before {"cjk", kEmojiIconFont}, `it` points at index
  // 1 and "lang" goes in there, giving {"sans", "lang", "cjk"}.
  auto it = std::find_if(family.begin(), family.end(), [&](const std::string& n) {
    return std::find(before.begin(), before.end(), std::string_view(n)) != before.end();
  });
  // When no entry matches, `it` is end() and the insert appends.
  family.insert(it, name);
}

// The bracketed, comma-separated list of quoted paths of the CJK warning.
std::string quoted_cjk_paths() {
  std::string text = "[";
  for (std::size_t i = 0; i < kCjkPaths.size(); ++i) {
    if (i > 0) text += ", ";
    text += '"';
    text += kCjkPaths[i];
    text += '"';
  }
  text += "]";
  return text;
}

// The language's regular and bold faces; either stays empty when none is found, and both stay
// empty for languages without a case below.
struct LanguageFaces {
  std::optional<FontEntry> regular;
  std::optional<FontEntry> bold;
};

// The comma fold calls the tries left to right, but each only while nothing is found yet. So once
// one returns a face, the later tries are never run: if the first try yields nothing and the
// second yields a face, the third is not called.
template <typename... Tries>
std::optional<FontEntry> first_of(Tries&&... tries) {
  std::optional<FontEntry> found;
  ((found = found ? found : tries()), ...);
  return found;
}

// Keeps only the entry of the system font and drops its path.
std::optional<FontEntry> system_entry(FontLocator& locator, SystemFont which) {
  std::optional<FoundFont> f = locator.system_font(which);
  if (!f) return std::nullopt;
  return f->entry;
}

LanguageFaces language_faces(Language language, FontLocator& loc, const std::optional<fs::path>& cjk_path) {
  LanguageFaces faces;
  // The PingFang faces are tried only when the chosen CJK font is that very file.
  const bool pingfang = cjk_path && cjk_path->filename() == "PingFang.ttc";
  switch (language) {
    case Language::SimplifiedChinese:
      faces.regular = first_of([&] { return pingfang ? loc.ttc_face(*cjk_path, "SC Regular") : std::nullopt; },
                               [&] { return loc.ttc_face("C:/Windows/Fonts/msyh.ttc", "YaHei"); },
                               [&] { return system_entry(loc, SystemFont::SimplifiedChinese); });
      faces.bold = first_of([&] { return pingfang ? loc.ttc_face(*cjk_path, "SC Semibold") : std::nullopt; },
                            [&] { return loc.ttc_face("C:/Windows/Fonts/msyhbd.ttc", "YaHei"); },
                            [&] { return system_entry(loc, SystemFont::BoldSimplifiedChinese); });
      break;
    case Language::Japanese:
      faces.regular = first_of(
          [&] { return loc.ttc_face(path_from_utf8("/System/Library/Fonts/ヒラギノ角ゴシック W3.ttc"), "Hiragino Sans W3"); },
          [&] { return loc.ttc_face("C:/Windows/Fonts/YuGothM.ttc", "Yu Gothic"); },
          [&] { return loc.ttc_face("C:/Windows/Fonts/meiryo.ttc", "Meiryo"); },
          [&] { return system_entry(loc, SystemFont::Japanese); });
      faces.bold = first_of(
          [&] { return loc.ttc_face(path_from_utf8("/System/Library/Fonts/ヒラギノ角ゴシック W6.ttc"), "Hiragino Sans W6"); },
          [&] { return loc.ttc_face("C:/Windows/Fonts/YuGothB.ttc", "Yu Gothic"); },
          [&] { return loc.ttc_face("C:/Windows/Fonts/meiryob.ttc", "Meiryo"); },
          [&] { return system_entry(loc, SystemFont::BoldJapanese); });
      break;
    case Language::Korean:
      faces.regular = first_of([&] { return loc.ttc_face("/System/Library/Fonts/AppleSDGothicNeo.ttc", "Neo Regular"); },
                               [&] { return loc.file("C:/Windows/Fonts/malgun.ttf"); },
                               [&] { return system_entry(loc, SystemFont::Korean); });
      faces.bold = first_of([&] { return loc.ttc_face("/System/Library/Fonts/AppleSDGothicNeo.ttc", "Neo SemiBold"); },
                            [&] { return loc.file("C:/Windows/Fonts/malgunbd.ttf"); },
                            [&] { return system_entry(loc, SystemFont::BoldKorean); });
      break;
    default:
      break;
  }
  return faces;
}

}  // namespace

FontDefinitions font_definitions(Language language, FontLocator& loc, std::string& report) {
  // Values past the last language fall back to TraditionalChinese.
  if (static_cast<std::uint8_t>(language) >= kLanguageCount) language = Language::TraditionalChinese;
  FontDefinitions defs;
  Family& prop = defs.families[kFamilyProportional];
  Family& mono = defs.families[kFamilyMonospace];

  // The toolkit's own fonts: a sans for the proportional family, "Hack" first
  // in the monospace family with the sans after it.
  if (std::optional<FontEntry> sans = system_entry(loc, SystemFont::Sans)) {
    defs.entries["sans"] = *sans;
    prop.push_back("sans");
  }
  if (std::optional<FontEntry> hack = system_entry(loc, SystemFont::Mono)) {
    defs.entries["Hack"] = *hack;
    mono.push_back("Hack");
  }
  // "sans" follows "Hack" in the monospace family, so with both found it reads {"Hack", "sans"}.
  if (defs.entries.count("sans")) mono.push_back("sans");

  // UI font.
  std::optional<FontEntry> ui = first_of([&] { return loc.file("/System/Library/Fonts/SFNS.ttf"); },
                                         [&] { return loc.file("C:/Windows/Fonts/segoeui.ttf"); },
                                         [&] { return system_entry(loc, SystemFont::Ui); });
  if (ui) defs.entries["ui"] = *ui;

  // CJK font.
  std::optional<fs::path> cjk_path = loc.find_asset_pingfang();
  std::optional<FontEntry> cjk;
  // The fixed list is walked only when the asset search found nothing; the first path that is a
  // file wins, even if loading it fails below.
  if (!cjk_path) {
    for (const char* p : kCjkPaths) {
      if (loc.is_file(p)) {
        cjk_path = path_from_utf8(p);
        break;
      }
    }
  }
  if (cjk_path) cjk = loc.file(*cjk_path);
  // A found path whose file does not load falls through to the system CJK font, and cjk_path then
  // follows that font's path.
  if (!cjk) {
    if (std::optional<FoundFont> found = loc.system_font(SystemFont::Cjk)) {
      cjk_path = found->path;
      cjk = found->entry;
    }
  }
  if (cjk) {
    defs.entries["cjk"] = *cjk;
    insert_before(prop, "cjk", {kEmojiIconFont});
    insert_before(mono, "cjk", {kEmojiIconFont});
    report += "中文字型：" + utf8_of(*cjk_path) + "\n";
  } else {
    // Cleared so that neither language_faces nor the bold CJK search asks for PingFang faces from
    // a file that did not load.
    cjk_path.reset();
    report += "✗ 找不到中文字型，介面上的中文會顯示成方框。找過：" + quoted_cjk_paths() + "\n";
  }

  // Language font.
  LanguageFaces faces = language_faces(language, loc, cjk_path);
  if (faces.regular) {
    defs.entries["lang"] = *faces.regular;
    // "lang" goes before "cjk" so that characters both faces have are drawn in the language's own
    // face.
    insert_before(prop, "lang", {"cjk", kEmojiIconFont});
    insert_before(mono, "lang", {"cjk", kEmojiIconFont});
  }

  // Hangul, whatever the language.
  std::optional<FontEntry> hangul =
      first_of([&] { return loc.ttc_face("/System/Library/Fonts/AppleSDGothicNeo.ttc", "Neo Regular"); },
               [&] { return loc.file("C:/Windows/Fonts/malgun.ttf"); },
               [&] { return system_entry(loc, SystemFont::Korean); });
  // Hangul is added even when the language is Korean, landing after "cjk" in both families.
  if (hangul) {
    defs.entries["hangul"] = *hangul;
    insert_before(prop, "hangul", {kEmojiIconFont});
    insert_before(mono, "hangul", {kEmojiIconFont});
  }

  // Emoji, and the symbols no other face has, last: they take the place of
  // the replacement glyph and nothing else.
  if (std::optional<FontEntry> emoji = system_entry(loc, SystemFont::Emoji)) {
    // Emoji are appended after every other entry, so they draw only characters no earlier entry
    // has.
    defs.entries["emoji"] = *emoji;
    prop.push_back("emoji");
    mono.push_back("emoji");
  }

  // "ui" is inserted last of all: first in the proportional family, and right after "Hack" in the
  // monospace one (first when there is no "Hack"). Example: {"Hack", "sans", "cjk"} becomes
  // {"Hack", "ui", "sans", "cjk"}.
  if (ui) {
    prop.insert(prop.begin(), "ui");
    auto hack = std::find(mono.begin(), mono.end(), "Hack");
    mono.insert(hack == mono.end() ? mono.begin() : hack + 1, "ui");
  }

  // Bold CJK face.
  std::optional<FontEntry> bold_cjk;
  // Same order as the regular CJK face: PingFang's TC Semibold, then the bold Windows file, then
  // the system's bold CJK font.
  if (cjk_path && cjk_path->filename() == "PingFang.ttc") bold_cjk = loc.ttc_face(*cjk_path, "TC Semibold");
  if (!bold_cjk) bold_cjk = loc.ttc_face("C:/Windows/Fonts/msjhbd.ttc", "Bold");
  if (!bold_cjk) bold_cjk = system_entry(loc, SystemFont::BoldCjk);

  // Bold monospace face.
  std::optional<FontEntry> bold_mono = first_of([&] { return loc.ttc_face("/System/Library/Fonts/Menlo.ttc", "Menlo Bold"); },
                                                [&] { return loc.file("C:/Windows/Fonts/consolab.ttf"); },
                                                [&] { return system_entry(loc, SystemFont::BoldMono); });

  // Bold families.
  const Family p_copy = prop;
  const Family m_copy = mono;
  // Each bold family lists its bold faces first and then the whole regular family. Example: bold =
  // {"bold-lang", "bold-cjk", "ui", "sans", …}, and bold-mono starts with "bold-mono".
  Family bold;
  Family bold_m;
  if (bold_mono) {
    defs.entries["bold-mono"] = *bold_mono;
    bold_m.push_back("bold-mono");
  }
  if (faces.bold) {
    defs.entries["bold-lang"] = *faces.bold;
    bold.push_back("bold-lang");
    bold_m.push_back("bold-lang");
  }
  if (bold_cjk) {
    defs.entries["bold-cjk"] = *bold_cjk;
    bold.push_back("bold-cjk");
    bold_m.push_back("bold-cjk");
  } else {
    // Without a bold CJK face, the bold families still hold the regular faces, so text in them
    // comes out at regular weight.
    report += "✗ 找不到粗體字型，播放中的 cue 用一般字重\n";
  }
  bold.insert(bold.end(), p_copy.begin(), p_copy.end());
  bold_m.insert(bold_m.end(), m_copy.begin(), m_copy.end());
  defs.families[kFamilyBold] = std::move(bold);
  defs.families[kFamilyBoldMono] = std::move(bold_m);

  // "mixed": CJK glyphs at 88 % beside full-size Latin.
  Family mixed;
  // Walks the proportional family, swapping "lang", "cjk" and "hangul" for scaled copies and
  // keeping every other name as it is.
  for (const std::string& name : defs.families[kFamilyProportional]) {
    if ((name == "lang" || name == "cjk" || name == "hangul") && defs.entries.count(name)) {
      // A copy, so the unscaled entry stays as it was. Example: scale 1.0 becomes 0.88 under the
      // name "cjk-mixed".
      FontEntry scaled = defs.entries[name];
      scaled.scale *= 0.88f;
      defs.entries[name + "-mixed"] = scaled;
      mixed.push_back(name + "-mixed");
    } else {
      mixed.push_back(name);
    }
  }
  defs.families[kFamilyMixed] = std::move(mixed);

  // The timecode family holds "Hack" and no fallback.
  defs.families[kFamilyTimecode] = {"Hack"};
  return defs;
}

// ---- the system locator

namespace {

// Every path goes through fixed_font_path before the file system is touched.
class SystemLocator final : public FontLocator {
 public:
  std::optional<FontEntry> file(const fs::path& path) override { return load_font_file(fixed_font_path(path)); }
  std::optional<FontEntry> ttc_face(const fs::path& path, std::string_view name_part) override {
    return load_ttc_face(fixed_font_path(path), name_part);
  }
  bool is_file(const fs::path& path) override {
    std::error_code ec;
    const fs::file_status st = fs::status(fixed_font_path(path), ec);
    // Any error from status counts as "not a file".
    return !ec && fs::exists(st) && !fs::is_directory(st);
  }

  std::optional<fs::path> find_asset_pingfang() override {
    // Depth first, the folder found last searched next, down to four levels
    // below the root; unreadable folders are passed over.
    const fs::path root = "/System/Library/AssetsV2";
    std::vector<std::pair<fs::path, int>> stack{{root, 0}};
    while (!stack.empty()) {
      auto [folder, depth] = stack.back();
      stack.pop_back();
      std::error_code ec;
      fs::directory_iterator it(folder, ec);
      // A folder that cannot be opened is skipped and the search goes on with the rest of the
      // stack.
      if (ec) continue;
      for (; it != fs::directory_iterator(); it.increment(ec)) {
        // An error while advancing ends the listing of this folder only.
        if (ec) break;
        const fs::directory_entry& e = *it;
        std::error_code ec2;
        // When is_directory fails, ec2 is set and the result is false, so the entry is only
        // checked as a file name.
        const bool dir = e.is_directory(ec2);
        if (!dir && e.path().filename() == "PingFang.ttc") return e.path();
        // The root is depth 0. A folder at depth 4 is still listed, but its subfolders are not
        // pushed.
        if (dir && depth < 4) stack.emplace_back(e.path(), depth + 1);
      }
    }
    return std::nullopt;
  }

  // Looks up each system font once; later calls return the remembered result, including "none
  // found".
  std::optional<FoundFont> system_font(SystemFont which) override {
    const auto i = static_cast<std::size_t>(which);
    if (!cached_[i]) cached_[i] = lookup(which);
    return *cached_[i];
  }

 private:
  static std::optional<FoundFont> lookup(SystemFont which) {
    std::optional<SystemFontFile> file = find_system_font(which);
    if (!file) return std::nullopt;
    std::optional<FontEntry> entry = load_font_file(file->path);
    if (!entry) return std::nullopt;
    // The face index reported for the system file replaces whatever face load_font_file set.
    entry->face = file->face;
    return FoundFont{file->path, *entry};
  }

  // Outer empty: not looked up yet. Inner empty: looked up and nothing found, so a failed lookup
  // is not repeated.
  std::array<std::optional<std::optional<FoundFont>>, kSystemFontCount> cached_;
};

}  // namespace

FontLocator& system_font_locator() {
  // Made on the first call and shared by every later one; it is never deleted.
  static SystemLocator* locator = new SystemLocator();
  return *locator;
}

}  // namespace orvane
