#pragma once

// Menu items do not act on the application state: each pushes a command into
// one process-wide queue, which the frame loop takes once per frame, after the
// keyboard shortcuts, and carries out in order.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace orvane {

struct AppState;

enum class MenuCommandKind : std::uint8_t {
  NewProject,
  Open,
  OpenRecent,
  ClearRecent,
  Save,
  SaveAs,
  AutoBackups,
  AdvancedSettings,
  UserGuide,
  CheckForUpdates,
  SetLanguage,
};

// One queue entry, copied by value.
struct MenuCommand {
  std::uint8_t code = 0;          // a MenuCommandKind
  std::uint8_t language = 0;      // Language index of SetLanguage; 0 otherwise
  std::uint64_t recent_index = 0;  // entry of the recent list for OpenRecent; 0 otherwise

  static MenuCommand of(MenuCommandKind kind) { return MenuCommand{static_cast<std::uint8_t>(kind), 0, 0}; }
  MenuCommandKind kind() const { return static_cast<MenuCommandKind>(code); }
  bool operator==(const MenuCommand&) const = default;
};

// Appends to the queue (any thread).
void push_menu_command(MenuCommand command);
// Moves the whole queue out, leaving it empty.
std::vector<MenuCommand> take_menu_commands();

// Takes the queue and carries the commands out in order. While a modal dialog
// is pending every command is dropped, also those after a command that opened
// one; under the show lock the project commands are dropped. While a field is
// being typed in (`typing`), the commands wait in the application's
// `after_leaving` for the next frame instead.
void dispatch_menu_commands(AppState& app, bool typing = false);
// Carries out `commands` in order, by the same rules.
void carry_out_menu_commands(AppState& app, const std::vector<MenuCommand>& commands);

// The label of one entry of the "Open recent" menu: the file name, with
// " — " and the parent folder's name when several entries share that file
// name.
std::string recent_display_name(const std::filesystem::path& path, const std::vector<std::filesystem::path>& recent);

}  // namespace orvane
