#pragma once

// The timecode inputs' audio sources: the list of input devices, a capture
// stream fed to the LTC decoders, and the AudioInput handle that the
// application holds while listening (dropping it stops the source).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "audio/capture_service.h"
#include "ltc/decoder.h"
#include "util/channel.h"
#include "util/result.h"
#include "worker/commands.h"

namespace orvane {

// One entry of the device list.
struct InputDevice {
  std::string name;
  std::uint64_t channels = 0;
  std::uint32_t sample_rate = 0;

  bool operator==(const InputDevice&) const = default;
};

// The WAV test input's feeder thread and its stop flag.
struct WavFeeder {
  std::shared_ptr<std::atomic<bool>> stop;
  std::thread thread;
};

// What the threads of a capture stream tell about it: when it last
// delivered a buffer and why it stopped, if it stopped by itself; and
// whether the frames its decoders take go on to the worker. Shared by the
// AudioInput and the stream's callbacks.
struct StreamWatch {
  using Clock = std::chrono::steady_clock;

  // Decoded frames go on to the worker while set; while clear the decoders
  // still lock on to the signal, and their frames are dropped.
  std::atomic<bool> passing{true};
  // Set once the stream is being let go: what it delivers from then on is
  // dropped unread, so that it feeds neither the decoders and their level
  // nor the worker, however long it takes to stop.
  std::atomic<bool> ended{false};
  // The monotonic clock in nanoseconds when the stream was started and
  // when it last delivered a buffer (0: none yet).
  std::atomic<std::int64_t> started_ns{0};
  std::atomic<std::int64_t> last_buffer_ns{0};
  // The service's silence limit (CaptureService::silence_limit).
  std::optional<std::chrono::milliseconds> silence_limit;
  // The thread that last delivered a buffer (current_thread_ref; 0: none
  // yet): the service's capture thread.
  std::atomic<std::uint64_t> capture_thread{0};

  // From the error callback: the first description of a stream error.
  void stopped(std::string description);
  // The stream's error; else, once the stream has delivered nothing for
  // longer than the silence limit, a text that says so.
  std::optional<std::string> stop_reason(Clock::time_point now) const;
  // The stream is left to the audio service for good, never to be waited
  // for again: its capture thread, which may be held inside the service's
  // library or spin there, is lowered (lower_thread_priority) so that it
  // takes no processor time the show needs. Nothing for a stream that never
  // delivered: its thread was never raised.
  void left_to_service();

 private:
  mutable std::mutex mutex_;
  std::optional<std::string> error_;
};

// A running timecode source: a capture stream or the WAV feeder. Move-only;
// dropping it stops the source and releases it.
class AudioInput {
 public:
  using Source = std::variant<std::unique_ptr<CaptureStream>, WavFeeder>;

  AudioInput(Source source, std::string name, std::uint64_t channels, std::uint32_t sample_rate);
  AudioInput(AudioInput&& other) noexcept = default;
  AudioInput& operator=(AudioInput&& other) noexcept;
  AudioInput(const AudioInput&) = delete;
  AudioInput& operator=(const AudioInput&) = delete;
  ~AudioInput();

  // Why a capture stream stopped by itself (see StreamWatch), in the UI
  // language; none while it runs, and always for the WAV feeder.
  std::optional<std::string> stopped_reason(StreamWatch::Clock::time_point now) const;
  // A capture stream has delivered at least one buffer (always true for the
  // WAV feeder).
  bool delivered() const;
  // Whether the decoded frames of a capture stream go on to the worker.
  void pass_timecode(bool on);
  // A capture stream takes in nothing more (StreamWatch::ended); done first
  // when it is stopped.
  void take_no_more();

  Source source;
  std::string name;
  std::uint64_t channels = 0;
  std::uint32_t sample_rate = 0;
  std::shared_ptr<StreamWatch> watch;  // capture streams only
};

// The input devices, the default one first; empty when the service fails.
// Names are made valid UTF-8 here (ill-formed bytes become U+FFFD), as they
// are everywhere else the program meets a device name.
std::vector<InputDevice> list_input_devices();
std::vector<InputDevice> list_input_devices(CaptureService& service);

// Opens a device (empty name: the default input) as a capture stream whose
// buffers go to the decoders of `inputs`. Errors are texts in the UI language.
// A stream opened `held` keeps its decoded frames until pass_timecode(true):
// it can come up beside the source it replaces, and its frames reach the
// worker only once the worker has been told of the change.
Result<AudioInput> open_audio_input(std::string_view device_name, std::vector<LtcInput> inputs, double fps,
                                    CommandSender sender, bool held = false);
Result<AudioInput> open_audio_input(CaptureService& service, std::string_view device_name,
                                    std::vector<LtcInput> inputs, double fps, CommandSender sender,
                                    bool held = false);

// Stops the source: a capture stream takes in nothing more and is paused; a
// WAV feeder's stop flag is set and its thread waited for (once). Dropping
// the AudioInput calls it.
void stop_audio_input(AudioInput& input);

// The reception diagnosis of one input from its counters.
std::string_view input_status_text(const LtcCounts& counts);

// Body of the device-list job thread: lists the devices, sends the list on
// `reply` (dropped when nobody listens) and asks the GUI for a repaint.
void list_audio_inputs_job(Sender<std::vector<InputDevice>> reply, std::function<void()> request_repaint);
void list_audio_inputs_job(CaptureService& service, Sender<std::vector<InputDevice>> reply,
                           std::function<void()> request_repaint);

}  // namespace orvane
