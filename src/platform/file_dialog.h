#pragma once

// Native open and save dialogs. On Windows they are the system's common item
// dialogs; on Linux the dialog is zenity, started with an argument vector (no
// shell), so no chosen or suggested name is ever read as a command, and ended
// by the system when the program ends while it is open. Tests put their own
// FileDialogs in its place.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace orvane {

struct FileFilter {
  std::string name;                     // shown to the user
  std::vector<std::string> extensions;  // without the dot
};

struct FileDialogRequest {
  enum class Kind { Open, Save };
  Kind kind = Kind::Open;
  std::vector<FileFilter> filters;
  std::string suggested_name;                       // save dialogs; may be empty
  std::optional<std::filesystem::path> start_folder;
};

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
std::string file_dialog_error(std::string_view cause);

// The arguments (after the program name) zenity is started with.
std::vector<std::string> zenity_arguments(const FileDialogRequest& request);
// The arguments of the question whether `path` may be replaced.
std::vector<std::string> zenity_replace_arguments(const std::filesystem::path& path);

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

// The window the system's dialogs belong to, as the window system names it
// (on Windows its HWND), or none. On Windows a dialog with an owner stays in
// front of it, also while it is kept on top of other windows, and the owner
// takes no input until the dialog is answered. The GUI host sets it once its
// window exists and clears it (nullptr) before the window goes away; any
// thread may read it. Linux's dialogs take no owner.
void set_file_dialog_owner(void* window);
void* file_dialog_owner();

}  // namespace orvane
