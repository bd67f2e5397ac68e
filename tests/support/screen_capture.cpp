/*
 * Drives an X display from tests through shell commands (xdotool, xwd, ImageMagick's convert) and
 * a few direct Xlib calls. Every command line is built here. safe_token and key_name restrict
 * displays, window ids and key names to a few characters before they enter a line, and output_of
 * reports success only on exit status 0. Pictures come from xwd piped through convert into binary
 * PPM and are parsed into an Image of packed RGB bytes. The settled, changed and awaited variants
 * poll capture_window until the picture stops changing or passes a test. CharacterKeys borrows
 * unused keycodes for non-ASCII characters while it lives.
 */
#include "support/screen_capture.h"

#include <X11/Xlib.h>
#include <stdio.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "util/utf8.h"

namespace orvane::test {
namespace {

// Runs a shell command line built by the tests themselves (no outside text)
// and returns its standard output, or none when it failed.
std::optional<std::string> output_of(const std::string& command) {
  // popen hands the line to the shell. The callers here check their inputs with safe_token or
  // key_name before building it.
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string out;
  char buffer[65536];
  std::size_t n = 0;
  while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) out.append(buffer, n);
  const int status = pclose(pipe);
  // A nonzero status, a command not found included, counts as failure even when some output was
  // read.
  if (status != 0) return std::nullopt;
  return out;
}

// Only letters, digits, space and the characters : . _ - ^ $ are allowed, with no quote, so a
// token cannot end the single-quoted pattern in find_window. An empty string is refused.
bool safe_token(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) {
    return std::isalnum(c) || c == ':' || c == '.' || c == '_' || c == '-' || c == '^' || c == '$' || c == ' ';
  });
}

}  // namespace

Pixel Image::at(int x, int y) const {
  // Points outside the picture give a default Pixel instead of reading past rgb.
  if (x < 0 || y < 0 || x >= width || y >= height) return {};
  // Rows are packed three bytes per pixel with no padding. In a 4-wide picture, point (1,2) starts
  // at (2*4+1)*3 = 27.
  const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
  return Pixel{rgb[i], rgb[i + 1], rgb[i + 2]};
}

int Image::differing(const Image& other, int x0, int y0, int x1, int y1) const {
  int count = 0;
  // The range [x0,x1) by [y0,y1) is clipped to 0 and to both pictures. A 10x10 and a 12x8 picture
  // compared over 0..100 count at most 10x8 points.
  for (int y = std::max(0, y0); y < std::min({y1, height, other.height}); ++y) {
    for (int x = std::max(0, x0); x < std::min({x1, width, other.width}); ++x) {
      if (!(at(x, y) == other.at(x, y))) ++count;
    }
  }
  return count;
}

bool Image::save_png(const std::string& path) const {
  const std::string ppm = path + ".ppm";
  {
    std::ofstream out(ppm, std::ios::binary);
    // The header is a binary PPM header, followed by the rows as stored. convert picks the output
    // format from the extension of path.
    out << "P6\n" << width << " " << height << "\n255\n";
    out.write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
  }
  // Both paths stand in single quotes. The temporary .ppm is removed whether convert worked or
  // not.
  const bool ok = std::system(("convert '" + ppm + "' '" + path + "' 2>/dev/null").c_str()) == 0;
  std::remove(ppm.c_str());
  return ok;
}

std::string find_window(const std::string& display, const std::string& name, std::chrono::milliseconds wait) {
  if (!safe_token(display) || !safe_token(name)) return {};
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    std::optional<std::string> out =
        output_of("DISPLAY=" + display + " xdotool search --onlyvisible --name '^" + name + "$' 2>/dev/null");
    if (out) {
      const std::size_t end = out->find('\n');
      std::string id = out->substr(0, end);
      // An empty first line means no match yet, so the search repeats every 50 ms until the
      // deadline. A wait of 0 still tries once.
      if (!id.empty()) return id;
    }
    if (std::chrono::steady_clock::now() >= deadline) return {};
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// Gives each visible window's title followed by "; ", in xdotool's order. The result is empty when
// the display is refused or the shell fails.
std::string visible_window_names(const std::string& display) {
  if (!safe_token(display)) return {};
  const std::optional<std::string> out =
      output_of("DISPLAY=" + display + " sh -c 'for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do " +
                "printf \"%s; \" \"$(xdotool getwindowname \"$w\")\"; done'");
  return out ? *out : std::string();
}

namespace {

// The picture xwd takes with `what` ("-id <window>" or "-root").
std::optional<Image> capture(const std::string& display, const std::string& what, std::string* error) {
  // The shell reports the status of convert, the last command in the pipe.
  std::optional<std::string> ppm =
      output_of("DISPLAY=" + display + " xwd -silent " + what + " | convert xwd:- ppm:- 2>/dev/null");
  if (!ppm) {
    if (error) *error = "xwd or convert failed";
    return std::nullopt;
  }
  // P6 <width> <height> <max>\n<pixels>
  Image image;
  std::size_t pos = 0;
  // Returns the next header field separated by whitespace, skipping lines that start with '#'. At
  // the end of the data it gives an empty string.
  auto token = [&]() -> std::string {
    for (;;) {
      while (pos < ppm->size() && std::isspace(static_cast<unsigned char>((*ppm)[pos]))) ++pos;
      if (pos >= ppm->size() || (*ppm)[pos] != '#') break;
      pos = ppm->find('\n', pos);  // a comment line
      if (pos == std::string::npos) pos = ppm->size();
    }
    const std::size_t start = pos;
    while (pos < ppm->size() && !std::isspace(static_cast<unsigned char>((*ppm)[pos]))) ++pos;
    return ppm->substr(start, pos - start);
  };
  if (token() != "P6") {
    if (error) *error = "not a PPM picture";
    return std::nullopt;
  }
  image.width = std::atoi(token().c_str());
  image.height = std::atoi(token().c_str());
  const int max = std::atoi(token().c_str());
  // Steps over the single whitespace byte that ends the header; the pixels start right after it.
  ++pos;
  const std::size_t bytes = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3;
  // Only 8-bit PPM is accepted. For 640x480 at least 640*480*3 = 921600 bytes must follow the
  // header, and extra bytes are ignored.
  if (max != 255 || image.width <= 0 || image.height <= 0 || ppm->size() < pos + bytes) {
    if (error) *error = "unexpected PPM picture";
    return std::nullopt;
  }
  image.rgb.assign(ppm->begin() + static_cast<long>(pos), ppm->begin() + static_cast<long>(pos + bytes));
  return image;
}

// An xdotool key name such as "ctrl+End": letters, digits, '+' and '_'.
bool key_name(const std::string& key) {
  // With no space or quote, each name stays one word in the xdotool line.
  return !key.empty() &&
         std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isalnum(c) || c == '+' || c == '_'; });
}

}  // namespace

std::optional<Image> capture_window(const std::string& display, const std::string& window, std::string* error) {
  if (!safe_token(display) || !safe_token(window)) {
    if (error) *error = "bad display or window id";
    return std::nullopt;
  }
  // The id goes into the command as given, such as the decimal id find_window returns.
  return capture(display, "-id " + window, error);
}

std::optional<Image> capture_settled_window(const std::string& display, const std::string& window,
                                            std::chrono::milliseconds quiet, std::chrono::milliseconds wait,
                                            std::string* error, const std::function<bool(const Image&)>& drawn) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + wait;
  std::optional<Image> last;
  Clock::time_point alike_since = Clock::now();
  // A capture is taken every 200 ms. A failed capture is skipped, and error keeps its message.
  while (Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::optional<Image> image = capture_window(display, window, error);
    if (!image) continue;
    // A picture counts as the same only when drawn accepts it and it matches the previous
    // reference pixel for pixel at the same size. Otherwise it becomes the new reference and the
    // quiet time starts again.
    const bool same = (!drawn || drawn(*image)) && last && last->width == image->width &&
                      last->height == image->height &&
                      image->differing(*last, 0, 0, image->width, image->height) == 0;
    if (!same) {
      alike_since = Clock::now();
      last = std::move(image);
    } else if (Clock::now() - alike_since >= quiet) {
      return image;
    }
  }
  // On timeout the last reference is returned, though it never stayed still long enough. Nothing
  // is returned when no capture succeeded.
  return last;
}

std::optional<Image> capture_changed_window(const std::string& display, const std::string& window,
                                            const Image& before, int least, std::chrono::milliseconds quiet,
                                            std::chrono::milliseconds wait, std::string* error) {
  // A change is a different size, or at least `least` pixels differing from before.
  const auto changed = [&](const Image& image) {
    return image.width != before.width || image.height != before.height ||
           image.differing(before, 0, 0, image.width, image.height) >= least;
  };
  std::optional<Image> image = capture_settled_window(display, window, quiet, wait, error, changed);
  // capture_settled_window can return its last picture on timeout, so the change is checked again
  // here.
  if (image && !changed(*image)) {
    if (error) *error = "the window did not change";
    return std::nullopt;
  }
  return image;
}

std::optional<Image> capture_window_when(const std::string& display, const std::string& window,
                                         const std::function<bool(const Image&)>& ready,
                                         std::chrono::milliseconds wait, std::string* error) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    std::optional<Image> image = capture_window(display, window, error);
    if (image && ready(*image)) return image;
    if (std::chrono::steady_clock::now() >= deadline) {
      // When the last capture failed, its own error stays; only a picture that did not pass ready
      // gets this message.
      if (image && error) *error = "no picture of the window as awaited";
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

std::optional<Image> capture_screen(const std::string& display, std::string* error) {
  if (!safe_token(display)) {
    if (error) *error = "bad display";
    return std::nullopt;
  }
  return capture(display, "-root", error);
}

std::optional<WindowPlace> window_place(const std::string& display, const std::string& window) {
  if (!safe_token(display) || !safe_token(window)) return std::nullopt;
  const std::optional<std::string> out =
      output_of("DISPLAY=" + display + " xdotool getwindowgeometry --shell " + window + " 2>/dev/null");
  if (!out) return std::nullopt;
  WindowPlace place;
  int found = 0;
  std::size_t start = 0;
  // xdotool's --shell output is KEY=value lines. Lines without '=' and keys such as WINDOW or
  // SCREEN are passed over.
  while (start < out->size()) {
    std::size_t end = out->find('\n', start);
    if (end == std::string::npos) end = out->size();
    const std::string line = out->substr(start, end - start);
    start = end + 1;
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    const int value = std::atoi(line.c_str() + eq + 1);
    if (key == "X") place.x = value, ++found;
    if (key == "Y") place.y = value, ++found;
    if (key == "WIDTH") place.width = value, ++found;
    if (key == "HEIGHT") place.height = value, ++found;
  }
  // found must count exactly four of the X, Y, WIDTH and HEIGHT lines.
  if (found != 4) return std::nullopt;
  return place;
}

bool click_in_window(const std::string& display, const std::string& window, int x, int y) {
  if (!safe_token(display) || !safe_token(window)) return false;
  // With --window, x and y are taken from the window's corner; the click is button 1.
  return output_of("DISPLAY=" + display + " xdotool mousemove --window " + window + " " + std::to_string(x) + " " +
                   std::to_string(y) + " click 1 2>/dev/null")
      .has_value();
}

bool move_pointer_in_window(const std::string& display, const std::string& window, int x, int y) {
  if (!safe_token(display) || !safe_token(window)) return false;
  return output_of("DISPLAY=" + display + " xdotool mousemove --window " + window + " " + std::to_string(x) + " " +
                   std::to_string(y) + " 2>/dev/null")
      .has_value();
}

bool drag_in_window(const std::string& display, const std::string& window, int x, int y, int dx, int steps) {
  if (!safe_token(display) || !safe_token(window) || steps < 1) return false;
  // Button 1 goes down at (x, y) after a 0.2 s pause, then the pointer moves along the row.
  std::string command = "DISPLAY=" + display + " xdotool mousemove --window " + window + " " + std::to_string(x) +
                        " " + std::to_string(y) + " sleep 0.2 mousedown 1 sleep 0.2";
  // With dx 100 and steps 4, the pointer stops at x+25, x+50, x+75 and x+100 before the release,
  // since dx*i/steps is integer division.
  for (int i = 1; i <= steps; ++i) {
    command += " mousemove --window " + window + " " + std::to_string(x + dx * i / steps) + " " + std::to_string(y) +
               " sleep 0.2";
  }
  return output_of(command + " mouseup 1 2>/dev/null").has_value();
}

bool press_keys(const std::string& display, const std::vector<std::string>& keys) {
  if (!safe_token(display) || keys.empty()) return false;
  // Each key is held for a while, as a finger holds it: a press and release
  // within one frame of the program would not be seen as a press.
  std::string command = "DISPLAY=" + display + " xdotool";
  for (const std::string& key : keys) {
    if (!key_name(key)) return false;
    // Three keys take about 3 * (0.12 + 0.08) = 0.6 s.
    command += " keydown " + key + " sleep 0.12 keyup " + key + " sleep 0.08";
  }
  return output_of(command + " 2>/dev/null").has_value();
}

bool tap_keys(const std::string& display, const std::vector<std::string>& keys) {
  if (!safe_token(display) || keys.empty()) return false;
  // --delay 0 sends the keys back to back, each pressed and released at once.
  std::string command = "DISPLAY=" + display + " xdotool key --delay 0";
  for (const std::string& key : keys) {
    if (!key_name(key)) return false;
    command += " " + key;
  }
  return output_of(command + " 2>/dev/null").has_value();
}

bool type_text(const std::string& display, const std::string& text) {
  // Any character but ASCII's punctuation: the text stands in single quotes.
  const bool typable = std::all_of(text.begin(), text.end(), [](unsigned char c) {
    // Bytes of 0x80 or more pass, so UTF-8 characters beyond ASCII can be typed. ASCII is held to
    // safe_token's set, which has no single quote.
    return c >= 0x80 || safe_token(std::string(1, static_cast<char>(c)));
  });
  if (!safe_token(display) || text.empty() || !typable) return false;
  // xdotool waits 40 ms between characters.
  return output_of("DISPLAY=" + display + " xdotool type --delay 40 '" + text + "' 2>/dev/null").has_value();
}

bool type_path(const std::string& display, const std::string& path) {
  if (!safe_token(display) || path.empty()) return false;
  std::string command = "DISPLAY=" + display + " xdotool key --delay 40";
  // Each character is sent as a key name. Letters and digits go as themselves, a few marks go by
  // name, and anything else refuses the whole path. For example, C:\a gives "C colon backslash a".
  for (const unsigned char c : path) {
    if (std::isalnum(c)) {
      command += std::string(" ") + static_cast<char>(c);
      continue;
    }
    const char* name = nullptr;
    switch (c) {
      case '\\': name = "backslash"; break;
      case '/': name = "slash"; break;
      case ':': name = "colon"; break;
      case '.': name = "period"; break;
      case '-': name = "minus"; break;
      case '_': name = "underscore"; break;
      case ' ': name = "space"; break;
      default: return false;
    }
    command += std::string(" ") + name;
  }
  return output_of(command + " 2>/dev/null").has_value();
}

bool quick_steps(const std::string& display, const std::string& window, const std::vector<QuickStep>& steps,
                 int key_delay_ms) {
  if (!safe_token(display) || !safe_token(window) || steps.empty() || key_delay_ms < 0) return false;
  const std::string delay = std::to_string(key_delay_ms);
  std::string command = "DISPLAY=" + display + " xdotool";
  // All steps go into one xdotool call and run back to back. One bad step refuses the whole list
  // before anything runs.
  for (const QuickStep& step : steps) {
    switch (step.kind) {
      case QuickStep::Kind::Click:
        command += " mousemove --window " + window + " " + std::to_string(step.x) + " " + std::to_string(step.y) +
                   " click 1";
        break;
      case QuickStep::Kind::CtrlClick:
        // ctrl is held only around the click.
        command += " keydown ctrl mousemove --window " + window + " " + std::to_string(step.x) + " " +
                   std::to_string(step.y) + " click 1 keyup ctrl";
        break;
      case QuickStep::Kind::Type: {
        // Only lowercase letters and digits pass, and each of these is its own key name.
        const bool typable = std::all_of(step.text.begin(), step.text.end(),
                                         [](unsigned char c) { return std::islower(c) || std::isdigit(c); });
        if (!typable) return false;
        // Typed key by key: xdotool's own typing takes the rest of its
        // command line as the text.
        command += " key --delay " + delay;
        for (const char c : step.text) command += std::string(" ") + c;
        break;
      }
      case QuickStep::Kind::Keys: {
        // Each key is checked on its own: a name with its modifiers, such
        // as "ctrl+z".
        command += " key --delay " + delay;
        std::size_t start = 0;
        while (start < step.text.size()) {
          std::size_t end = step.text.find(' ', start);
          if (end == std::string::npos) end = step.text.size();
          const std::string key = step.text.substr(start, end - start);
          // Repeated spaces give empty pieces, which are skipped.
          if (!key.empty() && !key_name(key)) return false;
          if (!key.empty()) command += " " + key;
          start = end + 1;
        }
        break;
      }
    }
  }
  return output_of(command + " 2>/dev/null").has_value();
}

CharacterKeys::CharacterKeys(const std::string& display, const std::string& text) : display_(display) {
  ::Display* x = XOpenDisplay(display.c_str());
  if (!x) return;
  int min = 0;
  int max = 0;
  XDisplayKeycodes(x, &min, &max);
  int per = 0;
  KeySym* map = XGetKeyboardMapping(x, static_cast<KeyCode>(min), max - min + 1, &per);
  if (!map) {
    XCloseDisplay(x);
    return;
  }
  // The keys that give nothing, from the top.
  std::vector<int> spare;
  // Keycodes with no keysym at all are collected from the highest down, so pop_back hands out the
  // lowest spare code first.
  for (int code = max; code >= min; --code) {
    const KeySym* syms = map + static_cast<std::size_t>(code - min) * static_cast<std::size_t>(per);
    if (std::all_of(syms, syms + per, [](KeySym k) { return k == NoSymbol; })) spare.push_back(code);
  }
  XFree(map);
  ok_ = true;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t len = 1;
    const char32_t c = decode_utf8(text, i, len);
    i += len;
    // ASCII is skipped. Each other character c is looked up as X's Unicode keysym 0x1000000 + c;
    // for example, U+00E9 becomes 0x10000E9.
    if (c < 0x80) continue;
    KeySym sym = 0x1000000 + c;
    // A character that some key already gives needs no new mapping.
    if (XKeysymToKeycode(x, sym) != 0) continue;
    if (spare.empty()) {
      // Running out of spare keys clears ok_. Keys mapped before this stay in keycodes_ and are
      // released by the destructor.
      ok_ = false;
      break;
    }
    const int code = spare.back();
    spare.pop_back();
    // The keysym stays on the borrowed code until the destructor clears it.
    XChangeKeyboardMapping(x, code, 1, &sym, 1);
    keycodes_.push_back(code);
  }
  // XSync has the server apply the new mappings before the display is closed.
  XSync(x, False);
  XCloseDisplay(x);
}

CharacterKeys::~CharacterKeys() {
  if (keycodes_.empty()) return;
  ::Display* x = XOpenDisplay(display_.c_str());
  if (!x) return;
  KeySym none = NoSymbol;
  // NoSymbol goes back on each borrowed code, as it was found.
  for (int code : keycodes_) XChangeKeyboardMapping(x, code, 1, &none, 1);
  XSync(x, False);
  XCloseDisplay(x);
}

bool press_key(const std::string& display, const std::string& window, const std::string& key) {
  if (!safe_token(display) || !safe_token(window) || !safe_token(key)) return false;
  return output_of("DISPLAY=" + display + " xdotool key --window " + window + " " + key + " 2>/dev/null").has_value();
}

bool request_window_close(const std::string& display, const std::string& window) {
  ::Display* x = XOpenDisplay(display.c_str());
  if (!x) return false;
  // The id is read as decimal, as xdotool prints it; text that is not a number gives 0.
  const ::Window id = std::strtoul(window.c_str(), nullptr, 10);
  XEvent event{};
  // Sends the WM_DELETE_WINDOW request that a window manager sends for its close button; the
  // window's program decides what to do with it.
  event.xclient.type = ClientMessage;
  event.xclient.window = id;
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const Status sent = XSendEvent(x, id, False, NoEventMask, &event);
  XFlush(x);
  XCloseDisplay(x);
  // A nonzero status means the event was sent, not that the window closed.
  return sent != 0;
}

}  // namespace orvane::test
