#pragma once

// Where the system's fonts are: the path a fixed font path of the program
// names on this system, and the fonts of this system that stand in for the
// fixed ones (on Linux found through fontconfig).

#include <cstdint>
#include <filesystem>
#include <optional>

namespace orvane {

// The fonts asked of the system when the fixed paths give none.
enum class SystemFont : std::uint8_t {
  Sans,               // the toolkit's own sans
  Mono,               // the toolkit's monospace ("Hack")
  Ui,                 // the UI font
  Cjk,                // Chinese, traditional forms
  SimplifiedChinese,  // the language fonts, regular and bold
  Japanese,
  Korean,
  BoldSimplifiedChinese,
  BoldJapanese,
  BoldKorean,
  BoldCjk,
  BoldMono,
  Emoji,  // pictographs (emoji) and symbols, for what no other font has
};

inline constexpr std::size_t kSystemFontCount = 13;

struct SystemFontFile {
  std::filesystem::path path;
  int face = 0;  // face index inside a font collection
};

// The file of this system that serves `which`; none when there is none.
//  - Linux: fontconfig's best match that has a character of the role (and is
//    bold for the bold roles).
//  - Windows: only the toolkit's own fonts, which the program does not ship:
//    Segoe UI or Arial for the sans, Consolas or Courier New for the
//    monospace, Segoe UI Emoji or Segoe UI Symbol for the emoji, from the
//    system's fonts folder. Every other font comes from the fixed paths.
std::optional<SystemFontFile> find_system_font(SystemFont which);

// The file a fixed font path of the program names here. On Windows a path in
// "C:/Windows/Fonts/" is taken from the system's own fonts folder
// (%WINDIR%\Fonts), wherever Windows is installed; every other path, and
// every path on Linux, stays as it is.
std::filesystem::path fixed_font_path(const std::filesystem::path& fixed);

}  // namespace orvane
