// The fonts the real locator finds in the system's fonts folder on Windows:
// for each language, every font entry comes from its own file there. (Under
// wine, scripts/test-windows puts stand-ins under the Windows names.)

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "platform/font_dirs.h"
#include "platform/utf8_path.h"
#include "support/scoped_env.h"
#include "support/this_system.h"
#include "theme/fonts.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

// The system locator, noting the file each font it hands out was read from.
class RecordingLocator final : public FontLocator {
 public:
  std::optional<FontEntry> file(const fs::path& path) override { return note(path, real_.file(path)); }
  std::optional<FontEntry> ttc_face(const fs::path& path, std::string_view name_part) override {
    return note(path, real_.ttc_face(path, name_part));
  }
  bool is_file(const fs::path& path) override { return real_.is_file(path); }
  std::optional<fs::path> find_asset_pingfang() override { return real_.find_asset_pingfang(); }
  std::optional<FoundFont> system_font(SystemFont which) override {
    std::optional<FoundFont> found = real_.system_font(which);
    if (found) note(found->path, found->entry);
    return found;
  }

  // The file a font entry's bytes came from; empty when none.
  fs::path file_of(const FontEntry& entry) const {
    const auto it = files_.find(entry.data);
    return it == files_.end() ? fs::path() : it->second;
  }

 private:
  std::optional<FontEntry> note(const fs::path& path, std::optional<FontEntry> entry) {
    if (entry) files_[entry->data] = fixed_font_path(path);
    return entry;
  }

  FontLocator& real_ = system_font_locator();
  std::map<const unsigned char*, fs::path> files_;
};

TEST(SystemFonts, EachLanguageTakesItsFontsFromTheWindowsFontsFolder) {
  if (std::string_view(test::kSystemName) != "windows") {
    GTEST_SKIP() << "the fixed font paths name Windows' fonts folder; Linux finds its fonts through fontconfig";
  }
  const std::optional<std::string> windir = test::get_env("WINDIR");
  const fs::path folder = path_from_utf8(windir ? *windir : "C:\\Windows") / "Fonts";

  // The entries every language has, then each language's own.
  const std::map<std::string, std::string> every = {
      {"ui", "segoeui.ttf"},         {"sans", "segoeui.ttf"},     {"Hack", "consola.ttf"},
      {"cjk", "msjh.ttc"},           {"cjk-mixed", "msjh.ttc"},   {"hangul", "malgun.ttf"},
      {"hangul-mixed", "malgun.ttf"}, {"bold-cjk", "msjhbd.ttc"}, {"bold-mono", "consolab.ttf"},
      {"emoji", "seguiemj.ttf"},
  };
  struct Case {
    Language language;
    const char* regular;  // "lang" and "lang-mixed"; none for the languages without one
    const char* bold;     // "bold-lang"
  };
  const Case cases[] = {
      {Language::TraditionalChinese, nullptr, nullptr},
      {Language::English, nullptr, nullptr},
      {Language::SimplifiedChinese, "msyh.ttc", "msyhbd.ttc"},
      {Language::Japanese, "YuGothM.ttc", "YuGothB.ttc"},
      {Language::Korean, "malgun.ttf", "malgunbd.ttf"},
      {Language::Vietnamese, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("language " + std::to_string(static_cast<int>(c.language)));
    std::map<std::string, std::string> want = every;
    if (c.regular) {
      want["lang"] = c.regular;
      want["lang-mixed"] = c.regular;
      want["bold-lang"] = c.bold;
    }
    RecordingLocator locator;
    std::string report;
    const FontDefinitions defs = font_definitions(c.language, locator, report);
    EXPECT_EQ(report, "中文字型：C:/Windows/Fonts/msjh.ttc\n");
    std::map<std::string, std::string> got;
    for (const auto& [name, entry] : defs.entries) {
      const fs::path file = locator.file_of(entry);
      EXPECT_TRUE(file.empty() || file.parent_path() == folder) << name << ": " << utf8_of(file);
      got[name] = utf8_of(file.filename());
    }
    EXPECT_EQ(got, want);
  }
}

}  // namespace
}  // namespace orvane
