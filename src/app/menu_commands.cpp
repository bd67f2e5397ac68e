/*
 * Lets menu items on any thread hand commands to the frame loop through a mutex-guarded queue. The
 * loop swaps the queue out whole under the lock and carries the commands out without it. Each
 * command then waits behind typing, is dropped under a pending dialog or the show lock, or becomes
 * an application action, a window flag or a settings change.
 */
#include "app/menu_commands.h"

#include <mutex>

#include "app/app_state.h"
#include "platform/paths.h"
#include "platform/utf8_path.h"

namespace orvane {
namespace {

struct MenuQueue {
  std::mutex mutex;
  std::vector<MenuCommand> commands;
};

MenuQueue& queue() {
  static MenuQueue* q = new MenuQueue();  // lives as long as the process
  return *q;
}

// Save and Save As stay allowed under the lock; only the commands that replace the show or empty
// the recent list are refused.
bool refused_under_lock(MenuCommandKind kind) {
  return kind == MenuCommandKind::NewProject || kind == MenuCommandKind::Open || kind == MenuCommandKind::OpenRecent ||
         kind == MenuCommandKind::ClearRecent;
}

void carry_out(AppState& app, const MenuCommand& command) {
  switch (command.kind()) {
    case MenuCommandKind::NewProject:
      request_action(app, AppAction{AppAction::NewProject{}});
      break;
    case MenuCommandKind::Open:
      request_action(app, AppAction{AppAction::OpenProject{}});
      break;
    case MenuCommandKind::OpenRecent:
      // An index past the end does nothing, for example after a ClearRecent earlier in the same
      // batch.
      if (command.recent_index < app.settings.recent.size()) {
        // Copied first, because opening pushes onto this same recent list and, on failure, erases
        // from it.
        const std::filesystem::path path = app.settings.recent[command.recent_index];
        request_action(app, AppAction{AppAction::OpenPath{path}});
      }
      break;
    case MenuCommandKind::ClearRecent:
      app.settings.recent.clear();
      mark_settings_changed(app);
      break;
    case MenuCommandKind::Save:
      save_or_save_as(app);
      break;
    case MenuCommandKind::SaveAs:
      save_as_dialog(app);
      break;
    case MenuCommandKind::AutoBackups:
      app.backups_window_open = true;
      refresh_backup_list(app);
      break;
    case MenuCommandKind::AdvancedSettings:
      app.advanced_window_open = true;
      break;
    case MenuCommandKind::UserGuide:
      if (!app.user_guide_page) app.user_guide_page = 0;
      break;
    case MenuCommandKind::CheckForUpdates:
      app.update_window_open = true;
      check_for_updates_now(app);
      break;
    case MenuCommandKind::SetLanguage: {
      // An index outside the languages falls back to 0; picking the language already in force
      // changes nothing.
      const std::uint8_t index = command.language < kLanguageCount ? command.language : 0;
      const Language language = static_cast<Language>(index);
      if (language == current_language()) break;
      set_language(language);
      app.settings.lang = std::string(language_codes[index]);
      mark_settings_changed(app);
      break;
    }
  }
}

}  // namespace

void push_menu_command(MenuCommand command) {
  std::lock_guard<std::mutex> lock(queue().mutex);
  queue().commands.push_back(command);
}

std::vector<MenuCommand> take_menu_commands() {
  std::vector<MenuCommand> taken;
  std::lock_guard<std::mutex> lock(queue().mutex);
  // Only the swap holds the lock, so commands pushed while these are carried out wait for the next
  // take.
  taken.swap(queue().commands);
  return taken;
}

void dispatch_menu_commands(AppState& app, bool typing) {
  std::vector<MenuCommand> commands = take_menu_commands();
  // With a dialog pending, the commands go on to be carried out instead, and all of them are
  // dropped there.
  if (typing && !app.pending) {
    // They wait for the field being typed in to be left (frame.h).
    for (const MenuCommand& command : commands) app.after_leaving.commands.push_back(command);
    return;
  }
  carry_out_menu_commands(app, commands);
}

void carry_out_menu_commands(AppState& app, const std::vector<MenuCommand>& commands) {
  for (const MenuCommand& command : commands) {
    // Not kept for later: a command that opened a dialog drops the rest too.
    if (app.pending) continue;
    if (app.settings.locked && refused_under_lock(command.kind())) continue;
    carry_out(app, command);
  }
}

std::string recent_display_name(const std::filesystem::path& path, const std::vector<std::filesystem::path>& recent) {
  const std::string name = utf8_of(path.filename());
  std::size_t count = 0;
  for (const std::filesystem::path& entry : recent) {
    if (utf8_of(entry.filename()) == name) ++count;
  }
  const std::string parent = utf8_of(path.parent_path().filename());
  // For example, show.orvs in folders A and B gives "show.orvs — A". The count includes path
  // itself when it is in the list, and a file without a named parent folder keeps the bare name.
  if (count >= 2 && path.has_parent_path() && !parent.empty()) return name + " — " + parent;
  return name;
}

}  // namespace orvane
