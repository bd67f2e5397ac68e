#pragma once

// Requests of the system that the program end: SIGTERM and SIGINT on Linux;
// on Windows the console's Ctrl+C, Ctrl+Break and close events and the end of
// the user's session (log off, shut down), by console event and by the
// session-end message every top-level window gets. They come from the
// system, not from the operator: the program ends without a question and
// still does what it does before it ends (settings saved, show backed up, log
// ended).

#include <functional>

namespace orvane {

// From now on `on_request` runs, on a thread of its own, each time such a
// request arrives. The first call installs the watch; later calls do nothing.
// On Linux the two signals are blocked in the calling thread and in every
// thread it starts afterwards, so call this before any other thread starts.
void watch_close_requests(std::function<void()> on_request);

// Says that the program has done what it does before it ends. On Windows the
// system ends the process as soon as the handler of a console close or
// session end returns, so those handlers wait for this (at most 30 s); on
// Linux it does nothing.
void close_request_handled();

}  // namespace orvane
