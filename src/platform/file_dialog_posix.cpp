#include "platform/file_dialog.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "i18n/tr.h"
#include "platform/files.h"

extern char** environ;

namespace orvane {

namespace {

// Reads both pipes to their ends; at most `limit` bytes of the second are kept.
void read_both(int out, int err, std::string& out_text, std::string& err_text, std::size_t limit) {
  pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
  int open = 2;
  char buffer[4096];
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        std::string& text = i == 0 ? out_text : err_text;
        if (i == 0 || text.size() < limit) text.append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

}  // namespace

namespace {

// What one run of zenity gave: its exit code (128 + the signal when killed),
// what it wrote on standard output and on standard error; or, when it could
// not be started, why.
struct ZenityRun {
  int code = 0;
  std::string out;
  std::string messages;
};

Result<ZenityRun> run_zenity(std::string program, std::vector<std::string> args) {
  std::vector<char*> argv;
  argv.push_back(program.data());
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int out[2];
  int err[2];
  if (pipe2(out, O_CLOEXEC) != 0) return fail(file_dialog_error(system_error_text(errno)));
  if (pipe2(err, O_CLOEXEC) != 0) {
    const int e = errno;
    close(out[0]);
    close(out[1]);
    return fail(file_dialog_error(system_error_text(e)));
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // The dialog starts with no signal blocked, whatever this thread blocks.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  close(err[1]);
  if (spawned != 0) {
    close(out[0]);
    close(err[0]);
    return fail(file_dialog_error(program + ": " + system_error_text(spawned)));
  }
  ZenityRun run;
  read_both(out[0], err[0], run.out, run.messages, 64 * 1024);
  close(out[0]);
  close(err[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  return run;
}

}  // namespace

DialogChoice ZenityDialogs::pick(const FileDialogRequest& request) {
  Result<ZenityRun> run = run_zenity(program_, zenity_arguments(request));
  if (!run) return fail(std::move(run).error());
  const int code = run->code;
  const std::string& messages = run->messages;
  std::string& chosen = run->out;
  // GTK ends the dialog with status 1, as a cancel does, when it cannot
  // reach the display; its message tells the two apart.
  const std::size_t display = messages.find("cannot open display");
  if (code == 1 && display != std::string::npos) {
    std::string cause = messages.substr(display);
    cause = cause.substr(0, cause.find('\n'));
    while (!cause.empty() && (cause.back() == ' ' || cause.back() == ':')) cause.pop_back();
    return fail(file_dialog_error(program_ + ": " + cause));
  }
  if (code == 1) return DialogChoice(std::nullopt);
  if (code != 0) {
    return fail(file_dialog_error(program_ + " " + std::string(tr("結束時回報錯誤，狀態", "ended with an error, status")) + " " +
                            std::to_string(code)));
  }
  if (!chosen.empty() && chosen.back() == '\n') chosen.pop_back();
  if (chosen.empty()) return DialogChoice(std::nullopt);
  return DialogChoice(std::filesystem::path(chosen));
}

bool ZenityDialogs::confirm_replace(const std::filesystem::path& path) {
  Result<ZenityRun> run = run_zenity(program_, zenity_replace_arguments(path));
  return run && run->code == 0;
}

std::shared_ptr<FileDialogs> system_file_dialogs() { return std::make_shared<ZenityDialogs>(); }

}  // namespace orvane
