#include "app/window_host.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

namespace orvane {

void spawn_job(std::function<void()> body) {
  try {
    std::thread(std::move(body)).detach();
  } catch (const std::system_error& e) {
    std::fprintf(stderr, "failed to spawn thread: %s\n", e.what());
    std::abort();
  }
}

}  // namespace orvane
