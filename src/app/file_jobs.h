#pragma once

// File-dialog jobs: each shows one native dialog on a thread of its own, does
// the file work that belongs to it and sends at most one FileJobResult; a
// cancelled dialog sends nothing, and the closed channel tells the frame loop.
// A dialog that cannot be shown sends its cause as an Error.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "app/file_dialogs.h"
#include "app/window_host.h"
#include "util/channel.h"
#include "util/result.h"

namespace orvane {

struct FileJobResult {
  struct ImportText {
    std::string text;  // the whole chosen file
  };
  struct Exported {
    std::filesystem::path path;
  };
  struct OpenPath {
    std::filesystem::path path;
  };
  struct SaveAsPath {
    std::filesystem::path path;
  };
  struct AvcPath {
    std::filesystem::path path;
  };
  struct Error {
    std::string message;  // already in the UI language
  };
  std::variant<ImportText, Exported, OpenPath, SaveAsPath, AvcPath, Error> value;
};

using FileJobSender = Sender<FileJobResult>;
using FileJobReceiver = Receiver<FileJobResult>;

// Starts `job` on a detached thread with the sending end of a new channel and
// returns the receiving end. Once the job has ended (its message sent, or
// none), `repaint` asks the GUI for a frame that takes the result.
FileJobReceiver start_file_job(std::function<void(FileJobSender)> job, Repaint repaint = {});

// The job bodies (job thread).
void export_cues_job(std::string text, const FileJobSender& sender, FileDialogs& dialogs);
void import_cues_job(const FileJobSender& sender, FileDialogs& dialogs);
void open_project_job(std::optional<std::filesystem::path> start_folder, const FileJobSender& sender,
                      FileDialogs& dialogs);
// Save as. The project file is the name chosen with ".orvs" added
// (with_project_extension); a file there that the dialog did not ask about,
// the open project's too, is replaced only when the user says so.
void save_project_as_job(std::string suggested_name, std::optional<std::filesystem::path> start_folder,
                         const FileJobSender& sender, FileDialogs& dialogs);
void pick_avc_job(std::optional<std::filesystem::path> start_folder, const FileJobSender& sender,
                  FileDialogs& dialogs);

// Replaces `path` with `text` through a temporary sibling of its own ending
// in ".tmp", flushed to disk and renamed over the target (removed again when
// that fails); the error is the system's text.
Status<std::string> write_text_file(const std::filesystem::path& path, std::string_view text);

}  // namespace orvane
