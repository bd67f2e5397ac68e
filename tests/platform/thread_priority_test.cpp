// Scheduling of the time-carrying threads: what raise_thread_priority asks
// for and falls back to under the limits an ordinary user has, checked
// against the kernel's own view of the thread. Each case runs in a child
// process that sets its limits and gives up CAP_SYS_NICE, so that they
// apply. A case this machine cannot set up (a limit above its hard limit,
// say) is left out.

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>

#include "platform/thread_priority.h"

namespace orvane::test {
namespace {

struct Granted {
  ThreadPriority reported = ThreadPriority::Normal;
  ThreadPriority current = ThreadPriority::Normal;
  int policy = -1;  // as sched_getscheduler gives it, flags included
  int rt_priority = -1;
  int nice = 99;
  int child_policy = -1;  // of a process started from the thread afterwards
  int child_nice = 99;
};

// Writes all of `n` bytes or gives up.
void write_all(int fd, const void* data, std::size_t n) {
  const auto* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w <= 0) return;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
}

bool read_all(int fd, void* data, std::size_t n) {
  auto* p = static_cast<char*>(data);
  while (n > 0) {
    const ssize_t r = ::read(fd, p, n);
    if (r <= 0) return false;
    p += r;
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

// Takes CAP_SYS_NICE from the calling thread.
bool drop_sys_nice() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  const unsigned bit = 1u << (CAP_SYS_NICE % 32);
  data[CAP_SYS_NICE / 32].effective &= ~bit;
  data[CAP_SYS_NICE / 32].permitted &= ~bit;
  data[CAP_SYS_NICE / 32].inheritable &= ~bit;
  return ::syscall(SYS_capset, &header, data) == 0;
}

constexpr int kCannotSetUp = 10;

// In a child process: the soft limits, an optional FIFO policy already held,
// CAP_SYS_NICE given up unless `privileged`, then raise_thread_priority.
// None when this machine cannot set the case up.
std::optional<Granted> raise_in_child(bool privileged, rlim_t rtprio, rlim_t nice_limit, int preset_fifo) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return std::nullopt;
  const pid_t pid = ::fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    ::close(pipe_fds[0]);
    // Each case starts from the normal priority, also when the tests run
    // under `nice`.
    if (::getpriority(PRIO_PROCESS, 0) != 0 && ::setpriority(PRIO_PROCESS, 0, 0) != 0) ::_exit(kCannotSetUp);
    rlimit rt{};
    rlimit nice{};
    if (::getrlimit(RLIMIT_RTPRIO, &rt) != 0 || ::getrlimit(RLIMIT_NICE, &nice) != 0) ::_exit(2);
    rt.rlim_cur = rtprio;
    nice.rlim_cur = nice_limit;
    if (::setrlimit(RLIMIT_RTPRIO, &rt) != 0 || ::setrlimit(RLIMIT_NICE, &nice) != 0) ::_exit(kCannotSetUp);
    if (preset_fifo > 0) {
      sched_param p{};
      p.sched_priority = preset_fifo;
      if (::sched_setscheduler(0, SCHED_FIFO, &p) != 0) ::_exit(kCannotSetUp);
    }
    if (privileged) {
      // Only where this process may take real-time scheduling at all.
      sched_param rr{};
      rr.sched_priority = 1;
      if (::sched_setscheduler(0, SCHED_RR, &rr) != 0) ::_exit(kCannotSetUp);
      const sched_param other{};
      if (::sched_setscheduler(0, SCHED_OTHER, &other) != 0) ::_exit(3);
    } else if (!drop_sys_nice()) {
      ::_exit(4);
    }
    Granted g;
    g.reported = raise_thread_priority();
    g.current = current_thread_priority();
    g.policy = ::sched_getscheduler(0);
    sched_param p{};
    ::sched_getparam(0, &p);
    g.rt_priority = p.sched_priority;
    errno = 0;
    g.nice = ::getpriority(PRIO_PROCESS, 0);
    int inner[2];
    if (::pipe(inner) != 0) ::_exit(5);
    const pid_t grandchild = ::fork();
    if (grandchild == 0) {
      const int v[2] = {::sched_getscheduler(0), ::getpriority(PRIO_PROCESS, 0)};
      write_all(inner[1], v, sizeof v);
      ::_exit(0);
    }
    int v[2] = {-1, 99};
    (void)read_all(inner[0], v, sizeof v);
    ::waitpid(grandchild, nullptr, 0);
    g.child_policy = v[0];
    g.child_nice = v[1];
    write_all(pipe_fds[1], &g, sizeof g);
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  Granted g;
  const bool got = read_all(pipe_fds[0], &g, sizeof g);
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotSetUp) return std::nullopt;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  if (!got) return std::nullopt;
  return g;
}

TEST(ThreadPriority, AsksForRealTimeThenARaisedPriorityAndNeverPassesItOn) {
  struct Case {
    const char* name;
    bool privileged;  // keeps CAP_SYS_NICE
    rlim_t rtprio;
    rlim_t nice_limit;
    int preset_fifo;
    ThreadPriority expected;
    int policy;  // without the reset-on-fork flag
    int rt_priority;
    int nice;
  };
  const Case cases[] = {
      {"privileged", true, 0, 0, 0, ThreadPriority::RealTime, SCHED_RR, 10, 0},
      {"real-time up to 99", false, 99, 0, 0, ThreadPriority::RealTime, SCHED_RR, 10, 0},
      {"real-time up to 5 only", false, 5, 0, 0, ThreadPriority::RealTime, SCHED_RR, 5, 0},
      {"nice down to -10", false, 0, 30, 0, ThreadPriority::Raised, SCHED_OTHER, 0, -10},
      {"nice down to -5 only", false, 0, 25, 0, ThreadPriority::Raised, SCHED_OTHER, 0, -5},
      {"nothing allowed", false, 0, 0, 0, ThreadPriority::Normal, SCHED_OTHER, 0, 0},
      // A thread that already runs real-time keeps its own priority.
      {"already FIFO 30", false, 0, 0, 30, ThreadPriority::RealTime, SCHED_FIFO, 30, 0},
  };
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto g = raise_in_child(c.privileged, c.rtprio, c.nice_limit, c.preset_fifo);
    if (!g) {
      std::printf("left out, this machine cannot set it up: %s\n", c.name);
      continue;
    }
    ++run;
    EXPECT_EQ(g->reported, c.expected);
    EXPECT_EQ(g->current, c.expected);
    EXPECT_EQ(g->policy & ~SCHED_RESET_ON_FORK, c.policy);
    EXPECT_EQ(g->rt_priority, c.rt_priority);
    EXPECT_EQ(g->nice, c.nice);
    // Whatever was granted, what the thread starts begins at normal
    // scheduling.
    EXPECT_EQ(g->child_policy, SCHED_OTHER);
    EXPECT_EQ(g->child_nice, 0);
  }
  if (run == 0) GTEST_SKIP() << "no case could be set up here";
}

}  // namespace
}  // namespace orvane::test
