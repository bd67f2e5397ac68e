/*
 * Turns SIGTERM and SIGINT into CloseRequest::End calls, made by a detached thread that waits for
 * them with sigwait.
 */
#include <pthread.h>
#include <signal.h>

#include <mutex>
#include <thread>

#include "platform/close_events.h"

namespace orvane {

void watch_close_requests(std::function<void(CloseRequest)> on_request) {
  static std::once_flag once;
  std::call_once(once, [&on_request] {
    // Blocked in every thread and taken by one waiting thread.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    // Blocked before the thread starts so that it inherits the mask, and the signals stay pending
    // for sigwait.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([set, on_request = std::move(on_request)] {
      for (;;) {
        int sig = 0;
        if (sigwait(&set, &sig) != 0) continue;
        on_request(CloseRequest::End);
      }
    }).detach();
  });
}

void close_request_handled() {}

}  // namespace orvane
