// Texts from a show file, the operator, Arena or the system, far longer than
// anything a window shows: the whole window drawn and used with them, frame
// by frame. Every draw list must stay within what its 16-bit indices reach
// (the UI driver checks it after every frame), and no text is changed by
// being drawn or by opening an editor on it; an edit changes what was typed
// and nothing else.

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>

#include "app/app_rig.h"
#include "i18n/language_guard.h"
#include "panels/app_frame.h"
#include "platform/utf8_path.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/ui/ui_driver.h"

namespace orvane {
namespace {

using test::UiDriver;

// The two texts alike; otherwise where they part (the texts themselves are
// too long to print).
::testing::AssertionResult same_text(const std::string& got, const std::string& want) {
  if (got == want) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  return ::testing::AssertionFailure() << "a text of " << got.size() << " bytes, not " << want.size()
                                       << "; they part at byte " << at;
}

std::string repeated(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// Kinds of long text: far past the 16,384 glyphs one run of a draw list
// holds.
struct LongText {
  const char* name;
  std::string text;
};

void PrintTo(const LongText& t, std::ostream* out) { *out << t.name; }

std::vector<LongText> long_texts() {
  return {
      {"40,000 letters without a space", repeated("a", 40'000)},
      {"words", repeated("Verse chorus ", 4'000)},
      {"Chinese", repeated("副歌段落", 10'000)},
      // Marks that take no room pile up at one place, all inside any clip
      // rectangle.
      {"combining marks", repeated("\u0301", 40'000)},
      {"lines", repeated("Line\n", 10'000)},
  };
}

class LongTexts : public ::testing::TestWithParam<LongText> {
 protected:
  void SetUp() override { test::set_env(test::kAppDataVariable, utf8_of(dir / "config")); }
  void TearDown() override {
    ui.reset();
    app.reset();
  }

  Settings show() const {
    Settings s = default_settings();
    s.lang = "en";
    s.opts.restPort = 1;  // deck reads find nothing listening
    Cue c = new_cue();
    c.id = "long";
    c.time = "00:00:10:00";
    c.label = GetParam().text;
    c.num = GetParam().text;
    s.cues.push_back(c);
    return s;
  }

  void start(const Settings& s, std::vector<test::FakeCapture::Device> devices = {{"Main In", 2}}) {
    Result<std::string> text = settings_to_json(s);
    ASSERT_TRUE(text.ok());
    test::write_file(dir / "settings.json", *text);
    LaunchOptions launch;
    launch.settings_file = dir / "settings.json";
    AppEnvironment env;
    env.dialogs = std::make_shared<test::ScriptedDialogs>();
    env.capture = std::make_shared<test::FakeCapture>(std::move(devices));
    env.now = [this] { return clock.now; };
    app = new_app(window, std::move(launch), std::move(env));
    app->deck_list_job.reset();
    tap.emplace(*app);
    ui = std::make_unique<UiDriver>();
    ui->set_before_frame([this] { app_frame_prepare(*app); });
    ui->set_draw([this] { app_frame(*app); });
    ui->frames(3);
  }

  const Cue& cue() const { return app->settings.cues.at(0); }

  test::LanguageGuard language{Language::English};
  test::TempDir dir;
  test::FakeWindow window;
  test::ManualClock clock;
  std::unique_ptr<AppState> app;
  std::optional<test::WorkerTap> tap;
  std::unique_ptr<UiDriver> ui;
};

// The note and the number of a cue: hovered, opened and left alone, then
// typed at the end of the text and committed with Enter.
TEST_P(LongTexts, CueCellsAreHoveredOpenedAndTypedInto) {
  const std::string& text = GetParam().text;
  start(show());
  for (const bool note : {true, false}) {
    const char* field = note ? "##label-long" : "##num-long";
    SCOPED_TRACE(field);
    const auto stored = [this, note] { return note ? cue().label : cue().num; };
    ui->hover(field, "input");
    ui->frames(2);
    ui->click(field, "input");
    ui->key(GLFW_KEY_ESCAPE);
    ui->frames(2);
    EXPECT_TRUE(same_text(stored(), text));

    ui->click(field, "input");
    ui->key(GLFW_KEY_END, test::Mods{.ctrl = true});
    ui->type("Z");
    ui->key(GLFW_KEY_ENTER);
    ui->frames(2);
    EXPECT_TRUE(same_text(stored(), text + "Z"));
  }
}

// What else takes outside text: the Arena address, the deck names Arena
// gives, an input device's name and the status log's lines.
TEST_P(LongTexts, OtherFieldsListsAndLinesAreDrawnAndOpened) {
  const std::string& text = GetParam().text;
  Settings s = show();
  s.host = text;
  s.cues.at(0).deckName = text;
  s.device = text;
  start(s, {{"Main In", 2}, {text, 2}});
  app->arena_decks = {{text, 1, false}, {"B", 2, false}};

  WorkerStatus status;
  status.log.push_front(LogEntry{"21:04:10", text, true});
  tap->set_status(status);
  ui->frames(2);

  ui->hover("##arena-ip", "input");
  ui->click("##arena-ip", "input");
  ui->key(GLFW_KEY_ESCAPE);
  ui->frames(2);
  EXPECT_TRUE(same_text(app->settings.host, text));

  for (const char* list : {"##deck-long", "##device-1"}) {
    SCOPED_TRACE(list);
    ui->click(list);
    ui->frames(2);
    ui->key(GLFW_KEY_ESCAPE);
    ui->click_nowhere();
  }
  EXPECT_TRUE(same_text(cue().deckName, text));
  EXPECT_TRUE(same_text(app->settings.device, text));
}

INSTANTIATE_TEST_SUITE_P(Kinds, LongTexts, ::testing::ValuesIn(long_texts()),
                         [](const ::testing::TestParamInfo<LongText>& info) {
                           std::string name;
                           for (char c : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

}  // namespace
}  // namespace orvane
