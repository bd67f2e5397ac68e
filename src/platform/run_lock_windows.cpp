#include <windows.h>

#include "platform/run_lock.h"

namespace orvane {

void RunLock::release() {
  // The file was opened to be removed when closed.
  if (handle_ != kNone) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = kNone;
}

RunLock hold_run_lock(const std::filesystem::path& lock_file) {
  RunLock lock;
  // No sharing at all: while the file is open here, every other open of it
  // fails with a sharing violation. The handle is not inherited.
  const HANDLE file =
      ::CreateFileW(lock_file.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    if (::GetLastError() == ERROR_SHARING_VIOLATION) lock.state_ = RunLock::State::HeldElsewhere;
    return lock;
  }
  lock.handle_ = reinterpret_cast<std::intptr_t>(file);
  lock.state_ = RunLock::State::Held;
  return lock;
}

}  // namespace orvane
