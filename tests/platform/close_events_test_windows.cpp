// The requests to end that reach a Windows process, delivered as the system
// delivers them: a console event by a thread started at kernel32's
// CtrlRoutine, which calls the process's handlers; the end of the session by
// the messages every top-level window gets. Ctrl+C, Ctrl+Break and the
// closing of the console ask as the window's close button does, and the
// process goes on; the end of the session ends it without asking. The
// console's closing and the session's end wait for the program's ending
// work, since the system ends the process once they return.

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <ostream>
#include <thread>
#include <vector>

#include "platform/close_events.h"

namespace orvane {

void PrintTo(CloseRequest request, std::ostream* out) { *out << (request == CloseRequest::Ask ? "Ask" : "End"); }

namespace {

struct Requests {
  std::mutex mutex;
  std::vector<CloseRequest> seen;

  std::size_t size() {
    std::lock_guard<std::mutex> lock(mutex);
    return seen.size();
  }
  // Waits up to 20 s for request number `n` (from 0).
  std::optional<CloseRequest> wait_for(std::size_t n) {
    for (int i = 0; i < 2000; ++i) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (seen.size() > n) return seen[n];
      }
      Sleep(10);
    }
    return std::nullopt;
  }
};

// A console event as the system sends it.
HANDLE deliver(DWORD event) {
  const auto routine = reinterpret_cast<LPTHREAD_START_ROUTINE>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "CtrlRoutine")));
  if (routine == nullptr) return nullptr;
  return CreateThread(nullptr, 0, routine, reinterpret_cast<void*>(static_cast<DWORD_PTR>(event)), 0, nullptr);
}

TEST(CloseRequests, TheConsoleAsksAndTheSessionsEndEnds) {
  static Requests* requests = new Requests();  // the watch outlives the test
  // Ctrl+C is not ignored in this process, whatever its parent did.
  SetConsoleCtrlHandler(nullptr, FALSE);
  watch_close_requests([](CloseRequest request) {
    std::lock_guard<std::mutex> lock(requests->mutex);
    requests->seen.push_back(request);
  });

  struct Case {
    const char* what;
    DWORD event;
    CloseRequest request;
    bool waits;  // for the program's ending work
  };
  const Case cases[] = {
      {"Ctrl+C", CTRL_C_EVENT, CloseRequest::Ask, false},
      {"Ctrl+Break", CTRL_BREAK_EVENT, CloseRequest::Ask, false},
      {"the console closed", CTRL_CLOSE_EVENT, CloseRequest::Ask, true},
      {"log off", CTRL_LOGOFF_EVENT, CloseRequest::End, true},
      {"shut down", CTRL_SHUTDOWN_EVENT, CloseRequest::End, true},
  };
  bool handled = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t before = requests->size();
    const HANDLE thread = deliver(c.event);
    ASSERT_NE(thread, nullptr) << "no CtrlRoutine in kernel32";
    EXPECT_EQ(requests->wait_for(before), c.request);
    if (c.waits && !handled) {
      // Still waiting for the ending work, which this says is done.
      EXPECT_EQ(WaitForSingleObject(thread, 300), static_cast<DWORD>(WAIT_TIMEOUT));
      close_request_handled();
      handled = true;
    }
    // The handler returned and the process goes on (the system's default
    // handler would have ended it).
    EXPECT_EQ(WaitForSingleObject(thread, 20000), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(thread);
  }

  // The session's end, told to the hidden window of the watch (there only
  // where windows can be made).
  HWND session = nullptr;
  for (int i = 0; i < 200 && !session; ++i, Sleep(10)) session = FindWindowW(L"OrvaneSessionEnd", nullptr);
  if (!session) GTEST_SKIP() << "no window can be made here (no display)";
  const std::size_t before = requests->size();
  EXPECT_EQ(SendMessageW(session, WM_QUERYENDSESSION, 0, 0), TRUE);
  EXPECT_EQ(requests->size(), before) << "asked only whether it may end";
  SendMessageW(session, WM_ENDSESSION, FALSE, 0);
  EXPECT_EQ(requests->size(), before) << "the session goes on";
  SendMessageW(session, WM_ENDSESSION, TRUE, 0);
  EXPECT_EQ(requests->wait_for(before), CloseRequest::End);
}

}  // namespace
}  // namespace orvane
