#include <sys/stat.h>

#include <fstream>

#include "support/test_pipe.h"

namespace orvane::test {

TestPipe::TestPipe(const std::filesystem::path& where) : path_(where), ok_(::mkfifo(where.c_str(), 0600) == 0) {}

TestPipe::~TestPipe() = default;

// Opening a FIFO for writing waits for its reader.
bool TestPipe::write_all(std::string_view bytes) {
  std::ofstream out(path_, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

}  // namespace orvane::test
