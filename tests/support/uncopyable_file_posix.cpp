/*
 * Makes the blocking file a named pipe with mkfifo; release removes it, ignoring errors, only when
 * creation succeeded.
 */
#include <sys/stat.h>

#include <system_error>

#include "support/uncopyable_file.h"

namespace orvane::test {

UncopyableFile::UncopyableFile(const std::filesystem::path& path) : path_(path) {
  ok_ = ::mkfifo(path.c_str(), 0600) == 0;
}

void UncopyableFile::release() {
  if (!ok_) return;
  std::error_code ec;
  std::filesystem::remove(path_, ec);
  ok_ = false;
}

}  // namespace orvane::test
