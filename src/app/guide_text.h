#pragma once

// The texts of the User guide: thirteen sections, each a title and a body in
// the guide's line markup (app/guide_markup.h), in the current language.

#include <cstddef>
#include <string>
#include <string_view>

namespace orvane {

inline constexpr std::size_t kGuideSectionCount = 13;

struct GuideSection {
  std::string_view title;
  std::string body;
};

// The system a section is read for: the folders, the file manager and what
// the updater can do differ between them. Each section has one text in
// every language, with the parts that differ filled in for the system.
enum class GuideSystem { Linux, Windows };

// The section at `index` in the current language, for the running system; an
// index past the last section gives the last one.
GuideSection guide_section(std::size_t index);

// The same for the given system.
GuideSection guide_section(std::size_t index, GuideSystem system);

// The line under every page: the product, its version and the copyright.
std::string guide_about_line();

}  // namespace orvane
