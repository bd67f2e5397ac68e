// Every field the operator types into, in the whole window as the program
// draws it, left in every way an operator leaves a field: what was typed is
// stored, reaches the worker and the settings file, and a cue edit is one
// undo step. Also the window closing with a field still being typed in,
// Esc and clicks around open lists, and the list not moving under the
// operator.

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "app/app_rig.h"
#include "app/cue_fields.h"
#include "app/frame.h"
#include "app/menu_commands.h"
#include "i18n/language_guard.h"
#include "panels/app_frame.h"
#include "platform/utf8_path.h"
#include "project/project_file.h"
#include "show/cue_list_file.h"
#include "support/scoped_env.h"
#include "support/ui/ui_driver.h"
#include "util/channel.h"
#include "util/control_pictures.h"
#include "util/utf8.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::UiDriver;

Cue typed_cue(const std::string& id, const std::string& time, Action action = Action::Clip) {
  Cue c = new_cue();
  c.id = id;
  c.time = time;
  c.action = action;
  return c;
}

// What the show holds, wherever it is read: the application, the settings
// file, or the commands the worker received.
struct Held {
  std::vector<Cue> cues;
  Options opts;
  std::string host;
  std::uint16_t port = 0;

  const Cue& cue(const std::string& id) const {
    for (const Cue& c : cues) {
      if (c.id == id) return c;
    }
    static const Cue none{};
    ADD_FAILURE() << "no cue " << id;
    return none;
  }
};

Held held_by(const Settings& s) { return Held{s.cues, s.opts, s.host, s.port}; }
Held held_by(const Show& s) { return Held{s.cues, s.opts, s.host, s.port}; }

// Where a field is: in a row of the cue table (cue "b"), elsewhere in the
// main window, or in the Advanced settings window.
enum class Place { CueRow, Main, Advanced };
// How the operator starts typing into it: a click, or (a number that is
// otherwise dragged) a Ctrl+click.
enum class Entry { Click, CtrlClick };

struct Field {
  const char* name;
  std::string id;
  Place place;
  Entry entry;
  // The text typed the n-th time (n from 1), each different from the last.
  std::function<std::string(int n)> typed;
  // The field's value, as text, in what the show holds.
  std::function<std::string(const Held&)> value;
  // A neutral item drawn before the field, and one drawn after it.
  std::string before;
  std::string after;
};

std::string number(double v, const char* format = "%.0f") {
  char text[32];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

enum class Way { Enter, Tab, ShiftTab, ClickBefore, ClickAfter, OtherWindow, MenuOpened, CloseButton };

const char* way_name(Way w) {
  switch (w) {
    case Way::Enter: return "Enter";
    case Way::Tab: return "Tab";
    case Way::ShiftTab: return "Shift+Tab";
    case Way::ClickBefore: return "click on an item drawn before it";
    case Way::ClickAfter: return "click on an item drawn after it";
    case Way::OtherWindow: return "click in another window";
    case Way::MenuOpened: return "a menu opened";
    case Way::CloseButton: return "its window's close button";
  }
  return "?";
}

class TypedFields : public ::testing::Test {
 protected:
  void SetUp() override {
    test::set_env(test::kAppDataVariable, utf8_of(dir / "config"));
    (void)take_menu_commands();
  }
  void TearDown() override {
    ui.reset();
    app.reset();
    (void)take_menu_commands();
  }

  // Three play-clip cues a, b, c; an extra Arena; custom texts for loss and
  // return.
  static Settings show() {
    Settings s = default_settings();
    s.cues = {typed_cue("a", "00:00:01:00"), typed_cue("b", "00:00:02:00"), typed_cue("c", "00:09:00:00")};
    s.opts.extraTargets = {Target{true, "10.0.0.2", 7000, "B"}};
    s.opts.lossAction = LossAction::Custom;
    s.opts.onLossOsc = "/loss 1";
    s.opts.recoverAction = RecoverAction::Custom;
    s.opts.onRecoverOsc = "/recover 1";
    return s;
  }

  void start(Settings s) {
    s.lang = "en";
    s.opts.restPort = 1;  // deck reads find nothing listening
    Result<std::string> text = settings_to_json(s);
    ASSERT_TRUE(text.ok());
    test::write_file(dir / "settings.json", *text);
    LaunchOptions launch;
    launch.settings_file = dir / "settings.json";
    AppEnvironment env;
    env.dialogs = dialogs;
    env.capture = capture;
    env.now = [this] { return clock.now; };
    app = new_app(window, std::move(launch), std::move(env));
    app->deck_list_job.reset();
    tap.emplace(*app);
    worker = held_by(app->settings);
    // Wide enough for the Advanced settings window to stand beside the cue
    // table's fields rather than over them.
    ui = std::make_unique<UiDriver>(ImVec2(3000.0f, 1000.0f));
    ui->set_before_frame([this] { app_frame_prepare(*app); });
    ui->set_draw([this] { app_frame(*app); });
    ui->frames(3);
  }

  // The show with the Advanced settings open, for typing any text into
  // every text field: a deck read stands pending, so that no text left in
  // the Arena address is looked up as a host name.
  void start_for_texts() {
    start(show());
    open_advanced();
    auto [reader, pending_read] = make_channel<arena::JobMessage<arena::DeckList>>();
    deck_reader.emplace(std::move(reader));
    app->deck_list_job = std::move(pending_read);
  }

  void open_advanced() {
    app->advanced_window_open = true;
    ui->frames(2);
    ImGui::SetWindowPos("###advanced", ImVec2(2100.0f, 60.0f));
    ui->frames(2);
  }

  // What the worker was sent, the last of each kind so far.
  const Held& sent() {
    for (WorkerCommand& c : tap->take()) {
      if (auto* list = c.get_if<WorkerCommand::CueList>()) worker.cues = list->cues;
      if (auto* o = c.get_if<WorkerCommand::Options>()) worker.opts = o->options;
      if (auto* t = c.get_if<WorkerCommand::ArenaTarget>()) {
        worker.host = t->host;
        worker.port = t->port;
      }
      if (auto* line = c.get_if<WorkerCommand::Log>()) logged.push_back(line->text);
    }
    return worker;
  }

  // The settings file once the deferred save has run.
  Held saved() {
    clock.advance(400ms);
    ui->frame();
    auto s = settings_from_json(test::read_file(dir / "settings.json"));
    if (!s.ok()) {
      ADD_FAILURE() << "settings file does not parse";
      return {};
    }
    return held_by(*s);
  }

  void enter(const Field& f, const std::string& text) {
    ui->io().KeyCtrl = f.entry == Entry::CtrlClick;
    ui->click(f.id);
    ui->io().KeyCtrl = false;
    ui->key(GLFW_KEY_A, {.ctrl = true});
    ui->type(text);
  }

  void leave(const Field& f, Way way) {
    switch (way) {
      case Way::Enter: ui->key(GLFW_KEY_ENTER); break;
      case Way::Tab: ui->key(GLFW_KEY_TAB); break;
      case Way::ShiftTab: ui->key(GLFW_KEY_TAB, {.shift = true}); break;
      case Way::ClickBefore: ui->click(f.before); break;
      case Way::ClickAfter: ui->click(f.after); break;
      case Way::OtherWindow: ui->click(f.place == Place::Advanced ? "##num-a" : "##deck-delay"); break;
      case Way::MenuOpened:
        ui->click("File##file-menu");
        EXPECT_TRUE(ui->has("New project", "menu-item"));
        break;
      case Way::CloseButton:
        ui->click("##close###advanced");
        EXPECT_FALSE(app->advanced_window_open);
        break;
    }
    // A list or menu left open is closed with Esc; a closed window opens
    // again for the next round.
    if (ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel)) {
      ui->key(GLFW_KEY_ESCAPE);
      EXPECT_FALSE(ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel))
          << "Esc closes the open menu or list";
    }
    if (!app->advanced_window_open) open_advanced();
  }

  test::LanguageGuard language{Language::English};
  test::TempDir dir;
  test::FakeWindow window;
  std::shared_ptr<test::ScriptedDialogs> dialogs = std::make_shared<test::ScriptedDialogs>();
  std::shared_ptr<test::FakeCapture> capture =
      std::make_shared<test::FakeCapture>(std::vector<test::FakeCapture::Device>{{"Main In", 2}});
  test::ManualClock clock;
  std::unique_ptr<AppState> app;
  std::optional<test::WorkerTap> tap;
  Held worker;
  std::vector<std::string> logged;  // the status lines sent() saw
  std::optional<Sender<arena::JobMessage<arena::DeckList>>> deck_reader;
  std::unique_ptr<UiDriver> ui;
};

std::vector<Field> every_field() {
  auto of_b = [](std::function<std::string(const Cue&)> get) {
    return [get](const Held& h) { return get(h.cue("b")); };
  };
  const std::string row_before = "##num-a";
  const std::string row_after = "##num-c";
  const std::string adv_before = "##deck-delay";
  const std::string adv_after = "##name";
  return {
      {"cue number", "##num-b", Place::CueRow, Entry::Click, [](int n) { return "N" + std::to_string(n); },
       of_b([](const Cue& c) { return c.num; }), row_before, row_after},
      {"cue time", "##time-b", Place::CueRow, Entry::Click,
       [](int n) { return "00:01:0" + std::to_string(n) + ":00"; }, of_b([](const Cue& c) { return c.time; }),
       row_before, row_after},
      {"end time", "##end-b", Place::CueRow, Entry::Click,
       [](int n) { return "00:02:0" + std::to_string(n) + ":00"; }, of_b(end_field_value), row_before, row_after},
      {"note", "##label-b", Place::CueRow, Entry::Click, [](int n) { return "Verse " + std::to_string(n); },
       of_b([](const Cue& c) { return c.label; }), row_before, row_after},
      {"layer", "##layer-b", Place::CueRow, Entry::Click, [](int n) { return std::to_string(10 + n); },
       of_b([](const Cue& c) { return std::to_string(c.layer); }), row_before, row_after},
      {"clip slot", "##col-b", Place::CueRow, Entry::Click, [](int n) { return std::to_string(20 + n); },
       of_b([](const Cue& c) { return std::to_string(c.column); }), row_before, row_after},
      {"deck", "##deck-b", Place::CueRow, Entry::Click, [](int n) { return std::to_string(30 + n); },
       of_b([](const Cue& c) { return std::to_string(c.deck); }), row_before, row_after},
      {"fade in", "##fade0-b", Place::CueRow, Entry::Click, [](int n) { return "1." + std::to_string(n); },
       of_b([](const Cue& c) { return number(c.fadeIn, "%.1f"); }), row_before, row_after},
      {"Arena IP", "##arena-ip", Place::Main, Entry::Click, [](int n) { return "127.0.0." + std::to_string(10 + n); },
       [](const Held& h) { return h.host; }, "##fps", "##osc-port"},
      {"OSC port", "##osc-port", Place::Main, Entry::Click, [](int n) { return std::to_string(9100 + n); },
       [](const Held& h) { return std::to_string(h.port); }, "##arena-ip", row_before},
      {"deck-switch wait", "##deck-delay", Place::Advanced, Entry::CtrlClick,
       [](int n) { return std::to_string(100 + n); }, [](const Held& h) { return std::to_string(h.opts.deckDelayMs); },
       row_before, adv_after},
      {"lookahead", "##lookahead", Place::Advanced, Entry::CtrlClick, [](int n) { return std::to_string(n); },
       [](const Held& h) { return std::to_string(h.opts.lookaheadFrames); }, adv_before, adv_after},
      {"LTC lost after", "##loss-timeout", Place::Advanced, Entry::CtrlClick,
       [](int n) { return std::to_string(1000 + n); },
       [](const Held& h) { return std::to_string(h.opts.lossTimeoutMs); }, adv_before, adv_after},
      {"custom OSC on loss", "##loss-osc", Place::Advanced, Entry::Click,
       [](int n) { return "/loss " + std::to_string(n + 1); }, [](const Held& h) { return h.opts.onLossOsc; },
       adv_before, adv_after},
      {"custom OSC on return", "##recover-osc", Place::Advanced, Entry::Click,
       [](int n) { return "/recover " + std::to_string(n + 1); }, [](const Held& h) { return h.opts.onRecoverOsc; },
       adv_before, adv_after},
      {"REST port", "##rest-port", Place::Advanced, Entry::Click, [](int n) { return std::to_string(9000 + n); },
       [](const Held& h) { return std::to_string(h.opts.restPort); }, adv_before, adv_after},
      {"OSC output port", "##osc-reply-port", Place::Advanced, Entry::Click,
       [](int n) { return std::to_string(8000 + n); },
       [](const Held& h) { return std::to_string(h.opts.oscReplyPort); }, adv_before, adv_after},
      {"“Clear all” address", "##clear-address", Place::Advanced, Entry::Click,
       [](int n) { return "/clear/" + std::to_string(n); }, [](const Held& h) { return h.opts.clearAddress; },
       adv_before, adv_after},
      {"extra Arena IP", "##host", Place::Advanced, Entry::Click,
       [](int n) { return "10.1.0." + std::to_string(n); },
       [](const Held& h) { return h.opts.extraTargets.at(0).host; }, adv_before, adv_after},
      {"extra Arena port", "##port", Place::Advanced, Entry::Click, [](int n) { return std::to_string(7100 + n); },
       [](const Held& h) { return std::to_string(h.opts.extraTargets.at(0).port); }, adv_before, adv_after},
      {"extra Arena name", "##name", Place::Advanced, Entry::Click,
       [](int n) { return "Arena " + std::to_string(n); },
       [](const Held& h) { return h.opts.extraTargets.at(0).name; }, adv_before, "+ Add Arena##add-target"},
  };
}

// The table: each field, left in each way, holds what was typed in the
// application, in the commands the worker got and in the settings file; a
// cue edit is one undo step.
TEST_F(TypedFields, EveryWayOfLeavingEveryFieldStoresWhatWasTyped) {
  start(show());
  open_advanced();
  for (const Field& f : every_field()) {
    std::vector<Way> ways = {Way::Enter,      Way::Tab,         Way::ShiftTab,  Way::ClickBefore,
                             Way::ClickAfter, Way::OtherWindow, Way::MenuOpened};
    if (f.place == Place::Advanced) ways.push_back(Way::CloseButton);
    int n = 0;
    for (Way way : ways) {
      ++n;
      SCOPED_TRACE(std::string(f.name) + ", left by " + way_name(way));
      const std::string text = f.typed(n);
      const std::size_t steps = app->undo_history.undo.size();
      enter(f, text);
      leave(f, way);
      EXPECT_EQ(f.value(held_by(app->settings)), text) << "stored";
      EXPECT_EQ(f.value(sent()), text) << "sent to the worker";
      EXPECT_EQ(f.value(saved()), text) << "in the settings file";
      if (f.place == Place::CueRow) {
        EXPECT_EQ(app->undo_history.undo.size(), steps + 1) << "one undo step";
      }
      if (HasFailure()) return;
    }
  }
}


// The fields that store their text as it was typed, and how a show holds
// it.
struct TextSlot {
  const char* id;
  std::function<void(Settings&, const std::string&)> set;
};

// Cue "b", wherever an edit of its time has sorted it.
Cue& cue_b_of(Settings& s) {
  const auto it = std::find_if(s.cues.begin(), s.cues.end(), [](const Cue& c) { return c.id == "b"; });
  return it != s.cues.end() ? *it : s.cues.at(1);
}

std::vector<TextSlot> text_slots() {
  auto cue_b = [](std::string Cue::*text) {
    return [text](Settings& s, const std::string& v) { cue_b_of(s).*text = v; };
  };
  auto opt = [](std::string Options::*text) {
    return [text](Settings& s, const std::string& v) { s.opts.*text = v; };
  };
  return {
      {"##num-b", cue_b(&Cue::num)},
      {"##time-b", cue_b(&Cue::time)},
      {"##end-b",
       [](Settings& s, const std::string& v) {
         Cue& c = cue_b_of(s);
         c.ends.clear();
         if (!v.empty()) c.ends.push_back(LayerEnd{std::max<std::uint32_t>(c.layer, 1), v});
       }},
      {"##label-b", cue_b(&Cue::label)},
      {"##arena-ip", [](Settings& s, const std::string& v) { s.host = v; }},
      {"##loss-osc", opt(&Options::onLossOsc)},
      {"##recover-osc", opt(&Options::onRecoverOsc)},
      {"##clear-address", opt(&Options::clearAddress)},
      {"##host", [](Settings& s, const std::string& v) { s.opts.extraTargets.at(0).host = v; }},
      {"##name", [](Settings& s, const std::string& v) { s.opts.extraTargets.at(0).name = v; }},
  };
}

// Every text field keeps every character of what it holds: opened and left
// with Esc, or typed in and then left with Esc, it holds what it held; typed
// at the end and left with Enter, it holds that plus the one character, in
// the application and in the settings file; typed before its last character
// (the cursor stepping over it whole), that character follows the one typed.
// An emoji typed into an empty field is stored as typed.
TEST_F(TypedFields, EveryTextFieldKeepsEveryCharacter) {
  using namespace std::string_literals;
  start_for_texts();
  const std::vector<std::pair<const char*, std::string>> texts = {
      {"an emoji", "Intro 🎆 Drop"},
      {"a ZWJ emoji sequence", "👩‍👩‍👧 family"},
      {"an extension B ideograph", "𠮷田さん"},
      {"combining marks", "e\u0301te\u0301 n\u0303 \u1EA1\u0302"},
      {"right-to-left text", "שלום עולם مرحبا"},
      {"all of them", "Intro 🎆 Drop, 𠮷田 é"},
      {"a NUL", "a\0b"s},
      {"other control characters", "a\tb\nc\x7f"s},
      {"an emoji at the end", "Drop 🎆"},
      {"an extension B ideograph at the end", "山田𠮷"},
  };
  const std::vector<Field> fields = every_field();
  for (const TextSlot& slot : text_slots()) {
    const auto f = std::find_if(fields.begin(), fields.end(), [&](const Field& x) { return x.id == slot.id; });
    ASSERT_NE(f, fields.end()) << slot.id;
    auto stored = [&] { return f->value(held_by(app->settings)); };
    for (const auto& [what, text] : texts) {
      SCOPED_TRACE(std::string(f->name) + ", " + what);
      slot.set(app->settings, text);
      ui->frames(2);
      ASSERT_EQ(stored(), text);

      ui->click(f->id);
      ui->key(GLFW_KEY_ESCAPE);
      EXPECT_EQ(stored(), text) << "opened, then Esc";

      ui->click(f->id);
      ui->key(GLFW_KEY_END);
      ui->type("Z");
      ui->key(GLFW_KEY_ESCAPE);
      EXPECT_EQ(stored(), text) << "typed in, then Esc";

      ui->click(f->id);
      ui->key(GLFW_KEY_END);
      ui->type("Z");
      ui->key(GLFW_KEY_ENTER);
      EXPECT_EQ(stored(), text + "Z") << "typed at the end, then Enter";
      EXPECT_EQ(f->value(saved()), text + "Z") << "in the settings file";

      // The cursor steps over a whole character.
      std::size_t last = text.size() - 1;
      while (last > 0 && (static_cast<unsigned char>(text[last]) & 0xC0) == 0x80) --last;
      slot.set(app->settings, text);
      ui->frames(2);
      ui->click(f->id);
      ui->key(GLFW_KEY_END);
      ui->key(GLFW_KEY_LEFT);
      ui->type("Z");
      ui->key(GLFW_KEY_ENTER);
      EXPECT_EQ(stored(), text.substr(0, last) + "Z" + text.substr(last)) << "typed before the last character";
      if (HasFailure()) return;
    }
    SCOPED_TRACE(std::string(f->name) + ", an emoji typed into it empty");
    slot.set(app->settings, "");
    ui->frames(2);
    ui->click(f->id);
    ui->type("🎆");
    ui->key(GLFW_KEY_ENTER);
    EXPECT_EQ(stored(), "🎆");
  }
}

// The characters of `text`, each as its bytes.
std::vector<std::string> characters_of(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t len = 1;
    (void)decode_utf8(text, i, len);
    out.push_back(text.substr(i, len));
    i += len;
  }
  return out;
}

std::string joined(const std::vector<std::string>& chars) {
  std::string out;
  for (const std::string& c : chars) out += c;
  return out;
}

// Texts holding control characters (only a file brings them) beside the
// pictures of control characters, characters of their own: every text
// field edits them one to one. Esc after typing, or after deleting a control
// character, leaves the text byte for byte; undoing every step in the field
// and then Enter leaves it too; what is typed at its start, middle or end,
// a picture among it, is stored there and nothing else changes; deleting a
// control character where the field shows it deletes that character, and
// undo in the field entered again goes back no further than that edit
// began. The time fields store a time typed without the spaces around it,
// as for any text.
TEST_F(TypedFields, TextsHoldingControlCharactersAreEditedOneToOne) {
  using namespace std::string_literals;
  start_for_texts();
  const std::vector<std::pair<const char*, std::string>> texts = {
      {"a tab beside a picture of a tab", "a\tb␉c"s},
      {"NUL, CR, LF and DEL beside a picture of NUL", "1\0" "2\r3\n4\x7f" "5␀"s},
      {"only control characters", "\t\0\r\n\x7f"s},
  };
  const std::vector<Field> fields = every_field();
  for (const TextSlot& slot : text_slots()) {
    const auto f = std::find_if(fields.begin(), fields.end(), [&](const Field& x) { return x.id == slot.id; });
    ASSERT_NE(f, fields.end()) << slot.id;
    const bool trims = f->id == "##time-b" || f->id == "##end-b";
    auto stored = [&] { return f->value(held_by(app->settings)); };
    auto as_typed = [&](const std::string& edited) { return trims ? std::string(trim_unicode(edited)) : edited; };
    for (const auto& entry : texts) {
      const std::string& text = entry.second;
      SCOPED_TRACE(std::string(f->name) + ", " + entry.first);
      const std::vector<std::string> chars = characters_of(text);
      std::vector<std::size_t> controls;
      for (std::size_t i = 0; i < chars.size(); ++i) {
        if (chars[i].size() == 1 && is_control_character(static_cast<unsigned char>(chars[i][0]))) controls.push_back(i);
      }
      ASSERT_FALSE(controls.empty());
      // The field opened with its cursor before character `at`.
      auto open_at = [&](std::size_t at) {
        slot.set(app->settings, text);
        ui->frames(2);
        ASSERT_EQ(stored(), text);
        ui->click(f->id);
        // From the nearer end.
        const bool from_start = at <= chars.size() - at;
        ui->key(from_start ? GLFW_KEY_HOME : GLFW_KEY_END);
        for (std::size_t i = 0; i < (from_start ? at : chars.size() - at); ++i) {
          ui->key(from_start ? GLFW_KEY_RIGHT : GLFW_KEY_LEFT);
        }
      };

      open_at(chars.size());
      ui->type("Z");
      ui->key(GLFW_KEY_ESCAPE);
      EXPECT_EQ(stored(), text) << "typed in, then Esc";

      open_at(controls.back());
      ui->key(GLFW_KEY_DELETE);
      ui->key(GLFW_KEY_ESCAPE);
      EXPECT_EQ(stored(), text) << "a control character deleted, then Esc";

      open_at(controls.front() + 1);
      ui->key(GLFW_KEY_BACKSPACE);
      ui->type("Y");
      ui->key(GLFW_KEY_Z, {.ctrl = true});
      ui->key(GLFW_KEY_Z, {.ctrl = true});
      ui->key(GLFW_KEY_ENTER);
      EXPECT_EQ(stored(), text) << "a control character deleted, a letter typed, both undone, then Enter";

      const std::size_t middle = chars.size() / 2;
      const std::vector<std::pair<std::size_t, std::string>> typed = {
          {0, "S"}, {middle, "␉"}, {chars.size(), "␀"}};
      for (const auto& [at, what_typed] : typed) {
        open_at(at);
        ui->type(what_typed);
        ui->key(GLFW_KEY_ENTER);
        std::vector<std::string> expected = chars;
        expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(at), what_typed);
        EXPECT_EQ(stored(), as_typed(joined(expected))) << "\"" << what_typed << "\" typed before character " << at;
      }

      for (const std::size_t at : controls) {
        open_at(at);
        ui->key(GLFW_KEY_DELETE);
        ui->key(GLFW_KEY_ENTER);
        std::vector<std::string> expected = chars;
        expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(at));
        EXPECT_EQ(stored(), as_typed(joined(expected))) << "character " << at << " deleted";
        ui->click(f->id);
        for (int i = 0; i < 6; ++i) ui->key(GLFW_KEY_Z, {.ctrl = true});
        ui->key(GLFW_KEY_ENTER);
        EXPECT_EQ(stored(), as_typed(joined(expected))) << "entered again and undone six times";
      }
      if (HasFailure()) return;
    }
  }
}

// An edit of a cue's field that ends as it began (a letter typed, then Esc,
// or taken back with Backspace or the field's own undo, then Enter) stores
// nothing new and leaves no undo step: an undone edit can still be redone,
// and one Ctrl+Z then undoes it again.
TEST_F(TypedFields, AnEditThatEndsAsItBeganLeavesNoUndoStep) {
  start(show());
  const std::vector<std::pair<const char*, std::function<void()>>> ways = {
      {"a letter, then Esc", [&] { ui->type("x"); ui->key(GLFW_KEY_ESCAPE); }},
      {"a letter, Backspace, Enter",
       [&] {
         ui->type("x");
         ui->key(GLFW_KEY_BACKSPACE);
         ui->key(GLFW_KEY_ENTER);
       }},
      {"a letter undone in the field, Enter",
       [&] {
         ui->type("x");
         ui->key(GLFW_KEY_Z, {.ctrl = true});
         ui->key(GLFW_KEY_ENTER);
       }},
  };
  int n = 0;
  for (const Field& f : every_field()) {
    if (f.place != Place::CueRow) continue;
    for (const auto& [way, edit] : ways) {
      SCOPED_TRACE(std::string(f.name) + ", " + way);
      const std::string number = "R" + std::to_string(++n);
      ui->type_into("##num-a", number);
      ui->key(GLFW_KEY_Z, {.ctrl = true});
      const std::string before = app->settings.cues.at(0).num;
      ASSERT_NE(before, number);
      const std::size_t steps = app->undo_history.undo.size();
      ui->click(f.id);
      edit();
      EXPECT_EQ(app->undo_history.undo.size(), steps) << "no undo step";
      ui->key(GLFW_KEY_Y, {.ctrl = true});
      EXPECT_EQ(app->settings.cues.at(0).num, number) << "the undone edit is redone";
      ui->key(GLFW_KEY_Z, {.ctrl = true});
      EXPECT_EQ(app->settings.cues.at(0).num, before) << "and undone with one Ctrl+Z";
      if (HasFailure()) return;
    }
  }
}

// A copy from a field holding control characters holds their pictures;
// a paste brings no control character in, nor a character that stands for
// one in the field.
TEST_F(TypedFields, ACopyHoldsThePicturesAndAPasteNoControlCharacter) {
  using namespace std::string_literals;
  Settings s = show();
  s.cues.at(1).label = "a\tb␉c\0"s;
  start(s);
  // A clipboard of the test's own: the system's is shared with whatever
  // else runs.
  std::string clipboard;
  ui->io().ClipboardUserData = &clipboard;
  ui->io().SetClipboardTextFn = [](void* user, const char* text) { *static_cast<std::string*>(user) = text; };
  ui->io().GetClipboardTextFn = [](void* user) { return static_cast<const std::string*>(user)->c_str(); };
  ui->click("##label-b");
  ui->key(GLFW_KEY_A, {.ctrl = true});
  ui->key(GLFW_KEY_C, {.ctrl = true});
  EXPECT_EQ(clipboard, "a␉b␉c␀");
  clipboard = "x";
  append_utf8(clipboard, usual_stand_in('\t'));
  append_utf8(clipboard, usual_stand_in(0));
  clipboard += "\x7fy";
  ui->key(GLFW_KEY_END);
  ui->key(GLFW_KEY_V, {.ctrl = true});
  ui->key(GLFW_KEY_ENTER);
  EXPECT_EQ(app->settings.cues.at(1).label, "a\tb␉c\0xy"s);
}

// A field that holds a number, and how the show holds it.
struct NumberField {
  const char* name;
  std::string id;
  Entry entry;
  double min;
  double max;
  bool fraction;  // it takes a fraction (seconds), else only whole numbers
  std::function<double(const Held&)> value;
};

std::vector<NumberField> number_fields() {
  auto of_b = [](std::function<double(const Cue&)> get) { return [get](const Held& h) { return get(h.cue("b")); }; };
  auto opt = [](std::function<double(const Options&)> get) { return [get](const Held& h) { return get(h.opts); }; };
  return {
      {"layer", "##layer-b", Entry::Click, 1, 999, false, of_b([](const Cue& c) { return c.layer; })},
      {"clip slot", "##col-b", Entry::Click, 1, 999, false, of_b([](const Cue& c) { return c.column; })},
      {"deck", "##deck-b", Entry::Click, 1, 999, false, of_b([](const Cue& c) { return c.deck; })},
      {"fade in", "##fade0-b", Entry::Click, 0, 10, true, of_b([](const Cue& c) { return c.fadeIn; })},
      {"fade out", "##fade1-b", Entry::Click, 0, 10, true, of_b([](const Cue& c) { return c.fadeOut; })},
      {"OSC port", "##osc-port", Entry::Click, 1, 65535, false, [](const Held& h) { return h.port; }},
      {"deck-switch wait", "##deck-delay", Entry::CtrlClick, 0, 1000, false,
       opt([](const Options& o) { return o.deckDelayMs; })},
      {"lookahead", "##lookahead", Entry::CtrlClick, -10, 10, false,
       opt([](const Options& o) { return o.lookaheadFrames; })},
      {"LTC lost after", "##loss-timeout", Entry::CtrlClick, 100, 5000, false,
       opt([](const Options& o) { return o.lossTimeoutMs; })},
      {"backup layer", "##backup-layer", Entry::CtrlClick, 1, 99, false,
       opt([](const Options& o) { return o.backupLayer; })},
      {"backup slot", "##backup-slot", Entry::CtrlClick, 1, 999, false,
       opt([](const Options& o) { return o.backupColumn; })},
      {"REST port", "##rest-port", Entry::Click, 1, 65535, false, opt([](const Options& o) { return o.restPort; })},
      {"OSC output port", "##osc-reply-port", Entry::Click, 1, 65535, false,
       opt([](const Options& o) { return o.oscReplyPort; })},
      {"extra Arena port", "##port", Entry::Click, 1, 65535, false,
       opt([](const Options& o) { return o.extraTargets.at(0).port; })},
  };
}

// What a typed text is, as a whole number and as one with a fraction: the
// number, or nothing where the field refuses it.
struct TypedNumber {
  const char* typed;
  std::optional<double> whole;
  std::optional<double> fraction;
};

const std::vector<TypedNumber> kTypedNumbers = {
    {"-5", -5, -5},
    {"0", 0, 0},
    {"7", 7, 7},
    {"99999999999999999999", 1e300, 1e300},
    {"-99999999999999999999", -1e300, -1e300},
    {"0,5", std::nullopt, 0.5},
    {"2.5", std::nullopt, 2.5},
    {"3,5", std::nullopt, 3.5},
    {"1,5", std::nullopt, 1.5},
    {",25", std::nullopt, 0.25},
    {" 8 ", 8, 8},
    {"+9", 9, 9},
    {"4", 4, 4},
    {"abc", std::nullopt, std::nullopt},
    {"12abc", std::nullopt, std::nullopt},
    {"1e3", std::nullopt, std::nullopt},
    {"1,000", std::nullopt, 1},
    {"*2", std::nullopt, std::nullopt},
    {"--3", std::nullopt, std::nullopt},
    {"", std::nullopt, std::nullopt},
};

// The table: each typed text through each number field, left with Enter:
// the field stores the number typed, held in its range (a negative number
// in a field that counts from 1 is its lowest value, as 0 is), or refuses
// the text and keeps its value; a decimal comma is a decimal mark where a
// fraction is taken and refused where a whole number is. The field then
// shows what it holds, and the worker and the settings file have it.
TEST_F(TypedFields, EveryNumberFieldStoresTheNumberTypedOrRefusesIt) {
  Settings s = show();
  s.cues.at(1).ends = {LayerEnd{1, "00:00:04:00"}};  // so that cue b may fade out
  s.opts.lossAction = LossAction::Backup;
  start(s);
  open_advanced();
  auto type_number = [&](const NumberField& f, const std::string& text) {
    ui->io().KeyCtrl = f.entry == Entry::CtrlClick;
    ui->click(f.id);
    ui->io().KeyCtrl = false;
    ui->key(GLFW_KEY_A, {.ctrl = true});
    if (text.empty()) ui->key(GLFW_KEY_BACKSPACE);
    ui->type(text);
    ui->key(GLFW_KEY_ENTER);
    ui->frames(2);
  };
  for (const NumberField& f : number_fields()) {
    for (const TypedNumber& n : kTypedNumbers) {
      SCOPED_TRACE(std::string(f.name) + " typed \"" + n.typed + "\"");
      const double before = f.value(held_by(app->settings));
      const std::optional<double> taken = f.fraction ? n.fraction : n.whole;
      const double expected = taken ? std::clamp(*taken, f.min, f.max) : before;
      type_number(f, n.typed);
      EXPECT_DOUBLE_EQ(f.value(held_by(app->settings)), expected) << "stored";
      EXPECT_DOUBLE_EQ(f.value(sent()), expected) << "sent to the worker";
      EXPECT_FALSE(ImGui::IsAnyItemActive()) << "the field was left";
      if (HasFailure()) return;
    }
    EXPECT_DOUBLE_EQ(f.value(saved()), f.value(held_by(app->settings))) << f.name << ", in the settings file";
  }

  // The number in the open deck list, where Arena's decks are known.
  app->arena_decks = {arena::ArenaDeck{"Intro", 1}, arena::ArenaDeck{"Main", 2}};
  ui->frames(2);
  for (const TypedNumber& n : kTypedNumbers) {
    SCOPED_TRACE(std::string("the deck list's number typed \"") + n.typed + "\"");
    const double before = app->settings.cues.at(1).deck;
    const double expected = n.whole ? std::clamp(*n.whole, 1.0, 999.0) : before;
    ui->click("##deck-b");
    ui->click("##deck-item-number");
    ui->key(GLFW_KEY_A, {.ctrl = true});
    if (std::string_view(n.typed).empty()) ui->key(GLFW_KEY_BACKSPACE);
    ui->type(n.typed);
    ui->key(GLFW_KEY_ENTER);
    ui->key(GLFW_KEY_ESCAPE);
    ui->frames(2);
    EXPECT_DOUBLE_EQ(app->settings.cues.at(1).deck, expected);
    if (HasFailure()) return;
  }
}

enum class SaveBy { CtrlS, CtrlShiftS, Menu };

const char* save_by_name(SaveBy by) {
  switch (by) {
    case SaveBy::CtrlS: return "Ctrl+S";
    case SaveBy::CtrlShiftS: return "Ctrl+Shift+S";
    case SaveBy::Menu: return "File > Save";
  }
  return "?";
}

// The table: each field, typed into and saved without leaving it first (by
// Ctrl+S, Ctrl+Shift+S or the File menu), takes what it holds as leaving it
// would: the project file holds what was typed, the top bar says "Saved"
// and the status line names the file. Ctrl+S leaves the field the keyboard:
// what is typed next goes on in it. A text a field refuses when left (a
// port that is no number) is refused here too: the file holds the value it
// had, and the field shows that once left; a time that does not parse is
// kept as typed, as leaving keeps it.
TEST_F(TypedFields, SavingWhileAFieldIsTypedInSavesWhatWasTyped) {
  Settings s = show();
  s.project = dir / "gig.orvs";
  ASSERT_TRUE(save_project(*s.project, show_from_settings(s)).ok());
  s.savedHash = show_hash(s);
  start(s);
  open_advanced();
  int saves = 0;
  // Saves the way asked and returns the project file then open.
  auto save = [&](SaveBy by) {
    sent();
    logged.clear();
    switch (by) {
      case SaveBy::CtrlS: ui->key(GLFW_KEY_S, {.ctrl = true}); break;
      case SaveBy::CtrlShiftS: {
        dialogs->answer(dir / ("as-" + std::to_string(++saves)));
        ui->key(GLFW_KEY_S, {.ctrl = true, .shift = true});
        EXPECT_TRUE(test::poll_until([&] { return !app->file_job; }, [&] { ui->frame(); }));
        break;
      }
      case SaveBy::Menu:
        ui->click("File##file-menu");
        ui->click("Save##save", "menu-item");
        break;
    }
    ui->frames(2);
    sent();
    return app->settings.project.value_or(fs::path());
  };
  auto file_holds = [](const fs::path& project) {
    Result<Show> file = load_project(project);
    EXPECT_TRUE(file.ok()) << utf8_of(project);
    return file.ok() ? held_by(*file) : Held{};
  };
  auto saved_mark = [&] { return ui->has("Saved", "text") && !ui->has("● Unsaved", "text"); };

  for (const Field& f : every_field()) {
    int n = 0;
    for (SaveBy by : {SaveBy::CtrlS, SaveBy::CtrlShiftS, SaveBy::Menu}) {
      SCOPED_TRACE(std::string(f.name) + ", saved by " + save_by_name(by));
      const std::string text = f.typed(++n);
      enter(f, text);
      ui->frame();
      EXPECT_TRUE(ui->has("● Unsaved", "text")) << "typed, not yet saved";
      const fs::path project = save(by);
      EXPECT_EQ(f.value(held_by(app->settings)), text) << "stored";
      EXPECT_EQ(f.value(file_holds(project)), text) << "in the project file";
      EXPECT_TRUE(saved_mark()) << "the top bar says saved";
      EXPECT_NE(std::find(logged.begin(), logged.end(), "Saved " + utf8_of(project)), logged.end());
      if (by == SaveBy::CtrlShiftS) {
        EXPECT_EQ(project, dir / ("as-" + std::to_string(saves) + ".orvs"));
      }
      if (by == SaveBy::CtrlS) {
        const std::string more = f.typed(n + 4);
        ui->key(GLFW_KEY_A, {.ctrl = true});
        ui->type(more);
        ui->key(GLFW_KEY_ENTER);
        EXPECT_EQ(f.value(held_by(app->settings)), more) << "typed on after the save";
        EXPECT_EQ(f.value(file_holds(project)), text) << "the file holds what was saved";
      }
      if (HasFailure()) return;
    }
  }

  struct Refused {
    const char* field;
    std::string typed;
    bool taken;  // a time that does not parse is taken as typed; the rest keep their value
  };
  const std::vector<Refused> refused = {
      {"OSC port", "7-1", false},
      {"extra Arena port", "9..", false},
      {"REST port", "-", false},
      {"cue time", "12:00", true},
  };
  const std::vector<Field> fields = every_field();
  for (const Refused& r : refused) {
    const Field& f = *std::find_if(fields.begin(), fields.end(), [&](const Field& x) { return x.name == std::string(r.field); });
    for (SaveBy by : {SaveBy::CtrlS, SaveBy::CtrlShiftS}) {
      SCOPED_TRACE(std::string(f.name) + " typed \"" + r.typed + "\", saved by " + save_by_name(by));
      const std::string kept = r.taken ? r.typed : f.value(held_by(app->settings));
      enter(f, r.typed);
      const fs::path project = save(by);
      EXPECT_EQ(f.value(held_by(app->settings)), kept);
      EXPECT_EQ(f.value(file_holds(project)), kept) << "in the project file";
      EXPECT_TRUE(saved_mark());
      if (by == SaveBy::CtrlS) {
        EXPECT_EQ(ui->get(f.id).text, r.typed) << "the field still being typed in";
        ui->key(GLFW_KEY_ENTER);
      }
      EXPECT_EQ(ui->get(f.id).text, kept) << "what the field shows";
      if (HasFailure()) return;
    }
  }
}

// Open, Open recent and New while a field is typed in: the question about
// unsaved changes comes, as the show holds what was typed. Export takes it
// too.
TEST_F(TypedFields, OpenNewAndExportTakeWhatIsBeingTyped) {
  Settings s = show();
  s.project = dir / "gig.orvs";
  ASSERT_TRUE(save_project(*s.project, show_from_settings(s)).ok());
  s.savedHash = show_hash(s);
  s.recent = {dir / "gig.orvs"};
  start(s);
  struct Case {
    const char* what;
    std::function<void()> ask;
    AppAction waiting;
  };
  const std::vector<Case> cases = {
      {"Ctrl+O", [&] { ui->key(GLFW_KEY_O, {.ctrl = true}); }, AppAction{AppAction::OpenProject{}}},
      {"Ctrl+N", [&] { ui->key(GLFW_KEY_N, {.ctrl = true}); }, AppAction{AppAction::NewProject{}}},
      {"Open recent",
       [&] {
         push_menu_command(MenuCommand{static_cast<std::uint8_t>(MenuCommandKind::OpenRecent), 0, 0});
         ui->frames(2);
       },
       AppAction{AppAction::OpenPath{dir / "gig.orvs"}}},
  };
  std::uint16_t port = 7200;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++port;
    ui->click("##osc-port", "input");
    ui->key(GLFW_KEY_A, {.ctrl = true});
    ui->type(std::to_string(port));
    c.ask();
    EXPECT_EQ(app->settings.port, port);
    ASSERT_TRUE(app->pending.has_value());
    const auto* asked = std::get_if<PendingModal::ConfirmUnsaved>(&app->pending->value);
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->action, c.waiting);
    // Cancelled; saved again, so the next case starts unchanged.
    app->pending.reset();
    save_project_file(*app, dir / "gig.orvs");
    ui->frames(2);
  }

  dialogs->answer(dir / "cues.json");
  ui->click("##time-b", "input");
  ui->key(GLFW_KEY_A, {.ctrl = true});
  ui->type("00:04:00:00");
  ui->click("Export##cue-export", "button");
  ASSERT_TRUE(test::poll_until([&] { return !app->file_job; }, [&] { ui->frame(); }));
  // The import gives fresh ids: the cues are told apart by their times.
  Result<std::vector<Cue>> exported = import_cue_array(test::read_file(dir / "cues.json"));
  ASSERT_TRUE(exported.ok());
  std::vector<std::string> times;
  for (const Cue& c : *exported) times.push_back(c.time);
  EXPECT_EQ(times, (std::vector<std::string>{"00:00:01:00", "00:04:00:00", "00:09:00:00"}));
}

// A fade typed and then reset from its own right-click menu: opening the
// menu leaves the field (the typed fade is one undo step), the reset another.
TEST_F(TypedFields, AFadeTypedThenResetFromItsMenu) {
  start(show());
  const std::size_t steps = app->undo_history.undo.size();
  ui->click("##fade0-b");
  ui->key(GLFW_KEY_A, {.ctrl = true});
  ui->type("2.5");
  ui->right_click("##fade0-b");
  EXPECT_FLOAT_EQ(app->settings.cues.at(1).fadeIn, 2.5f);
  EXPECT_EQ(app->undo_history.undo.size(), steps + 1);
  ui->click("Fade in → 0 (cut)##fade-reset-one", "menu-item");
  EXPECT_FLOAT_EQ(app->settings.cues.at(1).fadeIn, 0.0f);
  EXPECT_EQ(app->undo_history.undo.size(), steps + 2);
  EXPECT_FLOAT_EQ(sent().cue("b").fadeIn, 0.0f);
}

// The window's close button while a time is still being typed: the field is
// left first and what was typed is stored; the close then goes on with the
// show holding it (the settings file has it once the application ends), or,
// for a saved project that now differs from its file, asks first.
TEST_F(TypedFields, ClosingTheWindowStoresWhatIsBeingTyped) {
  for (const bool saved_project : {false, true}) {
    SCOPED_TRACE(saved_project ? "a saved project" : "an untitled show");
    Settings s = show();
    if (saved_project) {
      s.project = dir / "gig.orvs";
      s.savedHash = show_hash(s);
    }
    start(s);
    window = test::FakeWindow{};
    ui->click("##time-b", "input");
    ui->key(GLFW_KEY_A, {.ctrl = true});
    ui->type("00:03:00:00");
    window.close_pending = true;
    ui->frames(3);
    EXPECT_EQ(app->settings.cues.at(1).time, "00:03:00:00");
    EXPECT_EQ(sent().cue("b").time, "00:03:00:00");
    if (saved_project) {
      EXPECT_FALSE(window.closed);
      ASSERT_TRUE(app->pending.has_value());
      EXPECT_TRUE(std::holds_alternative<PendingModal::ConfirmUnsaved>(app->pending->value));
    } else {
      EXPECT_TRUE(window.closed);
      EXPECT_FALSE(app->pending.has_value());
    }
    ui.reset();
    app.reset();
    auto file = settings_from_json(test::read_file(dir / "settings.json"));
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(file->cues.at(1).time, "00:03:00:00");
  }
}

// The show lock coming on while a field still holds the keyboard focus
// drops what was typed there, in the cue table and in the Advanced settings.
TEST_F(TypedFields, TheShowLockComingOnDropsWhatIsBeingTyped) {
  start(show());
  open_advanced();
  for (const char* field : {"##time-b", "##rest-port", "##clear-address"}) {
    SCOPED_TRACE(field);
    set_show_lock(*app, false);
    ui->frames(2);
    ui->click(field, "input");
    ui->key(GLFW_KEY_A, {.ctrl = true});
    ui->type("9");
    set_show_lock(*app, true);
    ui->frames(3);
    EXPECT_EQ(app->settings.cues.at(1).time, "00:00:02:00");
    EXPECT_EQ(app->settings.opts.restPort, 1u);
    EXPECT_EQ(app->settings.opts.clearAddress, "/composition/disconnectall");
    EXPECT_EQ(ui->get(field).text, std::string(field) == "##time-b"    ? "00:00:02:00"
                                   : std::string(field) == "##rest-port" ? "1"
                                                                          : "/composition/disconnectall");
  }
}

// Esc closes an open menu (with its submenu), combo list or popup.
TEST_F(TypedFields, EscClosesMenusListsAndPopups) {
  Settings s = show();
  s.recent = {dir / "earlier.orvs"};
  start(s);
  auto popup_open = [] { return ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel); };
  const std::vector<std::pair<std::string, std::string>> openers = {
      {"the File menu", "File##file-menu"}, {"the action list", "##act-a"}, {"the frame-rate list", "##fps"},
      {"the group menu", "##color-a"}};
  for (const auto& [what, opener] : openers) {
    SCOPED_TRACE(what);
    ui->click(opener);
    ASSERT_TRUE(popup_open());
    ui->key(GLFW_KEY_ESCAPE);
    EXPECT_FALSE(popup_open());
  }
  // The fade's reset menu, opened with the right button.
  ui->right_click("##fade0-a");
  ASSERT_TRUE(popup_open());
  ui->key(GLFW_KEY_ESCAPE);
  EXPECT_FALSE(popup_open());
  // A menu with its submenu open.
  ui->click("File##file-menu");
  ui->hover("Open recent", "menu");
  ui->frames(2);
  ASSERT_TRUE(ui->has("earlier.orvs", "menu-item"));
  ui->key(GLFW_KEY_ESCAPE);
  EXPECT_FALSE(popup_open());
  // A modal dialog answers Esc itself (as its Cancel).
  app->pending = PendingModal{PendingModal::QuitBlocked{}};
  ui->frames(2);
  ASSERT_TRUE(popup_open());
  ui->key(GLFW_KEY_ESCAPE);
  EXPECT_FALSE(app->pending.has_value());
}

// A click on ▶ fires its cue also while a list or menu is open (the click
// closes it too) or a field drawn after it is being typed in; under the show
// lock a double-click does the same. A modal dialog still keeps ▶ from
// firing.
TEST_F(TypedFields, FireWhileAListIsOpenOrAFieldIsTypedIn) {
  start(show());
  auto popup_open = [] { return ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel); };
  auto fired = [this] {
    std::vector<std::string> ids;
    for (WorkerCommand& c : tap->take()) {
      if (auto* fire = c.get_if<WorkerCommand::FireCue>()) ids.push_back(fire->cue.id);
    }
    return ids;
  };
  for (const char* opener : {"##act-a", "File##file-menu", "##color-c", "##fps"}) {
    SCOPED_TRACE(opener);
    ui->click(opener);
    ASSERT_TRUE(popup_open());
    fired();
    ui->click("##fire-b");
    EXPECT_EQ(fired(), std::vector<std::string>{"b"});
    EXPECT_FALSE(popup_open());
  }
  ui->click("##time-c", "input");
  ui->key(GLFW_KEY_A, {.ctrl = true});
  ui->type("00:10:00:00");
  ui->click("##fire-b");
  EXPECT_EQ(fired(), std::vector<std::string>{"b"});
  EXPECT_EQ(app->settings.cues.at(2).time, "00:10:00:00");

  set_show_lock(*app, true);
  ui->frames(2);
  ui->click("File##file-menu");
  ASSERT_TRUE(popup_open());
  fired();
  ui->click("##fire-b");
  EXPECT_TRUE(fired().empty()) << "a single click does not fire under the lock";
  ui->click("File##file-menu");
  ui->double_click("##fire-b");
  EXPECT_EQ(fired(), std::vector<std::string>{"b"});

  app->pending = PendingModal{PendingModal::QuitBlocked{}};
  ui->frames(2);
  ui->double_click("##fire-b");
  EXPECT_TRUE(fired().empty()) << "the dialog keeps the table from firing";
}

}  // namespace
}  // namespace orvane
