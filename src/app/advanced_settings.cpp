/*
 * Backs the Advanced settings window: the second-input switch marks the settings changed and then
 * restarts listening, and the log folder is made before the file manager opens it.
 */
#include "app/advanced_settings.h"

#include <system_error>

#include "app/app_state.h"
#include "platform/open_folder.h"

namespace orvane {

std::string default_clear_address() { return default_options().clearAddress; }

void set_second_ltc_input(AppState& app, bool on) {
  app.settings.ltc2 = on;
  mark_settings_changed(app);
  restart_listening(app);
}

void open_logs_folder(AppState& app) {
  const std::optional<std::filesystem::path> folder = logs_folder(app);
  if (!folder) return;
  std::error_code ec;
  std::filesystem::create_directories(*folder, ec);
  (void)open_in_file_manager(*folder);
}

}  // namespace orvane
