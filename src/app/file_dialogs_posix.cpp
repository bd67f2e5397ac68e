/*
 * Runs both ZenityDialogs calls through its program, worded as the system dialogs are.
 */
#include "app/file_dialogs.h"

namespace orvane {

DialogChoice ZenityDialogs::pick(const FileDialogRequest& request) { return worded(zenity_pick(program_, request)); }

bool ZenityDialogs::confirm_replace(const std::filesystem::path& path) {
  return zenity_ask(program_, replace_question(path));
}

}  // namespace orvane
