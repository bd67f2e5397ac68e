#include "platform/sound_server.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <string>

namespace orvane {
namespace {

struct Query {
  pa_mainloop* loop = nullptr;
  pa_context* context = nullptr;
  bool done = false;  // the current step has its answer (or failed)
  std::string default_source;
  std::optional<SourceFormat> format;
};

void on_server_info(pa_context*, const pa_server_info* info, void* user) {
  auto* q = static_cast<Query*>(user);
  if (info && info->default_source_name) q->default_source = info->default_source_name;
  q->done = true;
}

void on_source_info(pa_context*, const pa_source_info* info, int eol, void* user) {
  auto* q = static_cast<Query*>(user);
  if (eol != 0 || !info) {
    q->done = true;
    return;
  }
  if (info->sample_spec.channels > 0 && info->sample_spec.rate > 0) {
    q->format = SourceFormat{info->sample_spec.channels, info->sample_spec.rate};
  }
}

// Runs the loop until `ready` holds or the deadline passes.
template <class Ready>
bool run_until(Query& q, std::chrono::steady_clock::time_point deadline, Ready ready) {
  while (!ready()) {
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    if (pa_mainloop_prepare(q.loop, static_cast<int>(std::min<long long>(left.count(), 100'000))) < 0) return false;
    if (pa_mainloop_poll(q.loop) < 0) return false;
    if (pa_mainloop_dispatch(q.loop) < 0) return false;
  }
  return true;
}

}  // namespace

Result<SourceFormat, SoundServerFault> sound_server_default_source(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // A step that did not finish: the time ran out while the server kept the
  // connection, or the connection itself failed.
  const auto unfinished = [&] {
    return std::chrono::steady_clock::now() >= deadline ? SoundServerFault::NoAnswer : SoundServerFault::NotRunning;
  };
  Query q;
  q.loop = pa_mainloop_new();
  if (!q.loop) return fail(SoundServerFault::NotRunning);
  q.context = pa_context_new(pa_mainloop_get_api(q.loop), "Orvane");
  SoundServerFault fault = SoundServerFault::NotRunning;
  std::optional<SourceFormat> result;
  if (q.context && pa_context_connect(q.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
    bool failed = false;
    const bool connected = run_until(q, deadline, [&] {
      const pa_context_state_t state = pa_context_get_state(q.context);
      failed = state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED;
      return failed || state == PA_CONTEXT_READY;
    });
    if (!connected) fault = unfinished();
    if (connected && !failed) {
      fault = SoundServerFault::NoInput;
      if (pa_operation* op = pa_context_get_server_info(q.context, &on_server_info, &q)) {
        const bool answered = run_until(q, deadline, [&] { return q.done; });
        pa_operation_unref(op);
        if (!answered) fault = unfinished();
        if (answered && !q.default_source.empty()) {
          q.done = false;
          if (pa_operation* op2 =
                  pa_context_get_source_info_by_name(q.context, q.default_source.c_str(), &on_source_info, &q)) {
            if (run_until(q, deadline, [&] { return q.done; })) {
              result = q.format;
            } else {
              fault = unfinished();
            }
            pa_operation_unref(op2);
          }
        }
      }
    }
    pa_context_disconnect(q.context);
  }
  if (q.context) pa_context_unref(q.context);
  pa_mainloop_free(q.loop);
  if (result) return *result;
  return fail(fault);
}

}  // namespace orvane
