/*
 * Runs background jobs on detached threads that nothing joins; a thread that cannot be created
 * writes the error and aborts.
 */
#include "app/window_host.h"

#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>

#include "platform/error_output.h"

namespace orvane {

void spawn_job(std::function<void()> body) {
  try {
    std::thread(std::move(body)).detach();
  } catch (const std::system_error& e) {
    write_error_text(std::string("failed to spawn thread: ") + e.what() + "\n");
    std::abort();
  }
}

}  // namespace orvane
