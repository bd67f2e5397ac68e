#include "platform/thread_priority.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace orvane {

namespace {

// Modest: above every normal thread, below the kernel's interrupt threads
// (50) and the audio servers' own real-time threads.
constexpr int kRealTimePriority = 10;
constexpr int kRaisedNice = -10;

// Nice values belong to each thread on Linux, addressed by its own id.
pid_t thread_id() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

// Sets the calling thread's policy (pid 0 is the calling thread). With
// SCHED_RESET_ON_FORK, threads and processes started from this thread do not
// inherit the privileged scheduling (a free-play thread that waits on the
// network, say).
bool set_policy(int policy, int priority) {
  sched_param param{};
  param.sched_priority = priority;
  return ::sched_setscheduler(0, policy | SCHED_RESET_ON_FORK, &param) == 0;
}

// The soft limit of a resource, or 0 when it cannot be read.
rlim_t soft_limit(int resource) {
  rlimit limit{};
  if (::getrlimit(resource, &limit) != 0) return 0;
  return limit.rlim_cur;
}

}  // namespace

ThreadPriority raise_thread_priority() {
  // A thread that already runs real-time (an audio server's callback thread,
  // say) keeps its own policy and priority; only what it starts is reset.
  if (current_thread_priority() == ThreadPriority::RealTime) {
    sched_param param{};
    const int policy = ::sched_getscheduler(0) & ~SCHED_RESET_ON_FORK;
    if (::sched_getparam(0, &param) == 0) (void)set_policy(policy, param.sched_priority);
    return ThreadPriority::RealTime;
  }
  if (set_policy(SCHED_RR, kRealTimePriority)) return ThreadPriority::RealTime;
  // Without the privilege, a thread may still take real-time priorities up
  // to its RLIMIT_RTPRIO.
  const rlim_t rtprio = soft_limit(RLIMIT_RTPRIO);
  if (rtprio >= 1 && rtprio < static_cast<rlim_t>(kRealTimePriority) &&
      set_policy(SCHED_RR, static_cast<int>(rtprio))) {
    return ThreadPriority::RealTime;
  }

  // Marks the thread so that a raised nice value is not inherited either;
  // allowed without privilege.
  (void)set_policy(SCHED_OTHER, 0);
  errno = 0;
  int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(thread_id()));
  if (errno != 0) nice = 0;
  if (nice <= kRaisedNice) return ThreadPriority::Raised;
  if (::setpriority(PRIO_PROCESS, static_cast<id_t>(thread_id()), kRaisedNice) == 0) return ThreadPriority::Raised;
  // RLIMIT_NICE lets an unprivileged thread go down to 20 - limit.
  const rlim_t nice_limit = soft_limit(RLIMIT_NICE);
  if (nice_limit > 20 && nice_limit <= 40) {
    const int floor = 20 - static_cast<int>(nice_limit);
    if (floor < nice && ::setpriority(PRIO_PROCESS, static_cast<id_t>(thread_id()), floor) == 0) nice = floor;
  }
  return nice < 0 ? ThreadPriority::Raised : ThreadPriority::Normal;
}

ThreadPriority current_thread_priority() {
  const int policy = ::sched_getscheduler(0);
  if (policy >= 0) {
    const int base = policy & ~SCHED_RESET_ON_FORK;
    if (base == SCHED_RR || base == SCHED_FIFO) return ThreadPriority::RealTime;
    if (base == SCHED_IDLE) return ThreadPriority::Lowest;
  }
  errno = 0;
  const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(thread_id()));
  if (errno == 0 && nice < 0) return ThreadPriority::Raised;
  return ThreadPriority::Normal;
}

std::uint64_t current_thread_ref() { return static_cast<std::uint64_t>(thread_id()); }

// SCHED_IDLE runs a thread only on a processor that would otherwise idle;
// any thread may move itself or another of its process there (from real-time
// scheduling too). Where it is missing, the highest nice value is next.
bool lower_thread_priority(std::uint64_t thread) {
  if (thread == 0) return false;
  const auto tid = static_cast<pid_t>(thread);
  // The thread must belong to this process: its id names it under our /proc.
  if (::syscall(SYS_tgkill, ::getpid(), tid, 0) != 0) return false;
  sched_param param{};
  if (::sched_setscheduler(tid, SCHED_IDLE, &param) == 0) return true;
  if (::sched_setscheduler(tid, SCHED_OTHER, &param) != 0) return false;
  return ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), 19) == 0;
}

}  // namespace orvane
