#include "platform/sound_server.h"

#include <pulse/pulseaudio.h>

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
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

// Whether the library's fopen(path, "r") would open the file; else its
// errno. A FIFO is not waited for.
int client_file_error(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno;
  ::close(fd);
  return 0;
}

// The home folder as the library finds it: $HOME, else $USERPROFILE, else
// the user's entry in the password database; none unless it is absolute.
std::optional<std::string> library_home() {
  std::string home;
  if (const char* e = std::getenv("HOME")) {
    home = e;
  } else if (const char* p = std::getenv("USERPROFILE")) {
    home = p;
  } else {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < (std::size_t{1} << 20)) {
      buffer.resize(buffer.size() * 2);
    }
    if (!found || !found->pw_dir) return std::nullopt;
    home = found->pw_dir;
  }
  if (home.empty() || home.front() != '/') return std::nullopt;
  return home;
}

// The file the library parses first, found as it finds it; none when it
// parses none.
std::optional<std::string> main_client_file() {
  if (const char* named = std::getenv("PULSE_CLIENTCONFIG")) {
    if (client_file_error(named) == 0) return std::string(named);
    return std::nullopt;
  }
  std::string user;
  int error = 0;
  if (const char* dir = std::getenv("PULSE_CONFIG_PATH")) {
    user = std::string(dir) + "/client.conf";
    error = client_file_error(user);
  } else if (const std::optional<std::string> home = library_home()) {
    user = *home + "/.pulse/client.conf";
    error = client_file_error(user);
    if (error != 0) {
      user = *home + "/.config/pulse/client.conf";
      error = client_file_error(user);
    }
  } else {
    return std::nullopt;
  }
  if (error == 0) return user;
  if (error != ENOENT) return std::nullopt;
  const std::string system = "/etc/pulse/client.conf";
  if (client_file_error(system) == 0) return system;
  return std::nullopt;
}

// The library reads a line of a configuration file into this many bytes,
// its line break included.
constexpr std::size_t kConfigLineBytes = 4095;

// One line of a configuration file that reads `path`, where one can: the
// library ends the line at '#' or ';' (a comment) and strips blanks around
// the path.
std::optional<std::string> include_line(const fs::path& path) {
  const std::string text = path.string();
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  if (text.empty() || text.find_first_of("#;\n") != std::string::npos || blank(text.front()) ||
      blank(text.back())) {
    return std::nullopt;
  }
  std::string line = ".include " + text + "\n";
  if (line.size() > kConfigLineBytes) return std::nullopt;
  return line;
}

// The name of the `index`th of `count` files of the folder beside the
// configuration: numbers of one width, so that their order is that of
// their names.
std::string client_config_part_name(std::size_t index, std::size_t count) {
  const std::size_t width = std::max<std::size_t>(4, std::to_string(count).size());
  std::string number = std::to_string(index);
  return std::string(width - number.size(), '0') + number + ".conf";
}

}  // namespace

std::optional<UnsharedClientConfig> unshared_client_config(const std::vector<fs::path>& user_files) {
  UnsharedClientConfig config;
  config.main =
      "# Orvane's connections to the sound server: the user's client settings,\n"
      "# then no memory shared with the server. Each is a file of the folder\n"
      "# beside this one, read as the library reads the user's: one by one.\n";
  for (const fs::path& file : user_files) {
    std::optional<std::string> line = include_line(file);
    if (!line) return std::nullopt;
    config.parts.push_back(std::move(*line));
  }
  config.parts.emplace_back("enable-shm = no\n");
  return config;
}

std::vector<fs::path> sound_server_client_files() {
  std::vector<fs::path> files;
  const std::optional<std::string> main = main_client_file();
  if (!main) return files;
  std::error_code ec;
  const fs::path first = fs::absolute(*main, ec);
  if (ec) return files;
  files.push_back(first);
  // The ".conf" names of the folder beside it, of any kind, in byte order.
  std::vector<std::string> names;
  for (fs::directory_iterator it(first.string() + ".d", ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.ends_with(".conf")) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) files.push_back(fs::path(first.string() + ".d") / name);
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
    // Where one of the user's files cannot be named in a configuration of
    // ours, the library reads the user's configuration as it is.
    const std::optional<UnsharedClientConfig> config = unshared_client_config(sound_server_client_files());
    if (!config) return;
    std::string whole = config->main;
    for (const std::string& part : config->parts) whole += '\0' + part;
    char name[40];
    std::snprintf(name, sizeof name, "client-%016zx.conf", std::hash<std::string>{}(whole));
    const fs::path file = dir / name;
    const fs::path parts = dir / (std::string(name) + ".d");
    const auto written = [](const fs::path& path, const std::string& text) {
      const auto stored = read_regular_file(path, 64 * 1024);
      return (stored && stored.value() == text) || replace_file_durably(path, text, "conf.tmp").ok();
    };
    std::error_code ec;
    fs::create_directories(parts, ec);
    for (std::size_t i = 0; i < config->parts.size(); ++i) {
      if (!written(parts / client_config_part_name(i, config->parts.size()), config->parts[i])) return;
    }
    if (!written(file, config->main)) return;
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
