#include "platform/file_dialog.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace orvane {

std::vector<std::string> zenity_arguments(const FileDialogRequest& request) {
  std::vector<std::string> args = {"--file-selection"};
  if (request.kind == FileDialogRequest::Kind::Save) {
    args.emplace_back("--save");
    args.emplace_back("--confirm-overwrite");
  }
  // The start folder (with a trailing separator) and the suggested name.
  std::string filename;
  if (request.start_folder && !request.start_folder->empty()) {
    filename = request.start_folder->string();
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

std::optional<std::filesystem::path> ZenityDialogs::pick(const FileDialogRequest& request) {
  std::vector<std::string> args = zenity_arguments(request);
  std::vector<char*> argv;
  argv.push_back(program_.data());
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // The dialog starts with no signal blocked, whatever this thread blocks.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, program_.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return std::nullopt;
  }
  std::string chosen;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n > 0) {
      chosen.append(buffer, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  close(out[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  if (!chosen.empty() && chosen.back() == '\n') chosen.pop_back();
  if (chosen.empty()) return std::nullopt;
  return std::filesystem::path(chosen);
}

std::shared_ptr<FileDialogs> system_file_dialogs() { return std::make_shared<ZenityDialogs>(); }

}  // namespace orvane
