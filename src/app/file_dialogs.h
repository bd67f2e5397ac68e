#pragma once

// The program's open and save dialogs and its question before a file is
// replaced: the system's (platform/file_dialog.h) with what they report
// worded in the UI language. Tests put their own FileDialogs in its place.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/file_dialog.h"
#include "util/result.h"

namespace orvane {

// What a dialog gives: the chosen path, or none when the user cancelled; an
// error (its cause, in the UI language) when the dialog could not be shown.
using DialogChoice = Result<std::optional<std::filesystem::path>>;

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // Shows the dialog and waits for the user.
  virtual DialogChoice pick(const FileDialogRequest& request) = 0;
  // Asks whether the existing file `path` may be replaced and waits for the
  // answer; false when the user says no or the question cannot be shown.
  virtual bool confirm_replace(const std::filesystem::path& path) = 0;
};

// The error of a dialog that could not be shown: its cause, after a text in
// the UI language.
std::string file_dialog_error_text(const DialogError& error);

// What a dialog gave, its error worded.
DialogChoice worded(DialogPick pick);

// The question whether the existing file `path` may be replaced, naming it.
std::string replace_question(const std::filesystem::path& path);

// Dialogs shown by the zenity program found at `program` (looked up in PATH
// when it has no slash). Linux only.
class ZenityDialogs final : public FileDialogs {
 public:
  explicit ZenityDialogs(std::string program = "zenity") : program_(std::move(program)) {}
  // A program that cannot be started, ends with an error status, or cannot
  // reach the display gives an error; status 1 otherwise is a cancel.
  DialogChoice pick(const FileDialogRequest& request) override;
  // Yes only when the question was shown and answered yes (status 0).
  bool confirm_replace(const std::filesystem::path& path) override;

 private:
  std::string program_;
};

// The system's dialogs. On Windows a save dialog asks itself before a file is
// replaced, and confirm_replace asks in a message box (No by default).
std::shared_ptr<FileDialogs> system_file_dialogs();

}  // namespace orvane
