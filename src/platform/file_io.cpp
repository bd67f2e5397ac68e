/*
 * A move takes the handle and leaves kNone behind, so only the current owner's destructor closes
 * it.
 */
#include "platform/file_io.h"

#include <utility>

namespace orvane {

File::File(File&& other) noexcept : handle_(std::exchange(other.handle_, kNone)) {}

File& File::operator=(File&& other) noexcept {
  // A self-move is skipped, because closing first would lose the only handle.
  if (this != &other) {
    (void)close();
    handle_ = std::exchange(other.handle_, kNone);
  }
  return *this;
}

File::~File() { (void)close(); }

}  // namespace orvane
