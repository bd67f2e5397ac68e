#pragma once

// A headless application for tests: a window that records what it is asked,
// a scripted audio service, dialogs that answer from a script, a clock the
// test moves, and helpers to read the worker's status lines.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <atomic>
#include <mutex>
#include <thread>

#include "app/app_state.h"
#include "app/file_dialogs.h"
#include "app/frame.h"
#include "audio/capture_service.h"
#include "support/temp_dir.h"

namespace orvane::test {

// How long a test waits for what a job thread or the worker does: long
// enough for a busy machine, and only a fault ever waits it out.
inline constexpr auto kJobWait = std::chrono::seconds(15);

// Calls `step` every `every` until `done` holds, for up to kJobWait; whether
// it came to hold.
template <class Done, class Step>
bool poll_until(Done done, Step step, std::chrono::milliseconds every = std::chrono::milliseconds(2)) {
  const auto deadline = std::chrono::steady_clock::now() + kJobWait;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    step();
    std::this_thread::sleep_for(every);
  }
  return true;
}

// A cue at `time` with the id `id`, every other field at its default.
inline Cue cue_at(const std::string& time, const std::string& id) {
  Cue c = new_cue();
  c.id = id;
  c.time = time;
  return c;
}

// The ids of `cues`, in order.
inline std::vector<std::string> ids_of(const std::vector<Cue>& cues) {
  std::vector<std::string> out;
  for (const Cue& c : cues) out.push_back(c.id);
  return out;
}

// A window of that drawing-area size whose place on the desktop is unknown.
inline WindowGeometry window_of_size(float width, float height) {
  WindowGeometry g;
  g.inner_width = width;
  g.inner_height = height;
  return g;
}

class FakeWindow : public WindowHost {
 public:
  Repaint repaint_handle() override {
    return [count = thread_repaints] { ++*count; };
  }
  void request_repaint() override { ++repaints; }
  void request_repaint_after(std::chrono::milliseconds delay) override { timed.push_back(delay); }
  bool close_requested() override { return close_pending && !closed; }
  void cancel_close() override {
    close_pending = false;
    ++cancels;
  }
  void close() override { closed = true; }
  void set_title(const std::string& title) override { titles.push_back(title); }
  void set_always_on_top(bool on) override { on_top.push_back(on); }
  WindowGeometry geometry() override { return window_geometry; }
  void set_inner_size(float width, float height) override { inner_sizes.push_back({width, height}); }
  void set_outer_position(float x, float y) override { outer_positions.push_back({x, y}); }
  void set_min_inner_size(float width, float height) override { min_sizes.push_back({width, height}); }
  float zoom() override { return zoom_factor; }
  void set_zoom(float zoom) override {
    zoom_factor = zoom;
    zooms.push_back(zoom);
  }

  int repaints = 0;
  // Repaints asked for through the handle, from any thread.
  std::shared_ptr<std::atomic<int>> thread_repaints = std::make_shared<std::atomic<int>>(0);
  std::vector<std::chrono::milliseconds> timed;
  bool close_pending = false;
  bool closed = false;
  int cancels = 0;
  std::vector<std::string> titles;
  std::vector<bool> on_top;
  // What the window reports, and the window commands received.
  WindowGeometry window_geometry = window_of_size(1240.0f, 840.0f);
  float zoom_factor = 1.0f;
  std::vector<std::pair<float, float>> inner_sizes;
  std::vector<std::pair<float, float>> outer_positions;
  std::vector<std::pair<float, float>> min_sizes;
  std::vector<float> zooms;
};

// Input devices of float samples; every stream built is kept with its
// callbacks. The device list can change while streams run, and the service
// can stop answering (a sound server that hangs): each of its calls then
// waits until it answers again. Streams can also be kept from letting go
// (a stream whose stop never ends), while the rest of the service answers.
class FakeCapture : public CaptureService {
 public:
  struct Device {
    std::string name;
    std::uint16_t channels = 2;
  };
  explicit FakeCapture(std::vector<Device> devices) : state_(std::make_shared<State>()) {
    state_->devices = std::move(devices);
  }

  std::unique_ptr<CaptureDevice> default_input_device() override {
    std::unique_lock<std::mutex> lock = state_->answered();
    if (state_->devices.empty()) return nullptr;
    return std::make_unique<Dev>(state_->devices.front());
  }
  Result<std::vector<std::unique_ptr<CaptureDevice>>> input_devices() override {
    std::unique_lock<std::mutex> lock = state_->answered();
    std::vector<std::unique_ptr<CaptureDevice>> out;
    for (const Device& d : state_->devices) out.push_back(std::make_unique<Dev>(d));
    return out;
  }
  Result<std::unique_ptr<CaptureStream>> build_input_stream(const CaptureDevice& device, const DeviceFormat&,
                                                            CaptureDataCallback data,
                                                            CaptureErrorCallback error) override {
    std::unique_lock<std::mutex> lock = state_->answered();
    state_->streams.push_back({device.name().value(), std::move(data), std::move(error)});
    ++state_->alive;
    return std::unique_ptr<CaptureStream>(std::make_unique<Stream>(state_));
  }

  struct Built {
    std::string device;
    CaptureDataCallback data;
    CaptureErrorCallback error;
  };
  void clear() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->streams.clear();
  }
  std::vector<Built> streams() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->streams;
  }
  void set_devices(std::vector<Device> devices) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->devices = std::move(devices);
  }
  // Streams built and not yet released.
  int streams_alive() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->alive;
  }
  void hang() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->hung = true;
  }
  void answer() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->hung = false;
    state_->answers.notify_all();
  }
  // Streams stopped or released from now on wait, until let_go().
  void hold_releases() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->holding = true;
  }
  void let_go() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->holding = false;
    state_->answers.notify_all();
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable answers;
    std::vector<Device> devices;
    std::vector<Built> streams;
    int alive = 0;
    bool hung = false;
    bool holding = false;
    // The lock, once the service answers.
    std::unique_lock<std::mutex> answered() {
      std::unique_lock<std::mutex> lock(mutex);
      answers.wait(lock, [this] { return !hung; });
      return lock;
    }
    // The lock, once the service answers and lets a stream go.
    std::unique_lock<std::mutex> let_go() {
      std::unique_lock<std::mutex> lock(mutex);
      answers.wait(lock, [this] { return !hung && !holding; });
      return lock;
    }
  };
  struct Dev : CaptureDevice {
    explicit Dev(Device d) : d(std::move(d)) {}
    Result<std::string> name() const override { return d.name; }
    Result<DeviceFormat> default_input_format() const override {
      return DeviceFormat{d.channels, 48000, SampleFormat::F32};
    }
    Device d;
  };
  struct Stream : CaptureStream {
    explicit Stream(std::shared_ptr<State> state) : state(std::move(state)) {}
    ~Stream() override {
      std::unique_lock<std::mutex> lock = state->let_go();
      --state->alive;
    }
    Status<> play() override { return ok(); }
    Status<> pause() override {
      std::unique_lock<std::mutex> lock = state->let_go();
      return ok();
    }
    std::shared_ptr<State> state;
  };
  std::shared_ptr<State> state_;
};

// Answers each dialog with the next scripted path (none = cancel) or
// failure. With `hold` set, a dialog stays open until hold(false).
class ScriptedDialogs : public FileDialogs {
 public:
  DialogChoice pick(const FileDialogRequest& request) override {
    std::unique_lock<std::mutex> lock(mutex_);
    ++shown_;
    kinds_.push_back(request.kind);
    requests_.push_back(request);
    cv_.notify_all();
    cv_.wait(lock, [&] { return !hold_; });
    if (answers_.empty()) return DialogChoice(std::nullopt);
    DialogChoice a = answers_.front();
    answers_.erase(answers_.begin());
    return a;
  }
  void answer(std::optional<std::filesystem::path> a) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_.push_back(DialogChoice(std::move(a)));
  }
  // Questions about replacing a file are answered in turn, no once the
  // answers are used up; the files asked about are kept.
  bool confirm_replace(const std::filesystem::path& path) override {
    std::lock_guard<std::mutex> lock(mutex_);
    replace_asked_.push_back(path);
    if (replace_answers_.empty()) return false;
    const bool yes = replace_answers_.front();
    replace_answers_.erase(replace_answers_.begin());
    return yes;
  }
  void answer_replace(bool yes) {
    std::lock_guard<std::mutex> lock(mutex_);
    replace_answers_.push_back(yes);
  }
  std::vector<std::filesystem::path> replace_asked() {
    std::lock_guard<std::mutex> lock(mutex_);
    return replace_asked_;
  }
  // The next dialog cannot be shown, for `cause`.
  void fail_next(std::string cause) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_.push_back(fail(std::move(cause)));
  }
  void hold(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    hold_ = on;
    cv_.notify_all();
  }
  void wait_shown(int n) {
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait_for(lock, kJobWait, [&] { return shown_ >= n; });
  }
  // The kinds of the dialogs shown so far.
  std::vector<FileDialogRequest::Kind> kinds() {
    std::lock_guard<std::mutex> lock(mutex_);
    return kinds_;
  }
  // The dialogs shown so far, as they were asked for.
  std::vector<FileDialogRequest> requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }
  int shown() {
    std::lock_guard<std::mutex> lock(mutex_);
    return shown_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<DialogChoice> answers_;
  std::vector<bool> replace_answers_;
  std::vector<std::filesystem::path> replace_asked_;
  std::vector<FileDialogRequest::Kind> kinds_;
  std::vector<FileDialogRequest> requests_;
  bool hold_ = false;
  int shown_ = 0;
};

// Puts a channel the test reads in the place of the application's worker
// (the real one is stopped): every command the application sends, and a
// status the test writes.
class WorkerTap {
 public:
  explicit WorkerTap(AppState& app) {
    auto [sender, receiver] = make_command_channel();
    receiver_ = std::move(receiver);
    status_ = std::make_shared<SharedWorkerStatus>();
    app.worker.emplace(WorkerHandle(std::move(sender), status_, std::thread()));
  }
  // The commands sent since the last call.
  std::vector<WorkerCommand> take() {
    std::vector<WorkerCommand> out;
    WorkerCommand command;
    while (receiver_.try_recv(command) == RecvStatus::Value) out.push_back(std::move(command));
    return out;
  }
  // The status lines among the commands sent since the last call.
  std::vector<WorkerCommand::Log> take_lines() {
    std::vector<WorkerCommand::Log> out;
    for (WorkerCommand& c : take()) {
      if (auto* line = c.get_if<WorkerCommand::Log>()) out.push_back(std::move(*line));
    }
    return out;
  }
  void set_status(WorkerStatus status) {
    std::lock_guard<std::mutex> lock(status_->mutex);
    status_->status = std::move(status);
  }

 private:
  CommandReceiver receiver_;
  std::shared_ptr<SharedWorkerStatus> status_;
};

// A clock that only moves when told.
struct ManualClock {
  AppTime now = AppClock::now();
  void advance(std::chrono::milliseconds d) { now += d; }
};

// The status lines the worker has published, oldest first.
// Leaves out the worker's line for a machine that gives its thread no raised
// priority, which depends on where the tests run.
inline std::vector<LogEntry> status_lines(AppState& app) {
  const WorkerStatus status = app.worker->status->snapshot();
  std::vector<LogEntry> lines;
  for (auto it = status.log.rbegin(); it != status.log.rend(); ++it) {
    if (it->text != no_priority_text()) lines.push_back(*it);
  }
  return lines;
}

// Waits until the worker has published at least `count` lines (or kJobWait).
inline std::vector<LogEntry> wait_lines(AppState& app, std::size_t count) {
  const auto deadline = std::chrono::steady_clock::now() + kJobWait;
  std::vector<LogEntry> lines = status_lines(app);
  while (lines.size() < count && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    lines = status_lines(app);
  }
  return lines;
}

// Sends a marker line and waits until it is published: every line sent
// before it has been published too.
inline std::vector<LogEntry> lines_until_marker(AppState& app) {
  static int counter = 0;
  const std::string marker = "-- marker " + std::to_string(++counter) + " --";
  log_status(app, marker, false);
  const auto deadline = std::chrono::steady_clock::now() + kJobWait;
  for (;;) {
    std::vector<LogEntry> lines = status_lines(app);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].text == marker) return std::vector<LogEntry>(lines.begin(), lines.begin() + static_cast<long>(i));
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      ADD_FAILURE() << "marker line never published";
      return lines;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

inline std::vector<std::string> texts(const std::vector<LogEntry>& lines) {
  std::vector<std::string> out;
  for (const LogEntry& e : lines) out.push_back(e.text);
  return out;
}

}  // namespace orvane::test
