// The program's GUI host gives the toolkit its input in the order it came.
// Recorded runs of keys, characters and clicks are played through the host's
// own window callbacks, each run arriving between two frames as the window
// system delivers what came while a frame was being built (quicker than a
// frame), into two text fields of the theme: the characters go to the field
// that had the keyboard when they were typed, and a key tapped quicker than a
// frame still acts, in its place among them.

// The program's GUI host is linked into these tests where the program is
// built (not in the sanitizer builds).
#if __has_include(<imgui_impl_glfw.h>)

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/gui/gui_host.h"
#include "i18n/language_guard.h"
#include "support/scoped_env.h"
#include "support/xvfb.h"
#include "theme/host_callbacks.h"
#include "theme/theme.h"
#include "theme/ui.h"

namespace orvane {
namespace {

// What the window system reports, as the host's callbacks take it.
struct Reported {
  enum class Kind { Key, Character, Button, Move } kind = Kind::Key;
  int code = 0;     // the key, the character or the button
  bool down = false;
  char field = 0;   // a move: to the middle of field 'a' or 'b'
};
using Burst = std::vector<Reported>;

Burst operator+(Burst a, const Burst& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
Burst press(int key) { return {{Reported::Kind::Key, key, true, 0}}; }
Burst release(int key) { return {{Reported::Kind::Key, key, false, 0}}; }
Burst tap(int key) { return press(key) + release(key); }
Burst character(char c) { return {{Reported::Kind::Character, c, false, 0}}; }
// Small letters and digits, each key pressed, its character, the key let go.
Burst typed(std::string_view text) {
  Burst burst;
  for (const char c : text) {
    const int key = c >= 'a' && c <= 'z' ? GLFW_KEY_A + (c - 'a') : GLFW_KEY_0 + (c - '0');
    burst = burst + press(key) + character(c) + release(key);
  }
  return burst;
}
Burst click(char field) {
  return {{Reported::Kind::Move, 0, false, field}, {Reported::Kind::Button, 0, true, 0},
          {Reported::Kind::Button, 0, false, 0}};
}

struct Fields {
  std::string a;
  std::string b;
};

// Two text fields, 'a' above 'b'. Once they are laid out, each burst of input
// is reported to the host's callbacks inside a frame, so that the host has
// it all before the next frame begins; the next burst comes once the host has
// had the frames to give the toolkit the last one. Then the window closes.
class ReplayApp final : public GuiApp {
 public:
  ReplayApp(std::vector<Burst> bursts, Fields& fields) : bursts_(std::move(bursts)), fields_(fields) {}

  void raw_input_hook(WindowHost& host) override { host.set_zoom(1.0f); }

  void update(WindowHost& host) override {
    host.request_repaint();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("##fields", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
    ImGui::SetCursorPos(ImVec2(20.0f, 20.0f));
    ui::text_field("##a", nullptr, fields_.a, 300.0f);
    a_ = centre();
    ImGui::SetCursorPos(ImVec2(20.0f, 80.0f));
    ui::text_field("##b", nullptr, fields_.b, 300.0f);
    b_ = centre();
    ImGui::End();

    // Every burst fits in fewer frames than it has events.
    constexpr int kFramesPerBurst = 60;
    if (++frames_ < kFramesPerBurst) return;
    frames_ = 0;
    if (next_ == bursts_.size()) {
      host.close();
      return;
    }
    for (const Reported& r : bursts_[next_]) report(r);
    ++next_;
  }

  std::array<float, 4> clear_color() const override { return {0.0f, 0.0f, 0.0f, 1.0f}; }

 private:
  static ImVec2 centre() {
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    return ImVec2((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
  }

  void report(const Reported& r) {
    switch (r.kind) {
      case Reported::Kind::Key:
        host_.key(r.code, r.down);
        break;
      case Reported::Kind::Character:
        host_.character(static_cast<unsigned int>(r.code));
        break;
      case Reported::Kind::Button:
        host_.button(r.code, r.down);
        break;
      case Reported::Kind::Move: {
        const ImVec2 at = r.field == 'a' ? a_ : b_;
        host_.move(at.x, at.y);
        break;
      }
    }
  }

  std::vector<Burst> bursts_;
  Fields& fields_;
  test::HostCallbacks host_;
  ImVec2 a_, b_;
  int frames_ = 0;
  std::size_t next_ = 0;
};

TEST(HostInput, CharactersGoToTheFieldThatHadTheKeyboardWhenTheyWereTyped) {
  test::Xvfb xvfb;
  ASSERT_TRUE(xvfb.running()) << xvfb.error();
  test::ScopedEnv display("DISPLAY", xvfb.display());
  test::LanguageGuard language{Language::English};
  struct Case {
    const char* what;
    Fields before;
    std::vector<Burst> bursts;
    Fields after;
  };
  const Case cases[] = {
      {"keys tapped between the characters",
       {"abc", ""},
       {click('a'), tap(GLFW_KEY_HOME) + typed("x") + tap(GLFW_KEY_END) + typed("y") + tap(GLFW_KEY_BACKSPACE)},
       {"xabc", ""}},
      {"keys rolled over: Backspace still down as a letter is typed",
       {"abc", ""},
       {click('a'), press(GLFW_KEY_BACKSPACE) + press(GLFW_KEY_Z) + character('z') + release(GLFW_KEY_BACKSPACE) +
                        release(GLFW_KEY_Z)},
       {"abz", ""}},
      {"Ctrl+A tapped, Ctrl let go first, then a character",
       {"abc", ""},
       {click('a'), press(GLFW_KEY_LEFT_CONTROL) + press(GLFW_KEY_A) + release(GLFW_KEY_LEFT_CONTROL) +
                        release(GLFW_KEY_A) + typed("z")},
       {"z", ""}},
      {"a letter still down as Ctrl goes down: no Ctrl+A",
       {"abc", ""},
       {click('a'), press(GLFW_KEY_A) + character('a') + press(GLFW_KEY_LEFT_CONTROL) + release(GLFW_KEY_A) +
                        release(GLFW_KEY_LEFT_CONTROL) + typed("z")},
       {"abcaz", ""}},
      {"typing, a click on the field above, typing",
       {"", ""},
       {click('b'), typed("abcdefgh") + click('a') + typed("xyz")},
       {"xyz", "abcdefgh"}},
      {"typing, a click on the field below, typing",
       {"", ""},
       {click('a'), typed("abcdefgh") + click('b') + typed("xyz")},
       {"abcdefgh", "xyz"}},
      {"a click, then typing at once",
       {"12", "34"},
       {click('a') + typed("5") + tap(GLFW_KEY_ENTER) + click('b') + typed("6")},
       {"125", "346"}},
      {"typing, Tab to the next field, typing",
       {"", ""},
       {click('a'), typed("12") + tap(GLFW_KEY_TAB) + typed("34")},
       {"12", "34"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fields fields = c.before;
    WindowOptions options;
    options.title = "input-test";
    options.width = 500;
    options.height = 200;
    const Status<std::string> run = run_gui(options, [&](WindowHost&) {
      apply_theme();
      return std::make_unique<ReplayApp>(c.bursts, fields);
    });
    ASSERT_TRUE(run.ok()) << run.error();
    EXPECT_EQ(fields.a, c.after.a);
    EXPECT_EQ(fields.b, c.after.b);
  }
}

}  // namespace
}  // namespace orvane

#endif
