#pragma once

// Which of PortAudio's devices are the system's capture devices, and the
// channel count and sample rate each one captures in by default. On Linux
// these are the input devices of every host API, the default one being the
// default host API's default input; the ALSA devices that lead to the sound
// server capture in the server's default source format. On Windows they are
// the active WASAPI capture endpoints, each in the shared-mode format that
// PortAudio reports for it, the default one being the system's default
// capture endpoint for the console role.

#include <portaudio.h>

#include <optional>
#include <string_view>

#include "platform/sound_server.h"

namespace orvane {

// The host API whose devices are listed and opened; none: every host API.
std::optional<PaHostApiTypeId> capture_host_api();

// The default capture device among the devices of the host API `host` (an
// index of PortAudio's device list), given PortAudio's own default input
// `reported`: on Windows the system's default capture endpoint for the
// console role, paNoDevice when the system has none, `reported` when the
// system cannot be asked; elsewhere `reported`. Called with PortAudio's lock
// held.
PaDeviceIndex console_default_input(PaHostApiIndex host, PaDeviceIndex reported);

struct HostInputFormat {
  int channels = 0;
  double sample_rate = 0.0;
};

// The capture buffer, in seconds, a stream of a device of the host API
// `host` asks for (PortAudio's suggested latency). The buffer holds what the
// service captures until the stream's thread takes it: a thread held up for
// longer than the buffer lasts loses audio, and lost audio is lost
// timecode. The stream still delivers each packet as soon as it is
// captured, so a long buffer adds no delay while the thread keeps up.
double capture_buffer_seconds(PaHostApiTypeId host, const PaDeviceInfo& info);

// Keeps what the system's audio library has loaded for its devices loaded
// for good. On Linux, ALSA loads its plugins (and the libraries they link)
// each time PortAudio starts and unloads them each time it ends, and some of
// those libraries leave what their load-time initialisers allocate behind
// at every unload: a program that starts PortAudio again and again (an
// input opened again once a second while it is away) would grow without
// end. Kept loaded, they load once. Called with PortAudio started and its
// lock held.
void keep_host_modules_loaded();

// Whether the device list PortAudio has just read, with no other session
// open, shows the default input as the system has it. On Linux, ALSA ties
// its "default" device to the sound server only when the server answers as
// "default" is first looked up for the list; a server that comes up while
// the list is read is reached by its own device ("pulse", "pipewire") but
// not by "default", which then fails or leads past the server, and
// PortAudio takes its first capture device for the default input. Such a
// list is read again. Always true on Windows. Called with PortAudio's lock
// held.
bool device_list_complete();

// Why the device `name` (empty: the default input) cannot be opened now, as
// far as the system can tell: on Linux, for the default input and the
// devices that lead to the sound server, that server not running, not
// answering (within a second) or without an input; none otherwise, and
// always on Windows. Call it without holding PortAudio's lock.
std::optional<SoundServerFault> capture_device_fault(std::string_view name);

// The default input format of a device of the host API `host`, from what
// PortAudio reports for it. May ask the sound server (a blocking call of up
// to a few seconds); call it without holding PortAudio's lock.
HostInputFormat default_capture_format(PaHostApiTypeId host, const PaDeviceInfo& info);

}  // namespace orvane
