#pragma once

// Pictures of a real window on a test X server, taken with xdotool, xwd and
// ImageMagick's convert; clicks and close requests sent to it.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvane::test {

struct Pixel {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Pixel&) const = default;
};

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // rows from the top, three bytes a pixel

  Pixel at(int x, int y) const;
  // Pixels that differ between this image and `other` (same size) inside the
  // rectangle from (x0, y0) to (x1, y1), ends excluded.
  int differing(const Image& other, int x0, int y0, int x1, int y1) const;
  bool save_png(const std::string& path) const;
};

// The id of the first visible window whose name is exactly `name`, waiting
// up to `wait` for it; empty when there is none.
std::string find_window(const std::string& display, const std::string& name, std::chrono::milliseconds wait);
// The names of the visible windows, "; " between them: what stood on the
// screen when an awaited window did not come.
std::string visible_window_names(const std::string& display);

// The picture of one window; none (with the reason in `error`) when it could
// not be taken.
std::optional<Image> capture_window(const std::string& display, const std::string& window, std::string* error);
// The picture of one window once its frames have settled: alike (and
// `drawn` true of it, when given) over at least `quiet`, taken up to `wait`
// long; else the last picture taken.
std::optional<Image> capture_settled_window(const std::string& display, const std::string& window,
                                            std::chrono::milliseconds quiet, std::chrono::milliseconds wait,
                                            std::string* error,
                                            const std::function<bool(const Image&)>& drawn = {});
// The picture of one window once at least `least` of its pixels differ from
// `before` and its frames have then settled (alike over `quiet`), taken up
// to `wait` long: what an input did, drawn. None, with the reason in
// `error`, when the window did not change so far in that time.
std::optional<Image> capture_changed_window(const std::string& display, const std::string& window,
                                            const Image& before, int least, std::chrono::milliseconds quiet,
                                            std::chrono::milliseconds wait, std::string* error);
// The first picture of one window that `ready` holds of, taken up to `wait`
// long: for a window whose frames never settle (running timecode). None,
// with the reason in `error`, when no picture did.
std::optional<Image> capture_window_when(const std::string& display, const std::string& window,
                                         const std::function<bool(const Image&)>& ready,
                                         std::chrono::milliseconds wait, std::string* error);
// The picture of the whole screen.
std::optional<Image> capture_screen(const std::string& display, std::string* error);

// Where a window's drawing area is on the screen.
struct WindowPlace {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};
std::optional<WindowPlace> window_place(const std::string& display, const std::string& window);

// A left click at (x, y) inside the window, with xdotool.
bool click_in_window(const std::string& display, const std::string& window, int x, int y);
// The pointer moved to (x, y) inside the window, nothing pressed.
bool move_pointer_in_window(const std::string& display, const std::string& window, int x, int y);
// A drag with the left button from (x, y) inside the window, `dx` points to
// the right in `steps` even moves a fifth of a second apart (several frames
// of the program each), then the release.
bool drag_in_window(const std::string& display, const std::string& window, int x, int y, int dx, int steps);

// Keys pressed, held a moment and released as a keyboard does (xdotool
// through XTEST), one after the other, such as {"ctrl+a", "Tab"}; they go to
// the window under the pointer.
bool press_keys(const std::string& display, const std::vector<std::string>& keys);
// Keys tapped, each pressed and released at once (quicker than a frame of
// the program), one after the other, into the window under the pointer.
bool tap_keys(const std::string& display, const std::vector<std::string>& keys);
// Text typed as a keyboard does, into the window under the pointer: letters,
// digits, spaces and any character past ASCII (which xdotool types through a
// key it maps to the character for the moment).
bool type_text(const std::string& display, const std::string& text);
// A path typed key by key by the keys' names, into the window that has the
// keyboard: letters, digits and the punctuation of a path (\\ / : . - _ and
// space). False for any other character.
bool type_path(const std::string& display, const std::string& path);
// Keys of the X server's keyboard mapped to the characters of `text` it has
// no key for (an emoji, say), for as long as this lives: type_text then types
// them through those keys. Without it xdotool maps a spare key to such a
// character for one key press only and maps it back at once, and a program
// that reads the press after that (on a loaded machine) sees no character.
class CharacterKeys {
 public:
  CharacterKeys(const std::string& display, const std::string& text);
  ~CharacterKeys();
  CharacterKeys(const CharacterKeys&) = delete;
  CharacterKeys& operator=(const CharacterKeys&) = delete;
  // Whether every such character has its key.
  bool ok() const { return ok_; }

 private:
  std::string display_;
  std::vector<int> keycodes_;
  bool ok_ = false;
};
// One step of an operator's quick run through the window: a left click at
// (x, y) inside it, the same with Ctrl held, small letters and digits typed,
// or keys pressed and released (xdotool key names such as "Return").
struct QuickStep {
  enum class Kind { Click, CtrlClick, Type, Keys } kind = Kind::Click;
  int x = 0;
  int y = 0;
  std::string text;  // the letters, or the keys apart by spaces
};
// The steps sent in one go (one xdotool run, through XTEST), with no pause
// but `key_delay_ms` between typed keys: faster than the program's frames.
bool quick_steps(const std::string& display, const std::string& window, const std::vector<QuickStep>& steps,
                 int key_delay_ms);
// Presses and releases a key (an xdotool key name such as "shift") in the
// window, without moving the pointer.
bool press_key(const std::string& display, const std::string& window, const std::string& key);

// Asks the window to close as a window manager's close button does (the
// WM_DELETE_WINDOW message of the ICCCM).
bool request_window_close(const std::string& display, const std::string& window);

}  // namespace orvane::test
