// The worker thread runs with real-time scheduling where the system grants
// it, and says so in the status log only when it gets neither that nor a
// raised priority.

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "i18n/language_guard.h"
#include "platform/thread_priority.h"
#include "worker/worker.h"
#include "worker/worker_rig.h"

namespace orvane::test {
namespace {

const std::string kNoPriority = "系統沒有給即時優先權：電腦忙時 cue 可能會晚觸發";

// The kernel's id of this process's thread with that name, or 0.
pid_t thread_named(const std::string& name) {
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm", std::ios::binary);
    std::string line;
    std::getline(comm, line);
    if (line == name) return static_cast<pid_t>(std::stol(task.path().filename().string()));
  }
  return 0;
}

// What a new thread of this process gets.
ThreadPriority granted_here() {
  ThreadPriority granted = ThreadPriority::Normal;
  std::thread([&] { granted = raise_thread_priority(); }).join();
  return granted;
}

// The worker's start lines: those published before a marker sent first.
std::vector<std::string> start_lines(WorkerHandle& worker) {
  worker.send(WorkerCommand::Log{"-- marker --", false});
  const auto deadline = std::chrono::steady_clock::now() + kWait;
  while (std::chrono::steady_clock::now() < deadline) {
    const WorkerStatus s = worker.status_copy();
    std::vector<std::string> lines;
    for (auto it = s.log.rbegin(); it != s.log.rend(); ++it) {
      if (it->text == "-- marker --") return lines;
      lines.push_back((it->is_error ? "ERR " : "") + it->text);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ADD_FAILURE() << "marker never published";
  return {};
}

// Takes CAP_SYS_NICE from the calling thread; threads it starts inherit that.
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

// Lowers a soft limit for the life of the object.
class SoftLimit {
 public:
  SoftLimit(int resource, rlim_t value) : resource_(resource) {
    ::getrlimit(resource_, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = value;
    ::setrlimit(resource_, &lowered);
  }
  ~SoftLimit() { ::setrlimit(resource_, &saved_); }
  SoftLimit(const SoftLimit&) = delete;
  SoftLimit& operator=(const SoftLimit&) = delete;

 private:
  int resource_;
  rlimit saved_{};
};

TEST(WorkerPriority, RunsRealTimeWhereGrantedAndSaysSoOnlyWhenNothingIs) {
  LanguageGuard zh(Language::TraditionalChinese);
  const ThreadPriority granted = granted_here();
  {
    WorkerHandle worker = spawn_worker(default_options(), [] {});
    const std::vector<std::string> lines = start_lines(worker);
    const pid_t tid = thread_named("tessmar-worker");
    ASSERT_NE(tid, 0);
    const int policy = ::sched_getscheduler(tid);
    if (granted == ThreadPriority::RealTime) {
      EXPECT_EQ(policy, SCHED_RR | SCHED_RESET_ON_FORK);
      sched_param param{};
      ::sched_getparam(tid, &param);
      EXPECT_EQ(param.sched_priority, 10);
    }
    if (granted == ThreadPriority::Raised) {
      EXPECT_EQ(policy, SCHED_OTHER | SCHED_RESET_ON_FORK);
      EXPECT_LT(::getpriority(PRIO_PROCESS, static_cast<id_t>(tid)), 0);
    }
    if (granted == ThreadPriority::Normal) {
      EXPECT_EQ(lines, std::vector<std::string>{kNoPriority});
    } else {
      EXPECT_EQ(lines, std::vector<std::string>{});
    }
  }

  // Neither the privilege nor the limits allow anything: the worker, started
  // from a thread without CAP_SYS_NICE, runs as it was and says so once.
  const SoftLimit rtprio(RLIMIT_RTPRIO, 0);
  const SoftLimit nice(RLIMIT_NICE, 0);
  std::thread([] {
    ASSERT_TRUE(drop_sys_nice());
    // The nice value of this thread, which the worker keeps (not 0 when the
    // tests run under `nice`).
    const int own = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
    WorkerHandle worker = spawn_worker(default_options(), [] {});
    EXPECT_EQ(start_lines(worker), std::vector<std::string>{kNoPriority});
    const pid_t tid = thread_named("tessmar-worker");
    ASSERT_NE(tid, 0);
    EXPECT_EQ(::sched_getscheduler(tid) & ~SCHED_RESET_ON_FORK, SCHED_OTHER);
    EXPECT_EQ(::getpriority(PRIO_PROCESS, static_cast<id_t>(tid)), own);
  }).join();
}

}  // namespace
}  // namespace orvane::test
