#include <windows.h>

#include <atomic>
#include <string>

#include "platform/utf8_path.h"
#include "support/test_pipe.h"

namespace orvane::test {

namespace {

std::atomic<unsigned> pipes_made{0};

// The opens one pipe takes: each reader gets an instance of its own.
constexpr DWORD kInstances = 4;

HANDLE handle_of(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

}  // namespace

TestPipe::TestPipe(const std::filesystem::path& where) {
  path_ = path_from_utf8("\\\\.\\pipe\\orvane-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                         std::to_string(pipes_made++) + "-" + utf8_of(where.filename()));
  for (DWORD i = 0; i < kInstances; ++i) {
    const DWORD first = i == 0 ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0;
    const HANDLE pipe =
        CreateNamedPipeW(path_.c_str(), PIPE_ACCESS_OUTBOUND | FILE_FLAG_OVERLAPPED | first,
                         PIPE_TYPE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, kInstances, 65536, 65536, 0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) return;
    writers_.push_back(reinterpret_cast<std::intptr_t>(pipe));
  }
  ok_ = true;
}

TestPipe::~TestPipe() {
  for (std::intptr_t h : writers_) CloseHandle(handle_of(h));
}

// Waits on every instance until a reader opens one, then writes to that one.
bool TestPipe::write_all(std::string_view bytes) {
  if (!ok_ || writers_.empty()) return false;
  std::vector<HANDLE> connected;
  std::vector<OVERLAPPED> waits(writers_.size());
  for (std::size_t i = 0; i < writers_.size(); ++i) {
    waits[i].hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    connected.push_back(waits[i].hEvent);
    if (!ConnectNamedPipe(handle_of(writers_[i]), &waits[i]) && GetLastError() == ERROR_PIPE_CONNECTED) {
      SetEvent(waits[i].hEvent);
    }
  }
  const DWORD which = WaitForMultipleObjects(static_cast<DWORD>(connected.size()), connected.data(), FALSE, INFINITE);
  bool ok = which < WAIT_OBJECT_0 + connected.size();
  const HANDLE pipe = ok ? handle_of(writers_[which - WAIT_OBJECT_0]) : INVALID_HANDLE_VALUE;
  OVERLAPPED write{};
  write.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  while (ok && !bytes.empty()) {
    DWORD written = 0;
    ok = (WriteFile(pipe, bytes.data(), static_cast<DWORD>(bytes.size()), nullptr, &write) ||
          GetLastError() == ERROR_IO_PENDING) &&
         GetOverlappedResult(pipe, &write, &written, TRUE);
    bytes.remove_prefix(written);
  }
  // Until the reader has read it all; then the closed end is its end.
  if (ok) FlushFileBuffers(pipe);
  CloseHandle(write.hEvent);
  // The waits still pending end before their records go.
  for (std::size_t i = 0; i < writers_.size(); ++i) {
    DWORD unused = 0;
    CancelIoEx(handle_of(writers_[i]), &waits[i]);
    GetOverlappedResult(handle_of(writers_[i]), &waits[i], &unused, TRUE);
    CloseHandle(handle_of(writers_[i]));
    CloseHandle(waits[i].hEvent);
  }
  writers_.clear();
  return ok;
}

}  // namespace orvane::test
