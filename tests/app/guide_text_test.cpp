// The User guide's texts for each system.

#include "app/guide_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "i18n/language_guard.h"

namespace orvane {
namespace {

using test::LanguageGuard;

// Every language the guide texts are checked in; each system case runs through all six.
constexpr Language kLanguages[] = {Language::TraditionalChinese, Language::English,
                                   Language::SimplifiedChinese,  Language::Japanese,
                                   Language::Korean,             Language::Vietnamese};

// Byte-wise substring search on the UTF-8 text.
bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// In every language, each system's guide names its own folders and file
// manager and nothing of the other system's.
TEST(GuideText, EachSystemNamesOnlyItsOwnFoldersAndTools) {
  struct SystemCase {
    GuideSystem system;
    const char* settings_folder;  // named in "Projects and safety"
    const char* log_folder;       // named in "Show logs"
    // Words that must appear in no section of this system's guide. For Linux that is only
    // %APPDATA%; for Windows it is Linux paths, tools and commands.
    std::vector<const char*> foreign;
  };
  const SystemCase cases[] = {
      {GuideSystem::Linux, "~/.config/ORVANE/settings-v2.json", "~/.config/ORVANE/logs", {"%APPDATA%"}},
      {GuideSystem::Windows,
       "%APPDATA%\\ORVANE",
       "%APPDATA%\\ORVANE\\logs",
       {"Linux", "xdg", "XDG", "~/", ".config", "ALSA", "PulseAudio", "ip addr"}},
  };
  // The guard starts from a known language, and set() switches it for each pass of the inner loop.
  LanguageGuard guard(Language::TraditionalChinese);
  for (const SystemCase& c : cases) {
    for (Language language : kLanguages) {
      guard.set(language);
      SCOPED_TRACE(::testing::Message() << "system " << static_cast<int>(c.system) << ", language "
                                      << static_cast<int>(language));
      // Sections 7 and 8 are the ones that name the settings and log folders.
      EXPECT_TRUE(contains(guide_section(7, c.system).body, c.settings_folder));
      EXPECT_TRUE(contains(guide_section(8, c.system).body, c.log_folder));
      for (std::size_t i = 0; i < kGuideSectionCount; ++i) {
        const GuideSection section = guide_section(i, c.system);
        // Only bodies differ by system: every title must equal the Linux title for the same index
        // and language.
        EXPECT_EQ(section.title, guide_section(i, GuideSystem::Linux).title) << i;
        for (const char* word : c.foreign) EXPECT_FALSE(contains(section.body, word)) << i << ": " << word;
      }
    }
  }
}

}  // namespace
}  // namespace orvane
