#include "platform/thread_priority.h"

#include <windows.h>

namespace orvane {

namespace {

// The multimedia class scheduler (avrt.dll) is looked up when first needed,
// so that the program starts where it is missing.
using SetCharacteristics = HANDLE(WINAPI*)(LPCWSTR, LPDWORD);
using RevertCharacteristics = BOOL(WINAPI*)(HANDLE);

struct Scheduler {
  SetCharacteristics set = nullptr;
  RevertCharacteristics revert = nullptr;
};

const Scheduler& scheduler() {
  static const Scheduler loaded = [] {
    Scheduler s;
    const HMODULE avrt = ::LoadLibraryExW(L"avrt.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (avrt == nullptr) return s;
    s.set = reinterpret_cast<SetCharacteristics>(
        reinterpret_cast<void*>(::GetProcAddress(avrt, "AvSetMmThreadCharacteristicsW")));
    s.revert = reinterpret_cast<RevertCharacteristics>(
        reinterpret_cast<void*>(::GetProcAddress(avrt, "AvRevertMmThreadCharacteristics")));
    if (s.set == nullptr || s.revert == nullptr) s = Scheduler{};
    return s;
  }();
  return loaded;
}

// The calling thread's registration with the scheduler, given back when the
// thread ends.
struct Registration {
  HANDLE task = nullptr;
  ~Registration() {
    if (task != nullptr) (void)scheduler().revert(task);
  }
};

thread_local Registration registration;

}  // namespace

ThreadPriority raise_thread_priority() {
  if (registration.task != nullptr) return ThreadPriority::RealTime;
  // The "Pro Audio" task runs the thread in the real-time range, as the
  // audio engines' own threads run.
  if (const Scheduler& s = scheduler(); s.set != nullptr) {
    DWORD task_index = 0;
    registration.task = s.set(L"Pro Audio", &task_index);
    if (registration.task != nullptr) return ThreadPriority::RealTime;
  }
  // Without the scheduler: the highest priority of the process's class,
  // which needs no privilege.
  if (::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL)) return ThreadPriority::Raised;
  if (::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_HIGHEST)) return ThreadPriority::Raised;
  return current_thread_priority();
}

ThreadPriority current_thread_priority() {
  const int priority = ::GetThreadPriority(::GetCurrentThread());
  if (priority == THREAD_PRIORITY_IDLE) return ThreadPriority::Lowest;
  if (registration.task != nullptr || ::GetPriorityClass(::GetCurrentProcess()) == REALTIME_PRIORITY_CLASS) {
    return ThreadPriority::RealTime;
  }
  if (priority != THREAD_PRIORITY_ERROR_RETURN && priority > THREAD_PRIORITY_NORMAL) return ThreadPriority::Raised;
  return ThreadPriority::Normal;
}

std::uint64_t current_thread_ref() { return ::GetCurrentThreadId(); }

// The idle priority of the process's class. A thread registered with the
// multimedia scheduler keeps its registration (only the thread itself holds
// it), and the scheduler may raise it again for a while.
bool lower_thread_priority(std::uint64_t thread) {
  if (thread == 0 || thread > 0xFFFFFFFFu) return false;
  const HANDLE handle = ::OpenThread(THREAD_SET_INFORMATION | THREAD_QUERY_INFORMATION, FALSE,
                                     static_cast<DWORD>(thread));
  if (handle == nullptr) return false;
  bool lowered = false;
  if (::GetProcessIdOfThread(handle) == ::GetCurrentProcessId()) {
    lowered = ::SetThreadPriority(handle, THREAD_PRIORITY_IDLE) != 0;
  }
  ::CloseHandle(handle);
  return lowered;
}

}  // namespace orvane
