#include <windows.h>

#include "support/uncopyable_file.h"

namespace orvane::test {

UncopyableFile::UncopyableFile(const std::filesystem::path& path) : path_(path) {
  // No sharing at all: every other open of the file fails while it is held.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, "held", 4, &written, nullptr);
  handle_ = file;
  ok_ = true;
}

void UncopyableFile::release() {
  if (!ok_) return;
  CloseHandle(static_cast<HANDLE>(handle_));
  handle_ = nullptr;
  ok_ = false;
}

}  // namespace orvane::test
