#pragma once

// An unbounded channel with many senders and one receiver. Senders are
// copyable; when the last one is gone the receiver learns it (Disconnected)
// after taking what is still queued. A send fails only when the receiver is
// gone. Used for the worker's commands and for the one-result channels of
// background jobs.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace orvane {

enum class RecvStatus { Value, Empty, Timeout, Disconnected };

namespace detail {

template <class T>
struct ChannelState {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<T> queue;
  std::size_t senders = 0;
  bool receiver_alive = true;
};

}  // namespace detail

template <class T>
class Sender {
 public:
  Sender() = default;
  explicit Sender(std::shared_ptr<detail::ChannelState<T>> s) : state_(std::move(s)) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    ++state_->senders;
  }
  Sender(const Sender& other) : Sender(other.state_ ? Sender(other.state_) : Sender()) {}
  Sender(Sender&& other) noexcept : state_(std::move(other.state_)) {}
  Sender& operator=(Sender other) noexcept {
    std::swap(state_, other.state_);
    return *this;
  }
  ~Sender() { reset(); }

  // Queues the value; false (value dropped) when the receiver is gone or this
  // sender is empty.
  bool send(T value) const {
    if (!state_) return false;
    {
      std::lock_guard<std::mutex> lock(state_->mutex);
      if (!state_->receiver_alive) return false;
      state_->queue.push_back(std::move(value));
    }
    state_->ready.notify_one();
    return true;
  }

  bool valid() const { return state_ != nullptr; }

  // Gives up this sender (the receiver sees Disconnected once all are gone).
  void reset() {
    if (!state_) return;
    bool last;
    {
      std::lock_guard<std::mutex> lock(state_->mutex);
      last = --state_->senders == 0;
    }
    if (last) state_->ready.notify_all();
    state_.reset();
  }

 private:
  std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
class Receiver {
 public:
  Receiver() = default;
  explicit Receiver(std::shared_ptr<detail::ChannelState<T>> s) : state_(std::move(s)) {}
  Receiver(Receiver&&) noexcept = default;
  Receiver& operator=(Receiver&& other) noexcept {
    close();
    state_ = std::move(other.state_);
    return *this;
  }
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  ~Receiver() { close(); }

  bool valid() const { return state_ != nullptr; }

  // Takes the next value without waiting: Value, Empty or Disconnected.
  RecvStatus try_recv(T& out) {
    if (!state_) return RecvStatus::Disconnected;
    std::lock_guard<std::mutex> lock(state_->mutex);
    return take(out);
  }

  // Waits until a value arrives or every sender is gone.
  RecvStatus recv(T& out) {
    if (!state_) return RecvStatus::Disconnected;
    std::unique_lock<std::mutex> lock(state_->mutex);
    state_->ready.wait(lock, [&] { return !state_->queue.empty() || state_->senders == 0; });
    return take(out);
  }

  // Waits at most until the deadline: Value, Timeout or Disconnected.
  template <class Clock, class Duration>
  RecvStatus recv_until(T& out, std::chrono::time_point<Clock, Duration> deadline) {
    if (!state_) return RecvStatus::Disconnected;
    std::unique_lock<std::mutex> lock(state_->mutex);
    state_->ready.wait_until(lock, deadline, [&] { return !state_->queue.empty() || state_->senders == 0; });
    const RecvStatus s = take(out);
    return s == RecvStatus::Empty ? RecvStatus::Timeout : s;
  }

  template <class Rep, class Period>
  RecvStatus recv_for(T& out, std::chrono::duration<Rep, Period> timeout) {
    return recv_until(out, std::chrono::steady_clock::now() + timeout);
  }

  // Drops the receiving end: later sends fail, queued values are dropped.
  void close() {
    if (!state_) return;
    std::deque<T> dropped;
    {
      std::lock_guard<std::mutex> lock(state_->mutex);
      state_->receiver_alive = false;
      dropped.swap(state_->queue);
    }
    state_.reset();
  }

 private:
  RecvStatus take(T& out) {
    if (!state_->queue.empty()) {
      out = std::move(state_->queue.front());
      state_->queue.pop_front();
      return RecvStatus::Value;
    }
    return state_->senders == 0 ? RecvStatus::Disconnected : RecvStatus::Empty;
  }

  std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel() {
  auto state = std::make_shared<detail::ChannelState<T>>();
  return {Sender<T>(state), Receiver<T>(state)};
}

}  // namespace orvane
