/*
 * Starts test helpers as child processes on Windows and runs other programs with their standard
 * output captured. ChildProcess builds a command line that reruns this test executable, filtered
 * to the current test and followed by the child flag, the body's name and its arguments.
 * ChildBodyRunner is registered at static initialization; in the child it finds that flag before
 * any test runs, calls the body that find_child_body returns and exits with the body's status. The
 * parent keeps the process handle as an integer in handle_, and wait() turns a kill, a crash code
 * or a failed wait into kChildDidNotExit. run_program instead pipes the program's standard output
 * back and blocks until the program ends.
 */
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/command_line.h"
#include "platform/executable.h"
#include "platform/paths_windows.h"
#include "platform/utf8_path.h"
#include "support/child_process.h"
#include "support/scoped_env.h"

// The child is this test program started again with the test that starts it
// as its only test, and after that "--orvane-child", the body's name and its
// arguments. Before that test runs, the environment below finds these on the
// command line, runs the body and ends the process with the body's status.
// The child's standard output (the test framework's) goes nowhere; its
// standard error is the test program's.

namespace orvane::test {

const int kKillRounds = 20;

namespace {

constexpr wchar_t kChildFlag[] = L"--orvane-child";

class ChildBodyRunner : public ::testing::Environment {
 public:
  // Runs in every process of the test program, the parent included. Without the flag, or with the
  // flag as the last argument and no body name after it, it frees the argument array and returns,
  // so the tests run as usual.
  void SetUp() override {
    int count = 0;
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (args == nullptr) return;
    // Index 0 is the program path, so the search starts at 1. For "prog --gtest_filter=S.T
    // --orvane-child sleep 5", flag ends at 2, the name is args[3] and body_args is {"5"}.
    int flag = 1;
    while (flag < count && std::wcscmp(args[flag], kChildFlag) != 0) ++flag;
    if (flag + 1 >= count) {
      LocalFree(args);
      return;
    }
    const std::string name = utf8_text(args[flag + 1]);
    std::vector<std::string> body_args;
    for (int i = flag + 2; i < count; ++i) body_args.push_back(utf8_text(args[i]));
    LocalFree(args);
    const ChildBody body = find_child_body(name);
    // An unknown name ends the child with kChildDidNotExit, which the parent reads the same way as
    // a kill or a crash.
    const int status = body != nullptr ? body(body_args) : kChildDidNotExit;
    // std::_Exit need not flush stdio buffers, so whatever the body printed is flushed here first.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
  }
};

// Registered during static initialization, so the runner is in place before the framework sets up
// its environments; the framework takes ownership of it.
[[maybe_unused]] ::testing::Environment* const kRunner = ::testing::AddGlobalTestEnvironment(new ChildBodyRunner);

// An inheritable handle for the child: the null device, or a copy of ours.
HANDLE inheritable_null(DWORD access) {
  // bInheritHandle is TRUE, so the handle passes to a child that is created with handle
  // inheritance turned on.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
}

// When our handle is missing or cannot be duplicated, the child's standard error falls back to the
// null device rather than being left unset.
HANDLE inheritable_copy(HANDLE handle) {
  HANDLE copy = nullptr;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
      !DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS)) {
    return inheritable_null(GENERIC_WRITE);
  }
  return copy;
}

}  // namespace

// Returns without starting a child when no test is running, when the executable's path is unknown
// or when no body has that name.
ChildProcess::ChildProcess(const std::string& name, const std::vector<std::string>& args) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const auto self = running_executable();
  if (test == nullptr || !self || find_child_body(name) == nullptr) return;
  std::string line = quote_windows_argument(utf8_of(*self));
  // The filter makes the child run only the current test, and the runner's SetUp ends the child
  // before that test starts.
  line += " --gtest_filter=" + std::string(test->test_suite_name()) + "." + test->name();
  line += " --orvane-child " + quote_windows_argument(name);
  for (const std::string& arg : args) line += " " + quote_windows_argument(arg);
  std::wstring wide_line = wide_text(line);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inheritable_null(GENERIC_READ);
  startup.hStdOutput = inheritable_null(GENERIC_WRITE);
  // Standard error is a copy of ours, so the child's messages reach the test's output; standard
  // input and output go to the null device.
  startup.hStdError = inheritable_copy(GetStdHandle(STD_ERROR_HANDLE));
  PROCESS_INFORMATION process{};
  // Held across CreateProcessW, whose environment argument is null, so the child inherits the
  // environment as NoTestShards leaves it.
  const NoTestShards no_shards;
  // Inheritance is on, so the three inheritable handles reach the child. The thread handle is not
  // needed and is closed at once.
  if (CreateProcessW(self->c_str(), wide_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                     &process)) {
    CloseHandle(process.hThread);
    handle_ = reinterpret_cast<std::intptr_t>(process.hProcess);
  }
  // Our copies of the child's handles are closed whether or not the start worked; the child holds
  // its own copies.
  for (HANDLE h : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
}

// Kills and reaps a child that was never waited for, so the child does not outlive the object.
ChildProcess::~ChildProcess() {
  if (!started()) return;
  if (!waited_) {
    kill();
    wait();
  }
  CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

// Once wait() has reaped the child there is nothing left to terminate. killed_ makes wait() report
// kChildDidNotExit whatever exit code the process ends with.
void ChildProcess::kill() {
  if (!started() || waited_) return;
  TerminateProcess(reinterpret_cast<HANDLE>(handle_), kChildDidNotExit);
  killed_ = true;
}

// Later calls return the status saved by the first call. A failed wait or a failed exit-code query
// also gives kChildDidNotExit.
int ChildProcess::wait() {
  if (!started() || waited_) return status_;
  const HANDLE process = reinterpret_cast<HANDLE>(handle_);
  DWORD code = kChildDidNotExit;
  const bool ended = WaitForSingleObject(process, INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(process, &code);
  waited_ = true;
  // Codes from 0xC0000000 on are the system's for a crash.
  status_ = ended && !killed_ && code < 0xC0000000u ? static_cast<int>(code) : kChildDidNotExit;
  return status_;
}

// Standard input comes from `input` or the null device, and standard error is discarded.
// run.status is set only for an exit code below the crash range, so a failed start or a crash
// leaves it as ProgramRun initialises it.
ProgramRun run_program(const std::filesystem::path& path, const std::vector<std::string>& args,
                       const std::optional<std::filesystem::path>& input) {
  ProgramRun run;
  std::string line = quote_windows_argument(utf8_of(path));
  for (const std::string& arg : args) line += " " + quote_windows_argument(arg);
  std::wstring wide_line = wide_text(line);

  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return run;
  // The read end stays in this process only; the child gets just the write end.
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input ? CreateFileW(input->c_str(), GENERIC_READ, FILE_SHARE_READ, &inherit, OPEN_EXISTING, 0,
                                          nullptr)
                            : inheritable_null(GENERIC_READ);
  startup.hStdOutput = write_end;
  startup.hStdError = inheritable_null(GENERIC_WRITE);
  PROCESS_INFORMATION process{};
  const bool started = CreateProcessW(path.c_str(), wide_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                      &startup, &process);
  // Closing our write end here lets the read loop below end: ReadFile fails or reads 0 bytes once
  // the child, the last holder of a write end, exits.
  for (HANDLE h : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  if (started) {
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(read_end, buffer, sizeof buffer, &n, nullptr) && n > 0) run.output.append(buffer, n);
    DWORD code = 0;
    if (WaitForSingleObject(process.hProcess, INFINITE) == WAIT_OBJECT_0 &&
        GetExitCodeProcess(process.hProcess, &code) && code < 0xC0000000u) {
      run.status = static_cast<int>(code);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(read_end);
  return run;
}

}  // namespace orvane::test
