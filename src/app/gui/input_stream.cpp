#include "app/gui/input_stream.h"

#include <GLFW/glfw3.h>

#include <cfloat>

namespace orvane {
namespace {

bool is_modifier(int key) {
  switch (key) {
    case GLFW_KEY_LEFT_CONTROL:
    case GLFW_KEY_RIGHT_CONTROL:
    case GLFW_KEY_LEFT_SHIFT:
    case GLFW_KEY_RIGHT_SHIFT:
    case GLFW_KEY_LEFT_ALT:
    case GLFW_KEY_RIGHT_ALT:
    case GLFW_KEY_LEFT_SUPER:
    case GLFW_KEY_RIGHT_SUPER:
      return true;
    default:
      return false;
  }
}

bool in_range(int key) { return key >= 0 && key < 512; }

// The most frames in a row a button press waits for the layout to settle:
// a menu or list settles in two, a dialog opened by a command in three.
constexpr int kMostFramesHeld = 4;

}  // namespace

void InputStream::start(std::optional<ImVec2> pointer) {
  *this = InputStream{};
  pointer_ = pointer;
  inside_ = pointer.has_value();
}

bool InputStream::modifier_down() const {
  for (int key : {GLFW_KEY_LEFT_CONTROL, GLFW_KEY_RIGHT_CONTROL, GLFW_KEY_LEFT_ALT, GLFW_KEY_RIGHT_ALT,
                  GLFW_KEY_LEFT_SUPER, GLFW_KEY_RIGHT_SUPER}) {
    if (keys_[static_cast<std::size_t>(key)]) return true;
  }
  return false;
}

bool InputStream::button_down() const {
  for (bool down : buttons_) {
    if (down) return true;
  }
  return false;
}

// Whether anything in the program or the toolkit reads the key: the
// toolkit's editing and navigation keys (its key map, but for the letters of
// its Ctrl shortcuts), the modifiers, any key while Ctrl, Alt or Super is
// down, and a key whose earlier change in this frame was read.
bool InputStream::acted_on(int key, const ImGuiIO& io, const Taken& taken) const {
  if (is_modifier(key) || modifier_down() || taken.keys[static_cast<std::size_t>(key)]) return true;
  for (int k = ImGuiKey_Tab; k <= ImGuiKey_KeyPadEnter; ++k) {
    if (io.KeyMap[k] == key) return true;
  }
  return false;
}

bool InputStream::fits(const InputEvent& e, const Taken& taken, const ImGuiIO& io, bool after_tab,
                       bool hold_presses) const {
  if (taken.focus) return false;
  switch (e.kind) {
    case InputEvent::Kind::Focus:
      // The toolkit lets go of every key when the window loses the focus.
      return taken.empty();
    case InputEvent::Kind::Key: {
      if (!in_range(e.code) || !acted_on(e.code, io, taken)) return true;
      if (taken.keys[static_cast<std::size_t>(e.code)]) return false;
      // A key after a click or the wheel is seen after them; the modifiers
      // decide what the wheel does.
      if (taken.buttons != 0 || taken.wheel) return false;
      if (is_modifier(e.code) && taken.pressed) return false;
      return true;
    }
    case InputEvent::Kind::Character:
      return !taken.acted && taken.buttons == 0 && !after_tab;
    case InputEvent::Kind::Button: {
      if (e.code < 0 || e.code >= static_cast<int>(buttons_.size())) return true;
      if (e.down && hold_presses) return false;
      if (taken.keys.any() || taken.pressed || taken.characters || taken.dragged) return false;
      return (taken.buttons & (1u << e.code)) == 0;
    }
    case InputEvent::Kind::Wheel:
      return taken.buttons == 0;
    case InputEvent::Kind::Pointer:
    case InputEvent::Kind::PointerLeft:
      return taken.buttons == 0 && !taken.wheel;
  }
  return true;
}

void InputStream::take(const InputEvent& e, Taken& taken, ImGuiIO& io) {
  switch (e.kind) {
    case InputEvent::Kind::Focus:
      io.AddFocusEvent(e.down);
      if (!e.down) keys_.reset();
      taken.focus = true;
      break;
    case InputEvent::Kind::Key: {
      if (!in_range(e.code)) break;
      const auto key = static_cast<std::size_t>(e.code);
      const bool read = acted_on(e.code, io, taken);
      if (read) taken.keys.set(key);
      if (e.down && !is_modifier(e.code)) {
        taken.pressed = true;
        if (read) taken.acted = true;
      }
      if (e.down && e.code == GLFW_KEY_TAB) tab_pressed_ = true;
      keys_[key] = e.down;
      io.KeysDown[key] = e.down;
      // The modifiers as the toolkit's GLFW backend works them out.
      io.KeyCtrl = keys_[GLFW_KEY_LEFT_CONTROL] || keys_[GLFW_KEY_RIGHT_CONTROL];
      io.KeyShift = keys_[GLFW_KEY_LEFT_SHIFT] || keys_[GLFW_KEY_RIGHT_SHIFT];
      io.KeyAlt = keys_[GLFW_KEY_LEFT_ALT] || keys_[GLFW_KEY_RIGHT_ALT];
#ifdef _WIN32
      io.KeySuper = false;
#else
      io.KeySuper = keys_[GLFW_KEY_LEFT_SUPER] || keys_[GLFW_KEY_RIGHT_SUPER];
#endif
      break;
    }
    case InputEvent::Kind::Character:
      io.AddInputCharacter(static_cast<unsigned int>(e.code));
      taken.characters = true;
      break;
    case InputEvent::Kind::Button:
      if (e.code < 0 || e.code >= static_cast<int>(buttons_.size())) break;
      buttons_[static_cast<std::size_t>(e.code)] = e.down;
      taken.buttons |= 1u << e.code;
      break;
    case InputEvent::Kind::Wheel:
      io.MouseWheelH += static_cast<float>(e.x);
      io.MouseWheel += static_cast<float>(e.y);
      taken.wheel = true;
      break;
    case InputEvent::Kind::Pointer:
      pointer_ = ImVec2(static_cast<float>(e.x), static_cast<float>(e.y));
      inside_ = true;
      if (button_down()) taken.dragged = true;
      break;
    case InputEvent::Kind::PointerLeft:
      inside_ = false;
      break;
  }
}

void InputStream::next_frame(ImGuiIO& io) {
  const bool after_tab = tab_pressed_;
  tab_pressed_ = false;
  const bool hold_presses = settling_ && presses_held_ < kMostFramesHeld;
  Taken taken;
  while (!events_.empty() && fits(events_.front(), taken, io, after_tab, hold_presses)) {
    take(events_.front(), taken, io);
    events_.pop_front();
  }
  const bool press_held = hold_presses && !events_.empty() && events_.front().kind == InputEvent::Kind::Button &&
                          events_.front().down && fits(events_.front(), taken, io, after_tab, false);
  presses_held_ = press_held ? presses_held_ + 1 : 0;
  write_pointer(io);
}

void InputStream::write_pointer(ImGuiIO& io) const {
  // Outside the window the pointer is nowhere, unless a button held down
  // drags it there.
  io.MousePos = pointer_ && (inside_ || button_down()) ? *pointer_ : ImVec2(-FLT_MAX, -FLT_MAX);
  for (std::size_t i = 0; i < buttons_.size(); ++i) io.MouseDown[i] = buttons_[i];
}

}  // namespace orvane
