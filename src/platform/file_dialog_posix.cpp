#include "platform/file_dialog.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>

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

// The file a program name stands for: a name with a slash as it is, any
// other looked up in PATH as the shell would. Empty when none is found.
std::string find_program(const std::string& program) {
  if (program.find('/') != std::string::npos) return program;
  const char* path = std::getenv("PATH");
  const std::string_view folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    const std::string_view folder = folders.substr(start, end - start);
    // An empty entry is the working folder.
    const std::string candidate = (folder.empty() ? std::string(".") : std::string(folder)) + "/" + program;
    struct stat st {};
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    if (end == folders.size()) return {};
    start = end + 1;
  }
}

// A copy of `fd` above the standard three, so that placing one of them
// cannot overwrite another that still has to be placed.
int above_standard(int fd) { return fd < 0 ? -1 : ::fcntl(fd, F_DUPFD_CLOEXEC, 3); }

// A dialog that could not be shown, for the system's reason.
Failure<DialogError> not_shown(std::string cause) { return fail(DialogError{DialogError::Kind::System, std::move(cause), 0}); }

Result<ZenityRun, DialogError> run_zenity(std::string program, std::vector<std::string> args) {
  const std::string file = find_program(program);
  if (file.empty()) return not_shown(program + ": " + system_error_text(ENOENT));
  std::vector<char*> argv;
  argv.push_back(program.data());
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int out[2];
  int err[2];
  int exec_status[2];
  if (pipe2(out, O_CLOEXEC) != 0) return not_shown(system_error_text(errno));
  if (pipe2(err, O_CLOEXEC) != 0) {
    const int e = errno;
    close(out[0]);
    close(out[1]);
    return not_shown(system_error_text(e));
  }
  if (pipe2(exec_status, O_CLOEXEC) != 0) {
    const int e = errno;
    for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
    return not_shown(system_error_text(e));
  }
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    // The child of a program with threads: only calls that are safe there,
    // until the exec. The dialog ends with the program, however the program
    // ends (a crash and a kill included): it is killed when the thread
    // waiting for it goes, which happens no sooner than the program ends.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
    const int in_fd = above_standard(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    const int out_fd = above_standard(out[1]);
    const int err_fd = above_standard(err[1]);
    // The dialog starts with no signal blocked, whatever this thread blocks.
    sigset_t none;
    sigemptyset(&none);
    if (in_fd >= 0 && out_fd >= 0 && err_fd >= 0 && ::dup2(in_fd, STDIN_FILENO) == STDIN_FILENO &&
        ::dup2(out_fd, STDOUT_FILENO) == STDOUT_FILENO && ::dup2(err_fd, STDERR_FILENO) == STDERR_FILENO &&
        sigprocmask(SIG_SETMASK, &none, nullptr) == 0) {
      ::execve(file.c_str(), argv.data(), environ);
    }
    const int e = errno;
    (void)!::write(exec_status[1], &e, sizeof e);
    _exit(127);
  }
  const int fork_error = errno;
  close(out[1]);
  close(err[1]);
  close(exec_status[1]);
  int exec_error = 0;
  if (pid > 0) {
    // Nothing comes through before the exec, and the pipe closes with it.
    ssize_t n = 0;
    while ((n = read(exec_status[0], &exec_error, sizeof exec_error)) < 0 && errno == EINTR) {
    }
    if (n != static_cast<ssize_t>(sizeof exec_error)) exec_error = 0;
  }
  close(exec_status[0]);
  if (pid < 0 || exec_error != 0) {
    close(out[0]);
    close(err[0]);
    if (pid > 0) {
      while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
    return not_shown(program + ": " + system_error_text(pid < 0 ? fork_error : exec_error));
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

DialogPick zenity_pick(const std::string& program, const FileDialogRequest& request) {
  Result<ZenityRun, DialogError> run = run_zenity(program, zenity_arguments(request));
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
    return not_shown(program + ": " + cause);
  }
  if (code == 1) return DialogPick(std::nullopt);
  if (code != 0) return fail(DialogError{DialogError::Kind::Status, program, code});
  if (!chosen.empty() && chosen.back() == '\n') chosen.pop_back();
  if (chosen.empty()) return DialogPick(std::nullopt);
  return DialogPick(std::filesystem::path(chosen));
}

bool zenity_ask(const std::string& program, std::string_view question) {
  Result<ZenityRun, DialogError> run = run_zenity(program, zenity_question_arguments(question));
  return run && run->code == 0;
}

DialogPick system_pick(const FileDialogRequest& request) { return zenity_pick("zenity", request); }

bool system_ask(std::string_view question) { return zenity_ask("zenity", question); }

std::vector<std::string> zenity_arguments(const FileDialogRequest& request) {
  std::vector<std::string> args = {"--file-selection"};
  if (request.kind == FileDialogRequest::Kind::Save) {
    args.emplace_back("--save");
    args.emplace_back("--confirm-overwrite");
  }
  // The start folder (with a trailing separator) and the suggested name.
  std::string filename;
  if (request.start_folder && !request.start_folder->empty()) {
    // Linux's bytes as they are: the folder is opened, not shown.
    filename = request.start_folder->native();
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
