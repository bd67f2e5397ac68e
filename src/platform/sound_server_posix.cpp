#include "platform/sound_server.h"

#include <pulse/pulseaudio.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>

#include "platform/files.h"
#include "platform/paths.h"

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

namespace fs = std::filesystem;

bool can_read(const fs::path& file) { return ::access(file.c_str(), R_OK) == 0; }

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string unshared_client_config(const std::vector<fs::path>& user_files) {
  std::string out =
      "# Orvane's connections to the sound server: the user's client settings,\n"
      "# then no memory shared with the server.\n";
  for (const fs::path& file : user_files) {
    const std::string path = file.string();
    // One line holds the path whole; the library strips spaces around it.
    if (path.empty() || path.find_first_of("\r\n") != std::string::npos || is_blank(path.front()) ||
        is_blank(path.back())) {
      continue;
    }
    out += ".include " + path + "\n";
  }
  out += "enable-shm = no\n";
  return out;
}

std::vector<fs::path> sound_server_client_files() {
  std::optional<fs::path> main;
  if (auto named = env_path("PULSE_CLIENTCONFIG")) {
    main = *named;
  } else {
    std::vector<fs::path> candidates;
    if (auto dir = env_path("PULSE_CONFIG_PATH")) {
      candidates.push_back(*dir / "client.conf");
    } else if (auto home = env_path("HOME")) {
      candidates.push_back(*home / ".pulse" / "client.conf");
      candidates.push_back(*home / ".config" / "pulse" / "client.conf");
    }
    candidates.emplace_back("/etc/pulse/client.conf");
    for (const fs::path& c : candidates) {
      if (can_read(c)) {
        main = c;
        break;
      }
    }
  }
  std::vector<fs::path> files;
  if (!main) return files;
  files.push_back(*main);
  std::vector<fs::path> dot_d;
  std::error_code ec;
  for (fs::directory_iterator it(main->string() + ".d", ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename().string().ends_with(".conf")) dot_d.push_back(it->path());
  }
  std::sort(dot_d.begin(), dot_d.end());
  files.insert(files.end(), dot_d.begin(), dot_d.end());
  return files;
}

void sound_server_without_shared_memory() {
  static std::once_flag once;
  std::call_once(once, [] {
    const std::optional<fs::path> cache = user_cache_dir();
    if (!cache) return;
    const fs::path dir = *cache / "ORVANE" / "SoundServer";
    // A configuration of ours, named by a program that started this one, is
    // taken as it is.
    if (auto named = env_path("PULSE_CLIENTCONFIG"); named && named->parent_path() == dir) return;
    const std::string text = unshared_client_config(sound_server_client_files());
    char name[40];
    std::snprintf(name, sizeof name, "client-%016zx.conf", std::hash<std::string>{}(text));
    const fs::path file = dir / name;
    std::error_code ec;
    fs::create_directories(dir, ec);
    const auto stored = read_regular_file(file, 64 * 1024);
    if ((!stored || stored.value() != text) && !replace_file_durably(file, text, "conf.tmp")) return;
    ::setenv("PULSE_CLIENTCONFIG", file.c_str(), 1);
  });
}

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
