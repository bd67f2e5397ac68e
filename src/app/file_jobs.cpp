#include "app/file_jobs.h"

#include <system_error>

#include "app/app_state.h"
#include "app/window_host.h"
#include "i18n/messages.h"
#include "i18n/system_texts.h"
#include "i18n/tr.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/utf8_path.h"
#include "show/file_limit.h"

namespace orvane {
FileJobReceiver start_file_job(std::function<void(FileJobSender)> job, Repaint repaint) {
  auto [sender, receiver] = make_channel<FileJobResult>();
  spawn_job([job = std::move(job), sender = std::move(sender), repaint = std::move(repaint)]() mutable {
    // The job takes the only sender, so the channel is closed once it returns.
    job(std::move(sender));
    if (repaint) repaint();
  });
  return std::move(receiver);
}

namespace {

// The path the user chose; none after a cancel, or after a dialog that could
// not be shown, whose cause is sent as an error.
std::optional<std::filesystem::path> choose(FileDialogs& dialogs, const FileDialogRequest& request,
                                            const FileJobSender& sender) {
  DialogChoice choice = dialogs.pick(request);
  if (!choice) {
    sender.send(FileJobResult{FileJobResult::Error{std::move(choice).error()}});
    return std::nullopt;
  }
  return std::move(*choice);
}

}  // namespace

Status<std::string> write_text_file(const std::filesystem::path& path, std::string_view text) {
  Status<FileWriteError> written = replace_file_durably(path, text, "tmp");
  if (!written) return fail(file_write_error_text(written.error()));
  return ok();
}

void export_cues_job(std::string text, const FileJobSender& sender, FileDialogs& dialogs) {
  FileDialogRequest request;
  request.kind = FileDialogRequest::Kind::Save;
  request.filters = {{"JSON", {"json"}}};
  request.suggested_name = "cues.json";
  std::optional<std::filesystem::path> path = choose(dialogs, request, sender);
  if (!path) return;
  Status<std::string> written = write_text_file(*path, text);
  if (written) {
    sender.send(FileJobResult{FileJobResult::Exported{*path}});
  } else {
    sender.send(FileJobResult{FileJobResult::Error{tr_format_write_failed(written.error())}});
  }
}

void import_cues_job(const FileJobSender& sender, FileDialogs& dialogs) {
  FileDialogRequest request;
  request.kind = FileDialogRequest::Kind::Open;
  request.filters = {{"JSON", {"json"}}};
  std::optional<std::filesystem::path> path = choose(dialogs, request, sender);
  if (!path) return;
  Result<std::string, RegularFileError> text = read_regular_file(*path, kMaxShowFileBytes);
  if (text) {
    sender.send(FileJobResult{FileJobResult::ImportText{std::move(*text)}});
  } else {
    const std::string why = regular_file_error_text(text.error());
    sender.send(FileJobResult{FileJobResult::Error{tr_format_read_file_failed(why)}});
  }
}

void open_project_job(std::optional<std::filesystem::path> start_folder, const FileJobSender& sender,
                      FileDialogs& dialogs) {
  FileDialogRequest request;
  request.kind = FileDialogRequest::Kind::Open;
  request.filters = {{std::string(tr("Orvane 專案", "Orvane project")), {"orvs", "tesmr"}}};
  request.start_folder = std::move(start_folder);
  if (std::optional<std::filesystem::path> path = choose(dialogs, request, sender)) {
    sender.send(FileJobResult{FileJobResult::OpenPath{*path}});
  }
}

void save_project_as_job(std::string suggested_name, std::optional<std::filesystem::path> start_folder,
                         const FileJobSender& sender, FileDialogs& dialogs) {
  FileDialogRequest request;
  request.kind = FileDialogRequest::Kind::Save;
  request.filters = {{std::string(tr("Orvane 專案", "Orvane project")), {"orvs"}}};
  request.suggested_name = std::move(suggested_name);
  request.start_folder = std::move(start_folder);
  while (std::optional<std::filesystem::path> path = choose(dialogs, request, sender)) {
    // The project extension is added to the chosen name after the dialog's
    // own question about replacing a file, which saw the name without it: a
    // file already there under the final name is replaced only when the user
    // says so, the open project's too (the name typed was another, so this
    // is no plain save). A no shows the dialog again.
    const std::filesystem::path final_path = with_project_extension(*path);
    std::error_code ec;
    const bool asked = final_path == *path || std::filesystem::equivalent(final_path, *path, ec);
    const bool replaces = !asked && std::filesystem::exists(final_path, ec);
    if (!replaces || dialogs.confirm_replace(final_path)) {
      sender.send(FileJobResult{FileJobResult::SaveAsPath{*path}});
      return;
    }
    request.start_folder = path->parent_path();
    request.suggested_name = utf8_of(path->filename());
  }
}

void pick_avc_job(std::optional<std::filesystem::path> start_folder, const FileJobSender& sender,
                  FileDialogs& dialogs) {
  FileDialogRequest request;
  request.kind = FileDialogRequest::Kind::Open;
  request.filters = {{"Arena composition", {"avc"}}};
  std::error_code ec;
  if (start_folder && std::filesystem::is_directory(*start_folder, ec)) request.start_folder = std::move(start_folder);
  if (std::optional<std::filesystem::path> path = choose(dialogs, request, sender)) {
    sender.send(FileJobResult{FileJobResult::AvcPath{*path}});
  }
}

}  // namespace orvane
