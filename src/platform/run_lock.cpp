/*
 * Moving and destroying a RunLock: a moved-from lock holds no handle, reads Unavailable, and
 * releases nothing.
 */
#include "platform/run_lock.h"

#include <utility>

namespace orvane {

RunLock::RunLock(RunLock&& other) noexcept
    : handle_(std::exchange(other.handle_, kNone)), state_(std::exchange(other.state_, State::Unavailable)) {}

RunLock& RunLock::operator=(RunLock&& other) noexcept {
  // Without this check, self-assignment would release the lock that is being kept.
  if (this != &other) {
    release();
    handle_ = std::exchange(other.handle_, kNone);
    state_ = std::exchange(other.state_, State::Unavailable);
  }
  return *this;
}

RunLock::~RunLock() { release(); }

}  // namespace orvane
