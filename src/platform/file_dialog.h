#pragma once

// Native open and save dialogs. On Linux the dialog is zenity, started with an
// argument vector (no shell), so no chosen or suggested name is ever read as a
// command. Tests put their own FileDialogs in its place.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // Shows the dialog and waits for the user: the chosen path, or none when
  // the dialog was cancelled or could not be shown.
  virtual std::optional<std::filesystem::path> pick(const FileDialogRequest& request) = 0;
};

// The arguments (after the program name) zenity is started with.
std::vector<std::string> zenity_arguments(const FileDialogRequest& request);

// Dialogs shown by the zenity program found at `program` (looked up in PATH
// when it has no slash).
class ZenityDialogs final : public FileDialogs {
 public:
  explicit ZenityDialogs(std::string program = "zenity") : program_(std::move(program)) {}
  std::optional<std::filesystem::path> pick(const FileDialogRequest& request) override;

 private:
  std::string program_;
};

// The system's dialogs.
std::shared_ptr<FileDialogs> system_file_dialogs();

}  // namespace orvane
