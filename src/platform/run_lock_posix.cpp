#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/run_lock.h"

namespace orvane {

void RunLock::release() {
  // Closing the file gives the lock up. The file stays: removing it could
  // let a third program lock a new file while a second one holds the old.
  if (handle_ != kNone) ::close(static_cast<int>(handle_));
  handle_ = kNone;
}

RunLock hold_run_lock(const std::filesystem::path& lock_file) {
  RunLock lock;
  const int fd = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return lock;
  int locked;
  do {
    locked = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    const int err = errno;
    ::close(fd);
    lock.state_ = err == EWOULDBLOCK ? RunLock::State::HeldElsewhere : RunLock::State::Unavailable;
    return lock;
  }
  lock.handle_ = fd;
  lock.state_ = RunLock::State::Held;
  return lock;
}

}  // namespace orvane
