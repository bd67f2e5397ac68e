#pragma once

// A mark that one running program uses a file: a lock on a sibling lock file,
// held for as long as the RunLock lives and given up by the system when the
// process ends, however it ends. It only tells a second program that the
// first is there; it keeps nobody from the file.

#include <cstdint>
#include <filesystem>

namespace orvane {

class RunLock {
 public:
  enum class State {
    Held,           // this process holds the lock
    HeldElsewhere,  // another running process holds it
    Unavailable,    // the lock file cannot be made or locked (a read-only folder...)
  };

  RunLock() = default;
  RunLock(RunLock&& other) noexcept;
  RunLock& operator=(RunLock&& other) noexcept;
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;
  ~RunLock();

  State state() const { return state_; }

 private:
  friend RunLock hold_run_lock(const std::filesystem::path& lock_file);
  void release();

  static constexpr std::intptr_t kNone = -1;
  std::intptr_t handle_ = kNone;  // the system's handle or descriptor of the lock file
  State state_ = State::Unavailable;
};

// Takes the lock of `lock_file` without waiting, creating the file when it
// is missing. On Linux the file is locked (flock) and stays when released;
// on Windows it is opened without sharing and removed when released. Nothing
// started by the program inherits the lock.
RunLock hold_run_lock(const std::filesystem::path& lock_file);

}  // namespace orvane
