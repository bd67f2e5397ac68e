#pragma once

// The window's input as one stream, in the order it came: keys, characters,
// mouse buttons, the wheel, the pointer's moves and the window's focus.
//
// The toolkit reads its input once a frame, as a state: which keys and
// buttons are down, where the pointer is, the characters typed since the
// last frame. Within a frame its widgets read that state in their own order
// (a text field takes its characters before its keys, the wheel scrolls
// before any widget sees a click). So a frame is given, in order, only as
// much of the stream as the toolkit can tell apart in one frame; the rest
// waits for the next frame, which the host builds at once:
// - a key or button changes at most once a frame, so that a tap quicker than
//   a frame is seen down in one frame and up in the next;
// - keys and characters never share a frame with a mouse button's change:
//   what was typed before a click goes to the field that had the keyboard,
//   and what is typed after it to the field clicked;
// - a character after a key the toolkit acts on (Enter, Tab, Backspace, the
//   arrows, anything with Ctrl, Alt or Super) goes to a later frame, and the
//   frame after a Tab takes no characters (the next field takes the keyboard
//   in that frame and drops them);
// - a modifier changes only in a frame that pressed no key before it, so a
//   key is seen with the modifiers it was pressed with;
// - the wheel and the pointer's moves keep their order with the buttons (a
//   press is seen where it was made, a drag is seen before its release),
//   and a key after the wheel waits (the modifiers decide what it does);
// - the window's focus changes in a frame of its own (the toolkit lets go
//   of every key when it is lost);
// - a button pressed while what the last frame drew is still settling (a
//   menu, list, popup or dialog appearing or going, the toolkit sizing it
//   unseen in its first frame) waits for a frame that shows it, so that the
//   click acts on what is drawn where it lands; it waits a few frames at
//   most, so that a layout that keeps changing never keeps a click back.
// Keys nothing acts on (letters and digits typed without Ctrl, Alt or
// Super) only bring their characters, and many go in one frame. Nothing is
// dropped.

#include <imgui.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <deque>
#include <optional>

namespace orvane {

struct InputEvent {
  enum class Kind : std::uint8_t {
    Key,          // `code` a GLFW key code, `down` pressed or released
    Character,    // `code` the character (a Unicode code point)
    Button,       // `code` the mouse button (0 left), `down` pressed or released
    Wheel,        // `x`, `y` the wheel's steps
    Pointer,      // the pointer moved to `x`, `y` in the window (window units)
    PointerLeft,  // the pointer left the window
    Focus,        // `down` the window took the keyboard focus, else lost it
  };
  Kind kind = Kind::Key;
  int code = 0;
  bool down = false;
  double x = 0.0;
  double y = 0.0;

  static InputEvent key(int key, bool pressed) { return InputEvent{Kind::Key, key, pressed, 0.0, 0.0}; }
  static InputEvent character(unsigned int c) {
    return InputEvent{Kind::Character, static_cast<int>(c), false, 0.0, 0.0};
  }
  static InputEvent button(int button, bool pressed) { return InputEvent{Kind::Button, button, pressed, 0.0, 0.0}; }
  static InputEvent wheel(double x, double y) { return InputEvent{Kind::Wheel, 0, false, x, y}; }
  static InputEvent pointer(double x, double y) { return InputEvent{Kind::Pointer, 0, false, x, y}; }
  static InputEvent pointer_left() { return InputEvent{Kind::PointerLeft, 0, false, 0.0, 0.0}; }
  static InputEvent focus(bool focused) { return InputEvent{Kind::Focus, 0, focused, 0.0, 0.0}; }
};

class InputStream {
 public:
  // Forgets everything; the pointer is at `pointer` in the window (none:
  // outside it), no key or button is down.
  void start(std::optional<ImVec2> pointer);

  void push(const InputEvent& event) { events_.push_back(event); }

  // Input waits for a frame.
  bool waiting() const { return !events_.empty(); }

  // Gives the toolkit the next frame's share of the stream (keys, modifiers,
  // characters, wheel, focus, buttons and pointer), to be called before the
  // frame begins. The keys are GLFW key codes, as the toolkit's key map has
  // them.
  void next_frame(ImGuiIO& io);

  // The pointer and the buttons as the stream has them, written again over
  // what a platform backend read from the window system itself.
  void write_pointer(ImGuiIO& io) const;

  // After each frame: whether what it drew is still settling (see above).
  void set_settling(bool settling) { settling_ = settling; }

 private:
  // What the frame being given took so far.
  struct Taken {
    std::bitset<512> keys;  // keys something acts on, changed
    bool pressed = false;   // a key pressed, not counting the modifiers
    bool acted = false;     // of those, one something acts on
    bool characters = false;
    unsigned buttons = 0;   // buttons changed, one bit each
    bool wheel = false;
    bool dragged = false;   // the pointer moved with a button down
    bool focus = false;
    bool empty() const {
      return keys.none() && !pressed && !characters && buttons == 0 && !wheel && !dragged && !focus;
    }
  };

  bool fits(const InputEvent& e, const Taken& taken, const ImGuiIO& io, bool after_tab, bool hold_presses) const;
  void take(const InputEvent& e, Taken& taken, ImGuiIO& io);
  bool modifier_down() const;
  bool acted_on(int key, const ImGuiIO& io, const Taken& taken) const;
  bool button_down() const;

  std::deque<InputEvent> events_;
  std::bitset<512> keys_;
  std::array<bool, 5> buttons_{};
  std::optional<ImVec2> pointer_;
  bool inside_ = false;
  bool tab_pressed_ = false;  // the last frame took a Tab press
  bool settling_ = false;     // what the last frame drew is still settling
  int presses_held_ = 0;      // frames in a row a button press waited for it
};

}  // namespace orvane
