/*
 * Wraps the platform's dialog calls so that a dialog that cannot be shown reports its error in the
 * UI language, and words the replace question.
 */
#include "app/file_dialogs.h"

#include "i18n/messages.h"
#include "i18n/tr.h"
#include "platform/utf8_path.h"

namespace orvane {

namespace {

// The FileDialogs used outside tests: each call goes straight to the system dialog or question.
class SystemDialogs final : public FileDialogs {
 public:
  DialogChoice pick(const FileDialogRequest& request) override { return worded(system_pick(request)); }
  bool confirm_replace(const std::filesystem::path& path) override { return system_ask(replace_question(path)); }
};

}  // namespace

std::string file_dialog_error_text(const DialogError& error) {
  std::string cause = error.cause;
  if (error.kind == DialogError::Kind::Status) {
    cause += " " + std::string(tr("結束時回報錯誤，狀態", "ended with an error, status")) + " " + std::to_string(error.status);
  }
  return std::string(tr("檔案對話框開不起來：", "Cannot show the file dialog: ")) + cause;
}

DialogChoice worded(DialogPick pick) {
  // A failed pick becomes the worded error; a cancel or a chosen path passes through.
  if (!pick) return fail(file_dialog_error_text(pick.error()));
  return DialogChoice(std::move(*pick));
}

std::string replace_question(const std::filesystem::path& path) {
  return tr_format_replace_file(utf8_of(path.filename()));
}

std::shared_ptr<FileDialogs> system_file_dialogs() { return std::make_shared<SystemDialogs>(); }

}  // namespace orvane
