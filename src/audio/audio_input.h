#pragma once

// The timecode inputs' audio sources: the list of input devices, a capture
// stream fed to the LTC decoders, and the AudioInput handle that the
// application holds while listening (dropping it stops the source).

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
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

  Source source;
  std::string name;
  std::uint64_t channels = 0;
  std::uint32_t sample_rate = 0;
};

// The input devices, the default one first; empty when the service fails.
// Names are made valid UTF-8 here (ill-formed bytes become U+FFFD), as they
// are everywhere else the program meets a device name.
std::vector<InputDevice> list_input_devices();
std::vector<InputDevice> list_input_devices(CaptureService& service);

// Opens a device (empty name: the default input) as a capture stream whose
// buffers go to the decoders of `inputs`. Errors are texts in the UI language.
Result<AudioInput> open_audio_input(std::string_view device_name, std::vector<LtcInput> inputs, double fps,
                                    CommandSender sender);
Result<AudioInput> open_audio_input(CaptureService& service, std::string_view device_name,
                                    std::vector<LtcInput> inputs, double fps, CommandSender sender);

// Stops the source: pauses a capture stream; sets a WAV feeder's stop flag
// and waits for its thread (once). Dropping the AudioInput calls it.
void stop_audio_input(AudioInput& input);

// The reception diagnosis of one input from its counters.
std::string_view input_status_text(const LtcCounts& counts);

// Body of the device-list job thread: lists the devices, sends the list on
// `reply` (dropped when nobody listens) and asks the GUI for a repaint.
void list_audio_inputs_job(Sender<std::vector<InputDevice>> reply, std::function<void()> request_repaint);
void list_audio_inputs_job(CaptureService& service, Sender<std::vector<InputDevice>> reply,
                           std::function<void()> request_repaint);

}  // namespace orvane
