#include "platform/file_dialog.h"

#include <atomic>

#include "platform/utf8_path.h"

namespace orvane {

namespace {
std::atomic<void*> g_owner{nullptr};
}  // namespace

void set_file_dialog_owner(void* window) { g_owner = window; }

void* file_dialog_owner() { return g_owner; }

std::vector<std::string> zenity_arguments(const FileDialogRequest& request) {
  std::vector<std::string> args = {"--file-selection"};
  if (request.kind == FileDialogRequest::Kind::Save) {
    args.emplace_back("--save");
    args.emplace_back("--confirm-overwrite");
  }
  // The start folder (with a trailing separator) and the suggested name.
  std::string filename;
  if (request.start_folder && !request.start_folder->empty()) {
    // utf8_of gives Linux's bytes unchanged.
    filename = utf8_of(*request.start_folder);
    if (filename.back() != '/') filename += '/';
  }
  filename += request.suggested_name;
  if (!filename.empty()) args.push_back("--filename=" + filename);
  for (const FileFilter& filter : request.filters) {
    std::string text = "--file-filter=" + filter.name + " |";
    for (const std::string& ext : filter.extensions) text += " *." + ext;
    args.push_back(std::move(text));
  }
  return args;
}

std::vector<std::string> zenity_question_arguments(std::string_view question) {
  return {"--question", "--no-markup", "--default-cancel", "--text=" + std::string(question)};
}

}  // namespace orvane
