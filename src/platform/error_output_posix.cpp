#include <cstdio>

#include "platform/error_output.h"

namespace orvane {

void set_up_error_output() { std::setvbuf(stderr, nullptr, _IONBF, 0); }

void write_error_text(std::string_view text) {
  // Unbuffered: one write of the whole text, under the stream's own lock.
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace orvane
