#pragma once

// The system audio capture service, as the timecode inputs use it: the
// default capture device, the input-capable devices, each device's name and
// default input format, and capture streams that deliver interleaved samples
// to a data callback. The program's service is PortAudio
// (portaudio_capture_service); tests may supply their own.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace orvane {

// Sample formats a device may report, in the service's order.
enum class SampleFormat { I8, I16, I32, I64, U8, U16, U32, U64, F32, F64 };

// Short name: "I8", "I16", … "F64".
std::string_view sample_format_name(SampleFormat format);

struct DeviceFormat {
  std::uint16_t channels = 0;
  std::uint32_t sample_rate = 0;
  SampleFormat format = SampleFormat::F32;
};

class CaptureDevice {
 public:
  virtual ~CaptureDevice() = default;
  // The friendly name, or the service's error.
  virtual Result<std::string> name() const = 0;
  // The default input format; an error (with the service's description) also
  // when the device does not capture.
  virtual Result<DeviceFormat> default_input_format() const = 0;
};

// Receives `samples` interleaved samples of the stream's format.
using CaptureDataCallback = std::function<void(const void* data, std::size_t samples)>;
// Receives the description of a stream error.
using CaptureErrorCallback = std::function<void(const std::string& description)>;

// A built capture stream; destroying it releases it, after which no
// callback runs.
class CaptureStream {
 public:
  virtual ~CaptureStream() = default;
  virtual Status<> play() = 0;
  virtual Status<> pause() = 0;
};

class CaptureService {
 public:
  virtual ~CaptureService() = default;
  // The default capture device, or null when there is none.
  virtual std::unique_ptr<CaptureDevice> default_input_device() = 0;
  // The active devices that support input, in the service's order.
  virtual Result<std::vector<std::unique_ptr<CaptureDevice>>> input_devices() = 0;
  // A stream in the given format with the service's default buffer size.
  virtual Result<std::unique_ptr<CaptureStream>> build_input_stream(const CaptureDevice& device,
                                                                    const DeviceFormat& format,
                                                                    CaptureDataCallback data,
                                                                    CaptureErrorCallback error) = 0;
  // How long a started stream of this service may deliver no buffer before
  // it counts as stopped; none: only its error callback says it stopped.
  // A service may end a stream without a word (or stop answering), and then
  // the silence is all there is to tell.
  virtual std::optional<std::chrono::milliseconds> silence_limit() const { return std::nullopt; }
  // Why the device named `name` (empty: the default input) cannot be opened
  // now, in the UI language and in words the operator can act on (the audio
  // service it leads to is not running, say); none when the service knows of
  // nothing against it. May ask the system, for a second at most.
  virtual std::optional<std::string> unavailable_reason(std::string_view /*name*/) { return std::nullopt; }
};

// The process-wide PortAudio service. Safe to use from several threads.
CaptureService& portaudio_capture_service();

}  // namespace orvane
