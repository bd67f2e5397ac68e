/*
 * On Windows, looks up the sans, monospace and emoji fonts by file name in the system's fonts
 * folder, in order of preference, and points fixed paths under C:/Windows/Fonts at that folder.
 */
#include <system_error>

#include "platform/font_dirs.h"
#include "platform/paths.h"

namespace orvane {

namespace fs = std::filesystem;

namespace {

// The system's fonts folder: %WINDIR%\Fonts, or C:/Windows/Fonts when WINDIR
// does not name a folder.
fs::path fonts_folder() {
  std::optional<fs::path> windows = env_path("WINDIR");
  if (windows && windows->is_absolute()) return *windows / "Fonts";
  return fs::path(L"C:/Windows/Fonts");
}

std::optional<SystemFontFile> first_present(std::initializer_list<const wchar_t*> names) {
  const fs::path folder = fonts_folder();
  for (const wchar_t* name : names) {
    std::error_code ec;
    const fs::path path = folder / name;
    // The error_code overload turns a missing or unreadable file into a plain false instead of an
    // exception.
    if (fs::is_regular_file(path, ec)) return SystemFontFile{path, 0};
  }
  return std::nullopt;
}

}  // namespace

std::optional<SystemFontFile> find_system_font(SystemFont which) {
  switch (which) {
    case SystemFont::Sans:
      return first_present({L"segoeui.ttf", L"arial.ttf"});
    case SystemFont::Mono:
      return first_present({L"consola.ttf", L"cour.ttf"});
    case SystemFont::Emoji:
      return first_present({L"seguiemj.ttf", L"seguisym.ttf"});
    default:
      return std::nullopt;
  }
}

fs::path fixed_font_path(const fs::path& fixed) {
  // generic_wstring writes backslashes as slashes, so "C:\Windows\Fonts\arial.ttf" matches too;
  // with WINDIR at D:\Win it becomes D:\Win\Fonts\arial.ttf.
  if (fixed.parent_path().generic_wstring() != L"C:/Windows/Fonts") return fixed;
  return fonts_folder() / fixed.filename();
}

}  // namespace orvane
