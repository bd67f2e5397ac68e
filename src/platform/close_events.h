#pragma once

// Requests to end the program that come from outside its window.
//
// Ending requests of the system end the program without a question, since
// it must go: SIGTERM and SIGINT on Linux; on Windows the end of the user's
// session (log off, shut down), by console event and by the session-end
// message every top-level window gets. The program still does what it does
// before it ends (settings saved, show backed up, log ended).
//
// On Windows the console the program was started from (a command prompt)
// also asks it to close: Ctrl+C and Ctrl+Break typed there, and the closing
// of that console. Those come from the operator and count as the window's
// own close button: the show lock and unsaved changes are asked about first,
// and the program may stay open.

#include <functional>

namespace orvane {

enum class CloseRequest {
  Ask,  // as the window's close button: the lock and unsaved changes are asked about
  End,  // the system ends the program: no question
};

// From now on `on_request` runs, on a thread of its own, each time such a
// request arrives. The first call installs the watch; later calls do nothing.
// On Linux the two signals are blocked in the calling thread and in every
// thread it starts afterwards, so call this before any other thread starts.
void watch_close_requests(std::function<void(CloseRequest)> on_request);

// Says that the program has done what it does before it ends. On Windows the
// system ends the process as soon as the handler of a console close or
// session end returns, so those handlers wait for this (at most 30 s); on
// Linux it does nothing.
void close_request_handled();

}  // namespace orvane
