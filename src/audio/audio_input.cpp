/*
 * Opens a capture device, turns its buffers into float samples for the LTC decoders and tracks the
 * stream's health. open_audio_input finds the device and builds one StreamWatch shared by the data
 * callback (CaptureFeed), the decoders' sink and the returned AudioInput, then starts the stream.
 * The callback stamps the watch with its thread and the time of each buffer. The sink forwards
 * frames only while the watch's passing flag is set. AudioInput reads the watch to report a
 * stopped or silent stream, and stops its source through stop_audio_input when moved over or
 * destroyed.
 */
#include "audio/audio_input.h"

#include <algorithm>
#include <utility>

#include "audio/sample_convert.h"
#include "i18n/messages.h"
#include "i18n/tr.h"
#include "platform/thread_priority.h"
#include "util/utf8.h"

namespace orvane {

namespace {

// 0 in the watch's nanosecond atomics means not yet set, which stop_reason and delivered rely on.
std::int64_t clock_ns(StreamWatch::Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// What a capture stream's data callback owns.
struct CaptureFeed {
  AudioFeed feed;
  std::vector<float> converted;  // for integer formats; grows to the largest buffer
  std::size_t channels = 0;
  SampleFormat format = SampleFormat::F32;
  std::shared_ptr<StreamWatch> watch;

  // Runs on the capture thread for each buffer; integer samples are converted one to one into
  // floats, then fed with the channel count.
  void on_buffer(const void* data, std::size_t samples) {
    // thread_local reads the thread reference once per thread; it is stored before the ended check
    // so left_to_service can find the thread even after input stopped.
    thread_local const std::uint64_t this_thread = current_thread_ref();
    watch->capture_thread.store(this_thread, std::memory_order_relaxed);
    // After take_no_more a buffer is dropped before any stamp, so a stopped input no longer looks
    // live.
    if (watch->ended.load(std::memory_order_acquire)) return;
    watch->last_buffer_ns.store(clock_ns(StreamWatch::Clock::now()), std::memory_order_relaxed);
    if (format == SampleFormat::F32) {
      feed_ltc_samples(feed, static_cast<const float*>(data), samples, channels);
      return;
    }
    // The buffer only grows, so once it has held the largest buffer the callback no longer
    // allocates.
    if (converted.size() < samples) converted.resize(samples);
    if (format == SampleFormat::I16) {
      convert_i16(static_cast<const std::int16_t*>(data), samples, converted.data());
    } else {
      convert_i32(static_cast<const std::int32_t*>(data), samples, converted.data());
    }
    feed_ltc_samples(feed, converted.data(), samples, channels);
  }
};

// The decoders' sink of a capture stream: frames go to the worker while the
// stream's watch lets them pass.
LtcSink watched_sink(std::shared_ptr<StreamWatch> watch, CommandSender sender) {
  return [watch = std::move(watch), sink = timecode_sink(std::move(sender))](const LtcFrame& frame) {
    // Frames arriving while passing is false are dropped, not queued.
    if (watch->passing.load(std::memory_order_acquire)) sink(frame);
  };
}

}  // namespace

void StreamWatch::stopped(std::string description) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only the first reported error is kept, so later ones cannot hide the first cause.
  if (!error_) error_ = std::move(description);
}

std::optional<std::string> StreamWatch::stop_reason(Clock::time_point now) const {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A recorded stream error wins over the silence check.
    if (error_) return error_;
  }
  const std::int64_t started = started_ns.load(std::memory_order_relaxed);
  // There is no silence check without a limit from the service, or before the stream was started
  // (started_ns still 0).
  if (!silence_limit || started == 0) return std::nullopt;
  // Silence counts from the last buffer, or from the start when no buffer has come yet.
  const std::int64_t since = std::max(started, last_buffer_ns.load(std::memory_order_relaxed));
  const std::int64_t limit = std::chrono::duration_cast<std::chrono::nanoseconds>(*silence_limit).count();
  // With a 3 s limit, started at 10 s, last buffer at 12 s: at 15 s the 3 s gap is not above the
  // limit; at 15.1 s a reason is given.
  if (clock_ns(now) - since <= limit) return std::nullopt;
  // Truncated to whole seconds, so a 1500 ms limit is reported as 1.
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(*silence_limit).count();
  return tr_format_no_audio_for(seconds);
}

void StreamWatch::left_to_service() {
  // 0 means no buffer has arrived, so no capture thread is known; the priority call's result is
  // ignored.
  if (const std::uint64_t thread = capture_thread.load(std::memory_order_relaxed); thread != 0) {
    (void)lower_thread_priority(thread);
  }
}

AudioInput::AudioInput(Source source, std::string name, std::uint64_t channels, std::uint32_t sample_rate)
    : source(std::move(source)), name(std::move(name)), channels(channels), sample_rate(sample_rate) {}

AudioInput& AudioInput::operator=(AudioInput&& other) noexcept {
  // Without this guard, stop_audio_input would stop the very source that is about to be kept.
  if (this != &other) {
    // The source being replaced is stopped first, so it is not dropped while still running.
    stop_audio_input(*this);
    source = std::move(other.source);
    name = std::move(other.name);
    channels = other.channels;
    sample_rate = other.sample_rate;
    watch = std::move(other.watch);
  }
  return *this;
}

AudioInput::~AudioInput() { stop_audio_input(*this); }

std::optional<std::string> AudioInput::stopped_reason(StreamWatch::Clock::time_point now) const {
  if (!watch) return std::nullopt;
  return watch->stop_reason(now);
}

// Without a watch the input counts as delivering; with one, any stamped buffer counts.
bool AudioInput::delivered() const { return !watch || watch->last_buffer_ns.load(std::memory_order_relaxed) != 0; }

void AudioInput::pass_timecode(bool on) {
  if (watch) watch->passing.store(on, std::memory_order_release);
}

void AudioInput::take_no_more() {
  if (watch) watch->ended.store(true, std::memory_order_release);
}

void stop_audio_input(AudioInput& input) {
  if (auto* stream = std::get_if<std::unique_ptr<CaptureStream>>(&input.source)) {
    // ended is set before pausing, so buffers still in flight are dropped by on_buffer.
    input.take_no_more();
    if (*stream) (void)(*stream)->pause();
    return;
  }
  WavFeeder& feeder = std::get<WavFeeder>(input.source);
  if (feeder.stop) feeder.stop->store(true);
  // The stop flag is raised before the join, which blocks until the feeder thread returns.
  if (feeder.thread.joinable()) feeder.thread.join();
}

std::vector<InputDevice> list_input_devices() { return list_input_devices(portaudio_capture_service()); }

std::vector<InputDevice> list_input_devices(CaptureService& service) {
  std::string default_name;
  bool has_default = false;
  // Kept while the devices are enumerated, so that the service is set up once.
  const auto default_device = service.default_input_device();
  if (default_device) {
    if (auto name = default_device->name()) {
      default_name = to_valid_utf8(name.value());
      has_default = true;
    }
  }
  std::vector<InputDevice> list;
  auto devices = service.input_devices();
  if (!devices) return list;
  for (const auto& device : devices.value()) {
    auto name = device->name();
    // Devices whose name or default format cannot be read are left out of the list.
    if (!name) continue;
    auto format = device->default_input_format();
    if (!format) continue;
    list.push_back(InputDevice{to_valid_utf8(name.value()), format->channels, format->sample_rate});
  }
  if (has_default) {
    auto it = std::find_if(list.begin(), list.end(), [&](const InputDevice& d) { return d.name == default_name; });
    // Moves the first device named like the default to the front and keeps the others in order: A,
    // B, Default, C becomes Default, A, B, C.
    if (it != list.end()) std::rotate(list.begin(), it, it + 1);
  }
  return list;
}

Result<AudioInput> open_audio_input(std::string_view device_name, std::vector<LtcInput> inputs, double fps,
                                    CommandSender sender, bool held) {
  return open_audio_input(portaudio_capture_service(), device_name, std::move(inputs), fps, std::move(sender), held);
}

Result<AudioInput> open_audio_input(CaptureService& service, std::string_view device_name,
                                    std::vector<LtcInput> inputs, double fps, CommandSender sender, bool held) {
  // A failure is said with the reason the service finds, where it finds one
  // (its sound server not running, say): the library's words for such a
  // failure name no cause the operator could act on.
  const auto refuse = [&](std::string words) -> Failure<std::string> {
    if (std::optional<std::string> reason = service.unavailable_reason(device_name)) return fail(std::move(*reason));
    return fail(std::move(words));
  };
  std::unique_ptr<CaptureDevice> device;
  // An empty name picks the service's default device.
  if (device_name.empty()) {
    device = service.default_input_device();
    if (!device) return refuse(std::string(tr("找不到預設輸入裝置", "no default input device")));
  } else {
    auto devices = service.input_devices();
    if (!devices) return refuse(tr_format_device_list_unreadable(to_valid_utf8(devices.error())));
    for (auto& candidate : devices.value()) {
      auto name = candidate->name();
      // Names are compared as the device list shows them.
      if (name && to_valid_utf8(name.value()) == device_name) {
        // The first device with a matching name wins.
        device = std::move(candidate);
        break;
      }
    }
    if (!device) return refuse(tr_format_input_device_not_found(device_name));
  }

  auto read_name = device->name();
  // An unreadable name does not refuse the device; it shows as unknown in the UI language.
  std::string name = read_name ? to_valid_utf8(read_name.value()) : std::string(tr("（未知）", "(unknown)"));

  auto format = device->default_input_format();
  if (!format) return refuse(tr_format_device_config_unreadable(to_valid_utf8(format.error())));

  auto watch = std::make_shared<StreamWatch>();
  // A held input starts with passing false, so its frames are dropped until pass_timecode(true).
  watch->passing.store(!held);
  watch->silence_limit = service.silence_limit();
  // The data callback captures this shared state, so it lives as long as the stream holds the
  // callback.
  auto state = std::make_shared<CaptureFeed>();
  state->watch = watch;
  state->feed = build_audio_feed(std::move(inputs), fps, watched_sink(watch, std::move(sender)));
  state->channels = format->channels;
  state->format = format->format;
  // on_buffer handles only these three formats; any other fails here, without asking the service
  // for a reason.
  switch (format->format) {
    case SampleFormat::I16:
    case SampleFormat::I32:
    case SampleFormat::F32:
      break;
    default:
      return fail(tr_format_unsupported_sample_format(sample_format_name(format->format)));
  }

  // A stream that stops by itself is told by the application (its log, the
  // timecode status), which opens the device again; the error callback only
  // records why.
  auto stream = service.build_input_stream(
      *device, format.value(), [state](const void* data, std::size_t samples) { state->on_buffer(data, samples); },
      [watch](const std::string& description) { watch->stopped(to_valid_utf8(description)); });
  if (!stream) return refuse(tr_format_cannot_open_audio_input(to_valid_utf8(stream.error())));
  // Stamped before play, so silence is measured from the start even when no buffer ever arrives.
  watch->started_ns.store(clock_ns(StreamWatch::Clock::now()));
  if (auto started = stream.value()->play(); !started) {
    // The stream is destroyed before the message is built.
    stream.value().reset();
    return refuse(tr_format_cannot_start_audio_input(to_valid_utf8(started.error())));
  }
  AudioInput input(std::move(stream.value()), std::move(name), format->channels, format->sample_rate);
  // The input shares this watch with the stream's callbacks, so both see the same flags.
  input.watch = std::move(watch);
  return input;
}

std::string_view input_status_text(const LtcCounts& counts) {
  // The checks follow the pipeline's stages: no samples, then no zero crossings, then whether any
  // frame decoded. The first stage that fails names the likely cause.
  if (counts.samples == 0) {
    return tr("沒有樣本：音訊沒進來（裝置沒開、選錯裝置，或麥克風權限被拒）",
              "No samples: no audio coming in (device not open, wrong device, or microphone permission denied)");
  }
  if (counts.crossings == 0) {
    return tr("有樣本沒有訊號：這一軌是靜音或音量太小（選錯聲道、線沒接，或音量開太小）",
              "Samples but no signal: this channel is silent or too quiet (wrong channel, cable not connected, "
              "or level too low)");
  }
  if (counts.frames_decoded != 0) return tr("正在收時間碼", "Receiving timecode");
  return tr("有訊號解不出時間碼：不是 LTC，或音量太低", "Signal but no timecode: not LTC, or level too low");
}

void list_audio_inputs_job(Sender<std::vector<InputDevice>> reply, std::function<void()> request_repaint) {
  list_audio_inputs_job(portaudio_capture_service(), std::move(reply), std::move(request_repaint));
}

void list_audio_inputs_job(CaptureService& service, Sender<std::vector<InputDevice>> reply,
                           std::function<void()> request_repaint) {
  (void)reply.send(list_input_devices(service));
  if (request_repaint) request_repaint();
}

}  // namespace orvane
