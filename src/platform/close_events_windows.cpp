#include <windows.h>

#include <mutex>
#include <system_error>
#include <thread>

#include "platform/close_events.h"

namespace orvane {

namespace {

// How long a console close or a session end waits for the program to have
// done what it does before it ends.
constexpr DWORD kHandledWaitMs = 30000;

struct Watch {
  std::function<void(CloseRequest)> on_request;
  HANDLE handled = nullptr;  // set once the program has done its ending work
};

Watch* g_watch = nullptr;  // never freed: the handlers may run until the process ends

// Passes a request on; with `wait`, returns only once the program has done
// what it does before it ends (or has waited its longest), since the system
// ends the process right after.
void request_close(CloseRequest request, bool wait) {
  g_watch->on_request(request);
  if (wait) WaitForSingleObject(g_watch->handled, kHandledWaitMs);
}

// Runs on a thread the system starts in the process for each console event.
BOOL WINAPI on_console_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      // Typed in the console the program was started from: the process goes
      // on, and the window asks as its close button does.
      request_close(CloseRequest::Ask, false);
      return TRUE;
    case CTRL_CLOSE_EVENT:
      // That console is being closed. The system ends the process once this
      // returns, so it returns only once the program has ended after the
      // operator's answer, or has waited its longest (the system may end the
      // process sooner on its own).
      request_close(CloseRequest::Ask, true);
      return TRUE;
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      request_close(CloseRequest::End, true);
      return TRUE;
    default:
      return FALSE;
  }
}

// A hidden top-level window of its own: every top-level window is told when
// the session ends (a program with windows gets no console event for it).
LRESULT CALLBACK session_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_QUERYENDSESSION:
      return TRUE;  // the session may end; the program ends with it
    case WM_ENDSESSION:
      if (wparam) request_close(CloseRequest::End, true);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

void run_session_window() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = session_window_proc;
  window_class.hInstance = instance;
  window_class.lpszClassName = L"OrvaneSessionEnd";
  if (!RegisterClassW(&window_class)) return;
  const HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, window_class.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0,
                                      nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace

void watch_close_requests(std::function<void(CloseRequest)> on_request) {
  static std::once_flag once;
  std::call_once(once, [&on_request] {
    g_watch = new Watch{std::move(on_request), CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    SetConsoleCtrlHandler(on_console_event, TRUE);
    try {
      std::thread(run_session_window).detach();
    } catch (const std::system_error&) {
      // Without the thread the end of the session ends the process before
      // the program has done its ending work.
    }
  });
}

void close_request_handled() {
  if (g_watch != nullptr && g_watch->handled != nullptr) SetEvent(g_watch->handled);
}

}  // namespace orvane
