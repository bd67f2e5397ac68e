/*
 * Implements FakeArena on POSIX sockets. One thread accepts REST connections, one thread serves
 * each connection, and one thread handles OSC input and delayed answers. All shared data in State
 * sits behind one mutex, and the condition variable wakes waiters on each new datagram and on
 * stop. Stopping sets the flag, shuts down open connections and writes the eventfd, which every
 * poll watches, so each thread leaves its loop; the destructor joins the REST and OSC threads
 * before the connection threads.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "support/fake_arena.h"

namespace orvane::test {

// ---------------------------------------------------------------- sockets

namespace {

// Binds to the loopback address only; with port 0 the system picks a free port, which local_port
// then reads back. Any failure throws out of the constructor.
int bound_socket(int type, std::uint16_t port) {
  const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("fake Arena: socket failed");
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    throw std::runtime_error("fake Arena: bind failed");
  }
  return fd;
}

// A failed getsockname leaves the zeroed address, which gives port 0.
std::uint16_t local_port(int fd) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  return ntohs(a.sin_port);
}

}  // namespace

// ---------------------------------------------------------------- FakeArena

struct FakeArena::State {
  int listen_fd = -1;
  int udp_fd = -1;
  int wake_fd = -1;  // eventfd: readable once the fake stops
  std::uint16_t rest_port = 0;
  std::uint16_t osc_port = 0;

  mutable std::mutex mutex;
  mutable std::condition_variable changed;  // new datagram, or stopping
  bool stopping = false;
  std::optional<RestReply> reply;
  std::vector<std::string> requests;
  std::size_t connections = 0;
  // Connections still being served. The destructor shuts these down to unblock their threads, and
  // serve removes its own entry before closing it.
  std::vector<int> open_fds;  // connections being served
  std::vector<OscDatagram> datagrams;
  std::uint16_t reply_port = 0;
  std::map<std::string, OscAnswer> answers;
  // Counts value queries per address, compared with ignore_first to leave the early ones
  // unanswered.
  std::map<std::string, int> queries_seen;
  struct Pending {
    std::chrono::steady_clock::time_point due;
    std::string bytes;
  };
  std::vector<Pending> pending;  // answers waiting for their delay

  std::thread rest_thread;
  std::thread osc_thread;
  std::vector<std::thread> connection_threads;

  void rest_loop();
  void serve(int fd);
  void osc_loop();
  void send_reply(std::string_view bytes);
  // Returns true after a full sleep and false as soon as stopping is set, which serve takes to
  // mean the connection is dead.
  bool sleep_unless_stopping(std::chrono::milliseconds d) {
    std::unique_lock lock(mutex);
    return !changed.wait_for(lock, d, [&] { return stopping; });
  }
};

FakeArena::FakeArena() : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.listen_fd = bound_socket(SOCK_STREAM, 0);
  ::listen(s.listen_fd, 64);
  s.rest_port = local_port(s.listen_fd);
  s.udp_fd = bound_socket(SOCK_DGRAM, 0);
  s.osc_port = local_port(s.udp_fd);
  // Created before the threads start, since both threads poll it from their first pass.
  s.wake_fd = ::eventfd(0, EFD_CLOEXEC);
  // The threads capture State by reference. state_ owns it, so State lives until the destructor
  // has joined them.
  s.rest_thread = std::thread([&s] { s.rest_loop(); });
  s.osc_thread = std::thread([&s] { s.osc_loop(); });
}

FakeArena::~FakeArena() {
  State& s = *state_;
  {
    std::lock_guard lock(s.mutex);
    // Set under the mutex. The REST thread checks the flag under the same lock, so it adds no
    // connection after this shutdown pass.
    s.stopping = true;
    // Unblocks connection threads stuck in send or recv.
    for (int fd : s.open_fds) ::shutdown(fd, SHUT_RDWR);
  }
  s.changed.notify_all();
  // Once written, the eventfd stays readable, so every later poll on it returns at once.
  const std::uint64_t one = 1;
  [[maybe_unused]] auto n = ::write(s.wake_fd, &one, sizeof one);
  s.rest_thread.join();
  s.osc_thread.join();
  // The REST thread no longer adds connection threads.
  for (std::thread& t : s.connection_threads) t.join();
  ::close(s.listen_fd);
  ::close(s.udp_fd);
  ::close(s.wake_fd);
}

std::uint16_t FakeArena::rest_port() const { return state_->rest_port; }
std::uint16_t FakeArena::osc_port() const { return state_->osc_port; }

void FakeArena::set_reply(RestReply reply) {
  std::lock_guard lock(state_->mutex);
  state_->reply = std::move(reply);
}

void FakeArena::set_composition(std::string_view json) { set_reply(RestReply::json(json)); }

std::vector<std::string> FakeArena::requests() const {
  std::lock_guard lock(state_->mutex);
  return state_->requests;
}

std::size_t FakeArena::connection_count() const {
  std::lock_guard lock(state_->mutex);
  return state_->connections;
}

std::vector<OscDatagram> FakeArena::datagrams() const {
  std::lock_guard lock(state_->mutex);
  return state_->datagrams;
}

bool FakeArena::wait_for_datagrams(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(state_->mutex);
  return state_->changed.wait_for(lock, timeout, [&] { return state_->datagrams.size() >= count; });
}

void FakeArena::clear_datagrams() {
  std::lock_guard lock(state_->mutex);
  state_->datagrams.clear();
}

void FakeArena::set_reply_port(std::uint16_t port) {
  std::lock_guard lock(state_->mutex);
  state_->reply_port = port;
}

void FakeArena::set_osc_answer(std::string address, OscAnswer answer) {
  std::lock_guard lock(state_->mutex);
  state_->answers.insert_or_assign(std::move(address), std::move(answer));
}

void FakeArena::clear_osc_answers() {
  std::lock_guard lock(state_->mutex);
  state_->answers.clear();
  state_->queries_seen.clear();
  state_->pending.clear();
}

void FakeArena::send_to_reply_port(std::string_view bytes) { state_->send_reply(bytes); }

void FakeArena::State::send_reply(std::string_view bytes) {
  // The port is read under the lock but sent to outside it, so sending never holds up the other
  // threads.
  std::uint16_t port;
  {
    std::lock_guard lock(mutex);
    port = reply_port;
  }
  // Port 0 means no reply port has been set yet, so the bytes are dropped.
  if (port == 0) return;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::sendto(udp_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
}

void FakeArena::State::rest_loop() {
  for (;;) {
    pollfd fds[2] = {{listen_fd, POLLIN, 0}, {wake_fd, POLLIN, 0}};
    // A poll interrupted by a signal is retried; any other failure ends the accept loop.
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    const int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
    // A failed accept does not stop the server; it polls again.
    if (fd < 0) continue;
    std::lock_guard lock(mutex);
    // The destructor may have set stopping after poll returned. Closing the descriptor here keeps
    // it out of open_fds, which the shutdown pass has already gone over.
    if (stopping) {
      ::close(fd);
      return;
    }
    // Counted at accept, before any request bytes arrive, so a client that connects and sends
    // nothing still counts.
    ++connections;
    open_fds.push_back(fd);
    connection_threads.emplace_back([this, fd] { serve(fd); });
  }
}

void FakeArena::State::serve(int fd) {
  // The request: read up to the blank line after its header (or until the
  // client stops sending for a while).
  std::string request;
  char buf[4096];
  // Reads up to the end of the header. A client silent for 5 seconds, a client that closes, or the
  // fake stopping ends the read with whatever arrived, and that partial request is still recorded.
  while (request.find("\r\n\r\n") == std::string::npos) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {wake_fd, POLLIN, 0}};
    const int n = ::poll(fds, 2, 5000);
    if (n <= 0 || fds[1].revents != 0) break;
    const ssize_t got = ::recv(fd, buf, sizeof buf, 0);
    if (got <= 0) break;
    request.append(buf, static_cast<std::size_t>(got));
  }

  // The default answer for any other request, and for the composition path until set_reply is
  // called.
  RestReply reply = RestReply::json("{\"error\":\"not found\"}", "HTTP/1.1 404 Not Found");
  {
    std::lock_guard lock(mutex);
    requests.push_back(request);
    // The trailing space makes the path match exact, so "GET /api/v1/composition/x" gets 404. The
    // reply is copied so the lock is not held while sending.
    if (request.starts_with("GET /api/v1/composition ") && this->reply) reply = *this->reply;
  }

  bool alive = true;
  // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE. A failed send, other than one
  // interrupted by a signal, marks the connection dead and skips the remaining steps.
  const auto send_all = [&](std::string_view bytes) {
    while (alive && !bytes.empty()) {
      const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        alive = false;
        break;
      }
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  };
  for (const RestReply::Step& step : reply.steps()) {
    if (!alive) break;
    if (const auto* send = std::get_if<RestReply::Send>(&step)) {
      send_all(send->bytes);
    } else if (const auto* pause = std::get_if<RestReply::Pause>(&step)) {
      alive = sleep_unless_stopping(pause->duration);
    } else if (const auto* fill = std::get_if<RestReply::Fill>(&step)) {
      // A fill is sent from one 64 KiB block: 150000 bytes go out as 65536, 65536 and 18928.
      const std::string block(64 * 1024, fill->byte);
      std::size_t left = fill->count;
      while (alive && left > 0) {
        const std::size_t n = std::min(left, block.size());
        send_all(std::string_view(block).substr(0, n));
        left -= n;
      }
    }
  }
  if (alive && reply.stays_open()) {
    // Hold the connection until the client closes it or the fake stops.
    for (;;) {
      pollfd fds[2] = {{fd, POLLIN, 0}, {wake_fd, POLLIN, 0}};
      // Waits for the client to close or for the stop signal; bytes that arrive meanwhile are read
      // and thrown away.
      if (::poll(fds, 2, -1) < 0 && errno == EINTR) continue;
      if (fds[1].revents != 0) break;
      if (::recv(fd, buf, sizeof buf, 0) <= 0) break;
    }
  }
  std::lock_guard lock(mutex);
  // Removed under the lock and closed before the lock is released, so the destructor never shuts
  // down a descriptor that is already closed or reused.
  open_fds.erase(std::find(open_fds.begin(), open_fds.end(), fd));
  ::close(fd);
}

void FakeArena::State::osc_loop() {
  std::vector<char> buf(65536);
  for (;;) {
    // Waits with no limit unless an answer is pending. Then the timeout is the time left until the
    // earliest due answer, rounded up and floored at 0, so an overdue answer is sent at once.
    int timeout_ms = -1;
    {
      std::lock_guard lock(mutex);
      if (!pending.empty()) {
        const auto next = std::min_element(pending.begin(), pending.end(),
                                           [](const Pending& a, const Pending& b) { return a.due < b.due; })->due;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(next - std::chrono::steady_clock::now());
        timeout_ms = static_cast<int>(std::max<std::int64_t>(left.count(), 0));
      }
    }
    pollfd fds[2] = {{udp_fd, POLLIN, 0}, {wake_fd, POLLIN, 0}};
    const int n = ::poll(fds, 2, timeout_ms);
    // An interrupted poll is not treated as a failure; the loop still runs the due-answers pass
    // below.
    if (n < 0 && errno != EINTR) return;
    if (fds[1].revents != 0) return;

    if (n > 0 && (fds[0].revents & POLLIN) != 0) {
      const ssize_t got = ::recv(udp_fd, buf.data(), buf.size(), 0);
      if (got >= 0) {
        // Every datagram is recorded, well-formed or not, before the code checks whether it needs
        // an answer.
        OscDatagram d{std::string(buf.data(), static_cast<std::size_t>(got)), std::chrono::steady_clock::now()};
        const auto message = d.decoded();
        {
          std::lock_guard lock(mutex);
          datagrams.push_back(d);
          // A value query: one string argument "?".
          if (message && message->args.size() == 1 && message->args[0] == OscValue(std::string("?"))) {
            const auto it = answers.find(message->address);
            // The count rises on every query at an address that has an answer, even while the
            // query is skipped. With ignore_first 2, the first two queries get no answer and the
            // third does.
            if (it != answers.end() && queries_seen[message->address]++ >= it->second.ignore_first) {
              const OscAnswer& a = it->second;
              const OscMessageSpec out{a.reply_address.empty() ? message->address : a.reply_address, {a.value}};
              // The due time counts from the query's arrival, not from now, so a 300ms delay ends
              // 300ms after the datagram was received.
              pending.push_back({d.arrival + a.delay, a.in_bundle ? osc_bundle_bytes({out}) : osc_message_bytes(out)});
            }
          }
        }
        // Wakes wait_for_datagrams after the lock has been released.
        changed.notify_all();
      }
    }

    // Send the answers that are due.
    std::vector<std::string> due;
    {
      std::lock_guard lock(mutex);
      const auto now = std::chrono::steady_clock::now();
      // Due answers are moved out under the lock and sent after it is released.
      for (auto it = pending.begin(); it != pending.end();) {
        if (it->due <= now) {
          due.push_back(std::move(it->bytes));
          it = pending.erase(it);
        } else {
          ++it;
        }
      }
    }
    for (const std::string& bytes : due) send_reply(bytes);
  }
}

}  // namespace orvane::test
