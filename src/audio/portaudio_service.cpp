// The capture service on PortAudio. PortAudio's library calls are not
// thread-safe, so every call outside the stream callbacks holds one mutex,
// but for stopping a stream (PaCaptureStream::stop). Each device handle and
// stream keeps a PortAudio session (Pa_Initialize reference) alive; the
// device list is read again when the last one ends, so while a stream is
// open the list stays as it was when it opened.

#include <portaudio.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <utility>

#include "audio/capture_host.h"
#include "audio/capture_service.h"
#include "i18n/tr.h"
#include "platform/thread_priority.h"

namespace orvane {

std::string_view sample_format_name(SampleFormat format) {
  switch (format) {
    case SampleFormat::I8: return "I8";
    case SampleFormat::I16: return "I16";
    case SampleFormat::I32: return "I32";
    case SampleFormat::I64: return "I64";
    case SampleFormat::U8: return "U8";
    case SampleFormat::U16: return "U16";
    case SampleFormat::U32: return "U32";
    case SampleFormat::U64: return "U64";
    case SampleFormat::F32: return "F32";
    case SampleFormat::F64: return "F64";
  }
  return "?";
}

namespace {

// Never destroyed: a call held up inside PortAudio by a sound server that
// does not answer may still hold it while the program ends.
std::mutex& pa_mutex() {
  static auto* m = new std::mutex;
  return *m;
}

// The sessions open now; guarded by pa_mutex.
int& open_sessions() {
  static int count = 0;
  return count;
}

class PaSession {
 public:
  PaSession() {
    std::lock_guard<std::mutex> lock(pa_mutex());
    error_ = Pa_Initialize();
    // The first session reads the device list; one read as the system
    // changed under it is read once more.
    if (error_ == paNoError && open_sessions() == 0 && !device_list_complete()) {
      Pa_Terminate();
      error_ = Pa_Initialize();
    }
    if (error_ == paNoError) {
      ++open_sessions();
      keep_host_modules_loaded();
    }
  }
  ~PaSession() {
    std::lock_guard<std::mutex> lock(pa_mutex());
    if (error_ != paNoError) return;
    --open_sessions();
    Pa_Terminate();
  }
  PaSession(const PaSession&) = delete;
  PaSession& operator=(const PaSession&) = delete;

  PaError error() const { return error_; }

 private:
  PaError error_;
};

using Session = std::shared_ptr<PaSession>;

std::string pa_error_text(PaError e) {
  const char* text = Pa_GetErrorText(e);
  return text ? text : "unknown PortAudio error";
}

// The formats a stream can deliver in, most precise first; PortAudio
// converts where the hardware differs.
constexpr std::pair<PaSampleFormat, SampleFormat> kFormats[] = {{paFloat32, SampleFormat::F32},
                                                                 {paInt32, SampleFormat::I32},
                                                                 {paInt16, SampleFormat::I16},
                                                                 {paInt8, SampleFormat::I8},
                                                                 {paUInt8, SampleFormat::U8}};

PaSampleFormat pa_format(SampleFormat f) {
  for (const auto& [pa, ours] : kFormats) {
    if (ours == f) return pa;
  }
  return 0;
}

class PaCaptureDevice final : public CaptureDevice {
 public:
  PaCaptureDevice(Session session, PaDeviceIndex index) : session_(std::move(session)), index_(index) {}

  PaDeviceIndex index() const { return index_; }
  const Session& session() const { return session_; }

  Result<std::string> name() const override {
    std::lock_guard<std::mutex> lock(pa_mutex());
    const PaDeviceInfo* info = Pa_GetDeviceInfo(index_);
    if (!info || !info->name) return fail("device information unavailable");
    return std::string(info->name);
  }

  Result<DeviceFormat> default_input_format() const override {
    PaHostApiTypeId host = paInDevelopment;
    PaDeviceInfo reported{};
    double latency = 0.0;
    {
      std::lock_guard<std::mutex> lock(pa_mutex());
      const PaDeviceInfo* info = Pa_GetDeviceInfo(index_);
      if (!info) return fail("device information unavailable");
      reported = *info;  // the name stays valid while the session lasts
      if (const PaHostApiInfo* api = Pa_GetHostApiInfo(info->hostApi)) host = api->type;
      latency = capture_buffer_seconds(host, *info);  // as the stream will ask
    }
    if (reported.maxInputChannels <= 0) return fail("the device has no input channels");
    const HostInputFormat host_format = default_capture_format(host, reported);
    const int channels = host_format.channels;
    const double rate = host_format.sample_rate;
    if (channels <= 0) return fail("the device has no input channels");
    if (!(rate >= 1.0 && rate < 4294967296.0)) return fail("the device reports no sample rate");
    std::lock_guard<std::mutex> lock(pa_mutex());
    PaError last = paSampleFormatNotSupported;
    for (const auto& [pa, ours] : kFormats) {
      const PaStreamParameters params{index_, channels, pa, latency, nullptr};
      last = Pa_IsFormatSupported(&params, nullptr, rate);
      if (last == paFormatIsSupported) {
        return DeviceFormat{static_cast<std::uint16_t>(std::min(channels, 65535)),
                            static_cast<std::uint32_t>(std::lround(rate)), ours};
      }
    }
    return fail(pa_error_text(last));
  }

 private:
  Session session_;
  PaDeviceIndex index_;
};

class PaCaptureStream final : public CaptureStream {
 public:
  PaCaptureStream(Session session, std::size_t channels, CaptureDataCallback data, CaptureErrorCallback error)
      : session_(std::move(session)), channels_(channels), data_(std::move(data)), error_(std::move(error)) {}

  ~PaCaptureStream() override {
    if (!stream_) return;
    // A stream that does not stop never gets here, and keeps its session
    // (and so PortAudio) from ending.
    (void)stop();
    std::lock_guard<std::mutex> lock(pa_mutex());
    Pa_CloseStream(stream_);
  }

  Status<> open(PaDeviceIndex device, const DeviceFormat& format) {
    std::lock_guard<std::mutex> lock(pa_mutex());
    const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
    double buffer = 0.0;
    if (info) {
      const PaHostApiInfo* api = Pa_GetHostApiInfo(info->hostApi);
      buffer = capture_buffer_seconds(api ? api->type : paInDevelopment, *info);
    }
    const PaStreamParameters params{device, format.channels, pa_format(format.format), buffer, nullptr};
    PaStream* stream = nullptr;
    const PaError e = Pa_OpenStream(&stream, &params, nullptr, format.sample_rate, paFramesPerBufferUnspecified,
                                    paNoFlag, &PaCaptureStream::on_data, this);
    if (e != paNoError) return fail(pa_error_text(e));
    stream_ = stream;
    Pa_SetStreamFinishedCallback(stream_, &PaCaptureStream::on_finished);
    return ok();
  }

  Status<> play() override {
    std::lock_guard<std::mutex> lock(pa_mutex());
    pausing_.store(false);
    const PaError e = Pa_StartStream(stream_);
    if (e != paNoError) return fail(pa_error_text(e));
    return ok();
  }

  Status<> pause() override { return stop(); }

 private:
  // Stops the stream without PortAudio's lock. Stopping waits for the
  // stream's thread, which the sound server can hold up for good (its client
  // library stuck on a lock of its own while the server restarts): the
  // stream is then left behind by its owner, and the lock that every other
  // stream opens under must not go with it. Stopping touches this stream
  // alone, and PortAudio cannot end under it: the stream holds a session.
  // A stream's calls come from its one owner, one at a time.
  Status<> stop() {
    pausing_.store(true);
    if (Pa_IsStreamStopped(stream_) == 1) return ok();
    const PaError e = Pa_StopStream(stream_);
    if (e != paNoError) return fail(pa_error_text(e));
    return ok();
  }

  static int on_data(const void* input, void*, unsigned long frames, const PaStreamCallbackTimeInfo*,
                     PaStreamCallbackFlags, void* user) {
    // The decoders run here, so the timecode is only as punctual as this
    // thread: ask once per thread (a restarted stream may get a new one) for
    // real-time scheduling. PortAudio's thread waits on the device between
    // buffers.
    thread_local bool raised = false;
    if (!raised) {
      raised = true;
      (void)raise_thread_priority();
    }
    auto* self = static_cast<PaCaptureStream*>(user);
    if (input) self->data_(input, static_cast<std::size_t>(frames) * self->channels_);
    return paContinue;
  }

  // PortAudio has no error callback: a stream that ends without being asked
  // to has failed (the device went away, or the sound server did).
  static void on_finished(void* user) {
    auto* self = static_cast<PaCaptureStream*>(user);
    if (!self->pausing_.load()) {
      self->error_(std::string(tr("擷取串流意外結束", "the capture stream ended unexpectedly")));
    }
  }

  Session session_;
  std::size_t channels_;
  CaptureDataCallback data_;
  CaptureErrorCallback error_;
  PaStream* stream_ = nullptr;
  std::atomic<bool> pausing_{true};
};

// The capture host API's index, or the reason it cannot be used. Called
// with PortAudio's lock held.
Result<PaHostApiIndex> capture_host_index(PaHostApiTypeId type) {
  const PaHostApiIndex index = Pa_HostApiTypeIdToHostApiIndex(type);
  if (index == paHostApiNotFound) return fail("the system's audio service is not available");
  if (index < 0) return fail(pa_error_text(index));
  return index;
}

class PortAudioService final : public CaptureService {
 public:
  // A started stream delivers a buffer every few milliseconds (the first
  // within the sound server's longest latency, 2 s); one that has delivered
  // nothing for 3 s has ended without a word, or its service has stopped
  // answering.
  std::optional<std::chrono::milliseconds> silence_limit() const override { return std::chrono::milliseconds(3000); }

  std::optional<std::string> unavailable_reason(std::string_view name) override {
    const std::optional<SoundServerFault> fault = capture_device_fault(name);
    if (!fault) return std::nullopt;
    switch (*fault) {
      case SoundServerFault::NotRunning:
        return std::string(tr("音訊服務沒有在執行", "the audio service is not running"));
      case SoundServerFault::NoAnswer:
        return std::string(tr("音訊服務沒有回應", "the audio service does not answer"));
      case SoundServerFault::NoInput:
        return std::string(tr("音訊服務沒有輸入裝置", "the audio service has no input device"));
    }
    return std::nullopt;
  }

  std::unique_ptr<CaptureDevice> default_input_device() override {
    auto session = std::make_shared<PaSession>();
    if (session->error() != paNoError) return nullptr;
    PaDeviceIndex index = paNoDevice;
    {
      std::lock_guard<std::mutex> lock(pa_mutex());
      if (const auto host = capture_host_api()) {
        const auto host_index = capture_host_index(*host);
        if (!host_index) return nullptr;
        const PaHostApiInfo* api = Pa_GetHostApiInfo(host_index.value());
        if (api) index = console_default_input(host_index.value(), api->defaultInputDevice);
      } else {
        index = Pa_GetDefaultInputDevice();
      }
    }
    if (index == paNoDevice) return nullptr;
    return std::make_unique<PaCaptureDevice>(std::move(session), index);
  }

  Result<std::vector<std::unique_ptr<CaptureDevice>>> input_devices() override {
    auto session = std::make_shared<PaSession>();
    if (session->error() != paNoError) return fail(pa_error_text(session->error()));
    std::vector<std::unique_ptr<CaptureDevice>> devices;
    std::lock_guard<std::mutex> lock(pa_mutex());
    const auto keep = [&](PaDeviceIndex i) {
      const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
      if (info && info->maxInputChannels > 0) devices.push_back(std::make_unique<PaCaptureDevice>(session, i));
    };
    if (const auto host = capture_host_api()) {
      const auto host_index = capture_host_index(*host);
      if (!host_index) return fail(host_index.error());
      const PaHostApiInfo* api = Pa_GetHostApiInfo(host_index.value());
      if (!api) return fail("the system's audio service is not available");
      for (int n = 0; n < api->deviceCount; ++n) {
        const PaDeviceIndex i = Pa_HostApiDeviceIndexToDeviceIndex(host_index.value(), n);
        if (i < 0) return fail(pa_error_text(i));
        keep(i);
      }
      return devices;
    }
    const PaDeviceIndex count = Pa_GetDeviceCount();
    if (count < 0) return fail(pa_error_text(count));
    for (PaDeviceIndex i = 0; i < count; ++i) keep(i);
    return devices;
  }

  Result<std::unique_ptr<CaptureStream>> build_input_stream(const CaptureDevice& device, const DeviceFormat& format,
                                                            CaptureDataCallback data,
                                                            CaptureErrorCallback error) override {
    const auto* pa_device = dynamic_cast<const PaCaptureDevice*>(&device);
    if (!pa_device) return fail("not a PortAudio device");
    if (pa_format(format.format) == 0) return fail("sample format not available");
    auto stream =
        std::make_unique<PaCaptureStream>(pa_device->session(), format.channels, std::move(data), std::move(error));
    if (auto opened = stream->open(pa_device->index(), format); !opened) return fail(std::move(opened.error()));
    return std::unique_ptr<CaptureStream>(std::move(stream));
  }
};

}  // namespace

CaptureService& portaudio_capture_service() {
  static PortAudioService service;
  return service;
}

}  // namespace orvane
