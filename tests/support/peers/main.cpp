// The Linux peers of the Windows test programs under wine (support/peers.h):
// a fake Arena, liblo, sox and the test web servers for each session that
// asks, and symbolic links in the file system.
//
//   orvane_test_peers [--sound-server]
//                         prints the port it listens on (127.0.0.1) on the
//                         first line, serves until SIGTERM or SIGINT (or the
//                         end of the program that started it). With
//                         --sound-server it first starts a private PulseAudio
//                         (support/pulse_server.h) and prints on the second
//                         line the PULSE_SERVER value that leads wine's audio
//                         driver to it (empty when it did not start); what the
//                         sessions play goes into its sink, whose monitor is
//                         the default capture source.
//
// Each connection is one session, served by a thread of its own; what a
// session starts ends with it.

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/fake_arena.h"
#include "support/liblo_oracle.h"
#include "support/peer_protocol.h"
#include "support/process.h"
#include "support/pulse_server.h"
#include "support/python_http.h"
#include "support/sox.h"
#include "support/test_server.h"

namespace orvane::test {
namespace {

using nlohmann::json;

// The private sound server, when asked for.
std::unique_ptr<PulseServer> g_sound_server;

struct Session {
  std::unique_ptr<FakeArena> arena;
  std::unique_ptr<TestServer> https;
  std::unique_ptr<PythonHttpServer> http;
  std::optional<pid_t> player;  // paplay, playing into the sound server

  FakeArena& the_arena() {
    if (!arena) throw std::runtime_error("no fake Arena in this session: start one first");
    return *arena;
  }
  void stop_player() {
    if (player) stop_child(*player);
    player.reset();
  }
  // Stops what the session started.
  void end() {
    stop_player();
    arena.reset();
    https.reset();
    http.reset();
  }
};

json handle(Session& s, const json& request) {
  const std::string op = request.value("op", "");
  if (op == "end") {
    s.end();
    return json::object();
  }
  // liblo
  if (op == "lo.message") return {{"bytes", peer::hex(liblo_message_bytes(peer::message_from_json(request.at("message"))))}};
  if (op == "lo.bundle") return {{"bytes", peer::hex(liblo_bundle_bytes(peer::bundle_from_json(request.at("bundle"))))}};
  if (op == "lo.read") {
    int error = 0;
    const auto message = liblo_read_message(peer::unhex(request.value("bytes", "")), &error);
    json answer{{"lo_error", error}};
    if (message) answer["message"] = peer::to_json(*message);
    return answer;
  }
  // sox
  if (op == "sox") {
    return {{"status", sox_convert(request.at("in").get<std::string>(),
                                   request.value("options", std::vector<std::string>{}),
                                   request.at("out").get<std::string>())}};
  }
  // links in the file system, which wine cannot make itself
  if (op == "fs.symlink") {
    std::error_code ec;
    std::filesystem::create_symlink(request.at("target").get<std::string>(), request.at("link").get<std::string>(), ec);
    if (ec) throw std::runtime_error(ec.message());
    return json::object();
  }
  if (op == "fs.remove_link") {
    // Only a link goes, never what it leads to or anything else there.
    const std::filesystem::path link = request.at("link").get<std::string>();
    std::error_code ec;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(link, ec))) throw std::runtime_error("no link there");
    std::filesystem::remove(link, ec);
    if (ec) throw std::runtime_error(ec.message());
    return json::object();
  }
  // the sound server: a WAV file played into its sink (one at a time)
  if (op == "sound.play") {
    if (!g_sound_server || !g_sound_server->ready()) throw std::runtime_error("no sound server in these peers");
    s.stop_player();
    s.player = spawn_command({"paplay", request.at("file").get<std::string>()}, true);
    if (!s.player) throw std::runtime_error("paplay did not start");
    return json::object();
  }
  if (op == "sound.stop") {
    s.stop_player();
    return json::object();
  }
  // the test web servers
  if (op == "https.start") {
    s.https = std::make_unique<TestServer>(request.value("tls", true), request.at("folder").get<std::string>());
    if (!s.https->running()) throw std::runtime_error("https_server.py did not start");
    return {{"port", s.https->port()}};
  }
  if (op == "http.start") {
    s.http = std::make_unique<PythonHttpServer>(request.at("root").get<std::string>());
    if (s.http->port() == 0) throw std::runtime_error("python http.server did not start");
    return {{"port", s.http->port()}};
  }
  // the fake Arena
  if (op == "arena.start") {
    s.arena = std::make_unique<FakeArena>();
    return {{"rest_port", s.arena->rest_port()}, {"osc_port", s.arena->osc_port()}};
  }
  FakeArena& arena = s.the_arena();
  if (op == "arena.set_reply") {
    arena.set_reply(peer::reply_from_json(request.at("reply")));
    return json::object();
  }
  if (op == "arena.requests") {
    json requests = json::array();
    for (const std::string& r : arena.requests()) requests.push_back(peer::hex(r));
    return {{"requests", requests}};
  }
  if (op == "arena.connections") return {{"count", arena.connection_count()}};
  if (op == "arena.datagrams") {
    const auto got = arena.datagrams();
    const auto now = std::chrono::steady_clock::now();
    json datagrams = json::array();
    for (const OscDatagram& d : got) {
      const auto age = std::chrono::duration_cast<std::chrono::microseconds>(now - d.arrival).count();
      datagrams.push_back({{"bytes", peer::hex(d.bytes)}, {"age_us", age}});
    }
    return {{"datagrams", datagrams}};
  }
  if (op == "arena.wait") {
    const bool reached = arena.wait_for_datagrams(request.at("count").get<std::size_t>(),
                                                  std::chrono::milliseconds(request.value("timeout_ms", 0)));
    return {{"reached", reached}};
  }
  if (op == "arena.clear_datagrams") {
    arena.clear_datagrams();
    return json::object();
  }
  if (op == "arena.reply_port") {
    arena.set_reply_port(request.at("port").get<std::uint16_t>());
    return json::object();
  }
  if (op == "arena.answer") {
    arena.set_osc_answer(peer::unhex(request.value("address", "")), peer::answer_from_json(request.at("answer")));
    return json::object();
  }
  if (op == "arena.clear_answers") {
    arena.clear_osc_answers();
    return json::object();
  }
  if (op == "arena.send") {
    arena.send_to_reply_port(peer::unhex(request.value("bytes", "")));
    return json::object();
  }
  throw std::runtime_error("unknown request: " + op);
}

bool send_line(int fd, const std::string& text) {
  std::string_view rest = text;
  while (!rest.empty()) {
    const ssize_t n = ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void serve(int fd) {
  Session session;
  std::string pending;
  char buf[65536];
  for (;;) {
    const auto end = pending.find('\n');
    if (end == std::string::npos) {
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      pending.append(buf, static_cast<std::size_t>(n));
      continue;
    }
    const json request = json::parse(pending.substr(0, end), nullptr, false);
    pending.erase(0, end + 1);
    json answer;
    try {
      answer = handle(session, request);
    } catch (const std::exception& e) {
      answer = {{"error", e.what()}};
    }
    if (!send_line(fd, answer.dump() + "\n")) break;
  }
  session.end();
}

// Session threads run detached; stop() waits until the last has ended.
struct Server {
  int listen_fd = -1;
  std::mutex mutex;
  std::condition_variable ended;
  bool stopping = false;
  std::vector<int> open_fds;

  void accept_loop() {
    for (;;) {
      const int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        return;  // the listening socket was shut down
      }
      std::lock_guard lock(mutex);
      if (stopping) {
        ::close(fd);
        return;
      }
      open_fds.push_back(fd);
      std::thread([this, fd] {
        serve(fd);
        std::lock_guard lock(mutex);
        open_fds.erase(std::find(open_fds.begin(), open_fds.end(), fd));
        ::close(fd);
        ended.notify_all();
      }).detach();
    }
  }

  // Ends every session (their objects stop) and waits for their threads.
  void stop(std::thread& acceptor) {
    std::unique_lock lock(mutex);
    stopping = true;
    ::shutdown(listen_fd, SHUT_RDWR);
    for (int fd : open_fds) ::shutdown(fd, SHUT_RDWR);
    lock.unlock();
    acceptor.join();
    lock.lock();
    ended.wait(lock, [this] { return open_fds.empty(); });
    ::close(listen_fd);
  }
};

// The ending signals only wake the main thread through a pipe: nothing is
// blocked, so the programs the sessions start (which inherit the signal mask)
// still end on SIGTERM.
int g_signal_pipe[2] = {-1, -1};

extern "C" void on_ending_signal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(g_signal_pipe[1], &byte, 1);
}

int run(bool sound_server) {
  if (::pipe2(g_signal_pipe, O_CLOEXEC) != 0) return 1;
  struct sigaction action {};
  action.sa_handler = on_ending_signal;
  sigemptyset(&action.sa_mask);
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &action, nullptr);
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);

  Server server;
  server.listen_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (server.listen_fd < 0 || ::bind(server.listen_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::listen(server.listen_fd, 64) != 0 ||
      ::getsockname(server.listen_fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    std::perror("orvane_test_peers: listen");
    return 1;
  }
  std::string pulse_address;
  if (sound_server) {
    g_sound_server = std::make_unique<PulseServer>();
    if (g_sound_server->ready()) {
      const char* address = std::getenv("PULSE_SERVER");
      pulse_address = address ? address : "";
    } else {
      std::fprintf(stderr, "orvane_test_peers: no sound server: %s\n", g_sound_server->error().c_str());
    }
  }
  std::printf("%u\n", static_cast<unsigned>(ntohs(a.sin_port)));
  if (sound_server) std::printf("%s\n", pulse_address.c_str());
  std::fflush(stdout);

  std::thread acceptor([&server] { server.accept_loop(); });
  char byte = 0;
  while (::read(g_signal_pipe[0], &byte, 1) < 0 && errno == EINTR) {
  }
  server.stop(acceptor);
  g_sound_server.reset();
  return 0;
}

}  // namespace
}  // namespace orvane::test

int main(int argc, char** argv) {
  const bool sound_server = argc > 1 && std::string(argv[1]) == "--sound-server";
  return orvane::test::run(sound_server);
}
