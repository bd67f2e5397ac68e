// The zenity dialog layer and the file manager, with stand-ins written as
// shell scripts.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <thread>

#include "app/app_rig.h"
#include "app/file_dialogs.h"
#include "app/program.h"
#include "i18n/language_guard.h"
#include "project/project_file.h"
#include "platform/open_folder.h"
#include "platform/utf8_path.h"
#include "support/child_process.h"
#include "support/linux_only.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace orvane {
namespace {

using test::TempDir;
namespace fs = std::filesystem;

// A stand-in for zenity that records its arguments (one per line) and answers
// with a path full of shell metacharacters, or cancels with status 1.
fs::path write_fake_zenity(const TempDir& dir, const std::string& answer, int status) {
  const fs::path script = dir / "fake-zenity";
  test::write_file(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                               (dir / "args.txt").string() + "'\nprintf '%s\\n' '" + answer + "'\nexit " +
                               std::to_string(status) + "\n");
  chmod(script.c_str(), 0755);
  return script;
}

TEST(ZenityDialogs, PassesArgumentsLiterallyAndReadsTheChoice) {
  TempDir dir;
  const std::string chosen = (dir / "my show; $(touch pwned) `x` & \"q\".orvs").string();
  ZenityDialogs zenity(write_fake_zenity(dir, chosen, 0).string());
  FileDialogRequest request;
  request.kind = FileDialogRequest::Kind::Save;
  request.filters = {{"Orvane 專案", {"orvs"}}};
  request.suggested_name = "a b $(touch pwned2).orvs";
  request.start_folder = dir / "shows";
  const DialogChoice picked = zenity.pick(request);
  ASSERT_TRUE(picked.ok()) << picked.error();
  EXPECT_EQ(*picked, path_from_utf8(chosen));
  EXPECT_EQ(test::read_file(dir / "args.txt"),
            "--file-selection\n--save\n--confirm-overwrite\n--filename=" + (dir / "shows").string() +
                "/a b $(touch pwned2).orvs\n--file-filter=Orvane 專案 | *.orvs\n");
  EXPECT_FALSE(fs::exists("pwned"));
  EXPECT_FALSE(fs::exists("pwned2"));
  EXPECT_FALSE(fs::exists(dir / "pwned"));
}

// The question before replacing a file: its text is plain (no markup), No is
// the default, and only an answer of yes replaces; a question that cannot
// be shown replaces nothing.
TEST(ZenityDialogs, AsksBeforeReplacingWithPlainText) {
  TempDir dir;
  const fs::path target = dir / "a <b> & c.orvs";
  for (const auto& [status, yes] : {std::pair{0, true}, std::pair{1, false}, std::pair{5, false}}) {
    ZenityDialogs zenity(write_fake_zenity(dir, "", status).string());
    EXPECT_EQ(zenity.confirm_replace(target), yes) << status;
    EXPECT_EQ(test::read_file(dir / "args.txt"),
              "--question\n--no-markup\n--default-cancel\n--text=「a <b> & c.orvs」已經存在，要取代它嗎？\n");
  }
  EXPECT_FALSE(ZenityDialogs((dir / "no-such-program").string()).confirm_replace(target));
}

// A cancel is silent; a dialog that cannot be shown names its cause.
TEST(ZenityDialogs, CancelIsQuietAndFailuresNameTheirCause) {
  TempDir dir;
  FileDialogRequest open;
  open.filters = {{"JSON", {"json"}}};
  ZenityDialogs cancelled(write_fake_zenity(dir, "/tmp/ignored", 1).string());
  const DialogChoice none = cancelled.pick(open);
  ASSERT_TRUE(none.ok()) << none.error();
  EXPECT_EQ(*none, std::nullopt);
  EXPECT_EQ(test::read_file(dir / "args.txt"), "--file-selection\n--file-filter=JSON | *.json\n");

  auto script = [&](const std::string& name, const std::string& body) {
    const fs::path path = dir / name;
    test::write_file(path, "#!/bin/sh\n" + body);
    chmod(path.c_str(), 0755);
    return path.string();
  };
  // The program, and what follows its name in the cause.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {(dir / "no-such-program").string(), ": No such file or directory"},
      {script("status-5", "exit 5\n"), " 結束時回報錯誤，狀態 5"},
      {script("killed", "kill -9 $$\n"), " 結束時回報錯誤，狀態 137"},
      {script("no-display", "echo '(zenity:1): Gtk-WARNING **: 12:00:00.000: cannot open display: :99' >&2\nexit 1\n"),
       ": cannot open display: :99"},
  };
  for (const auto& [program, cause] : cases) {
    ZenityDialogs zenity(program);
    const DialogChoice r = zenity.pick(open);
    ASSERT_FALSE(r.ok()) << program;
    EXPECT_EQ(r.error(), "檔案對話框開不起來：" + program + cause);
  }
}

TEST(ZenityDialogs, TheDialogStartsWithNoSignalBlocked) {
  // The program blocks SIGTERM and SIGINT in its threads to handle them as a
  // close request; the dialog must still end on them.
  TempDir dir;
  const fs::path script = dir / "fake-zenity";
  // Read with builtins only: a shell waiting for a child of its own blocks
  // every signal for a moment, which a second process could see.
  test::write_file(script, "#!/bin/sh\nwhile read -r line; do case $line in SigBlk*) printf '%s\\n' \"$line\" > '" +
                               (dir / "mask.txt").string() + "';; esac; done < /proc/$$/status\nexit 1\n");
  chmod(script.c_str(), 0755);
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGTERM);
  sigaddset(&block, SIGINT);
  pthread_sigmask(SIG_BLOCK, &block, &old);
  ZenityDialogs zenity(script.string());
  const DialogChoice r = zenity.pick(FileDialogRequest{});
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(*r, std::nullopt);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  EXPECT_EQ(test::read_file(dir / "mask.txt"), "SigBlk:\t0000000000000000\n");
}

// The program in the test below: a dialog (the script args[0]) on a job
// thread, then the end while it is open; killed when args[2] is "kill".
ORVANE_CHILD_BODY(EndsWithADialogOpen) {
  const fs::path script = path_from_utf8(args.at(0));
  const fs::path pid = path_from_utf8(args.at(1));
  std::thread([script] { (void)ZenityDialogs(script.string()).pick(FileDialogRequest{}); }).detach();
  for (int i = 0; i < 1000 && !fs::exists(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (!fs::exists(pid)) return 1;
  if (args.at(2) == "kill") kill(getpid(), SIGKILL);
  return 0;
}

// A dialog still open when the program ends (its job thread is never joined)
// goes with it, however the program ends.
TEST(ZenityDialogs, ADialogOpenWhenTheProgramEndsEndsWithIt) {
  TempDir dir;
  const fs::path script = dir / "fake-zenity";
  test::write_file(script, "#!/bin/sh\necho $$ > '" + (dir / "pid.tmp").string() + "'\nmv '" +
                               (dir / "pid.tmp").string() + "' '" + (dir / "pid").string() + "'\nexec sleep 60\n");
  chmod(script.c_str(), 0755);
  for (const bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "the program killed" : "the program ends");
    fs::remove(dir / "pid");
    const int status =
        test::run_child("EndsWithADialogOpen", {script.string(), (dir / "pid").string(), killed ? "kill" : "end"});
    ASSERT_EQ(status, killed ? test::kChildDidNotExit : 0) << "the dialog was never shown";
    const std::string text = test::read_file(dir / "pid");
    const std::string pid = text.substr(0, text.find('\n'));
    ASSERT_FALSE(pid.empty());
    const bool gone = test::process_ends(std::stoi(pid), std::chrono::seconds(10));
    EXPECT_TRUE(gone) << "the dialog outlived the program";
    if (!gone) kill(std::stoi(pid), SIGKILL);
  }
}

// The program with a stand-in zenity that takes a moment to answer, and
// answers by what it is asked: a name for the project (Save as), a cue list
// (Export) or a project to open. Each call leaves a line in "calls".
class OneDialogAtATime : public testing::Test {
 protected:
  void SetUp() override {
    test::set_env(test::kAppDataVariable, utf8_of(dir / "config"));
    Show other;
    other.host = "127.0.0.1";
    other.port = 7000;
    other.cues = {test::cue_at("00:00:09:00", "other")};
    ASSERT_TRUE(save_project(dir / "other.orvs", other).ok());
    const fs::path script = dir / "slow-zenity";
    test::write_file(script, "#!/bin/sh\necho \"$1 $2\" >> '" + (dir / "calls").string() +
                                 "'\nsleep 0.5\ncase \"$*\" in\n  *--save*JSON*) echo '" +
                                 (dir / "cues.json").string() + "';;\n  *--save*) echo '" +
                                 (dir / "chosen").string() + "';;\n  *) echo '" + (dir / "other.orvs").string() +
                                 "';;\nesac\n");
    chmod(script.c_str(), 0755);
    Settings s = default_settings();
    s.lang = "en";
    s.cues = {test::cue_at("00:00:01:00", "mine")};
    s.savedHash = show_hash(s);  // nothing unsaved: opening asks nothing
    Result<std::string> text = settings_to_json(s);
    ASSERT_TRUE(text.ok());
    test::write_file(dir / "settings.json", *text);
    LaunchOptions launch;
    launch.settings_file = dir / "settings.json";
    AppEnvironment env;
    env.dialogs = std::make_shared<ZenityDialogs>(script.string());
    env.capture = std::make_shared<test::FakeCapture>(std::vector<test::FakeCapture::Device>{});
    app = new_app(window, std::move(launch), std::move(env));
  }
  void TearDown() override { app.reset(); }

  // One frame with the keys pressed.
  void frame(ShortcutKeys keys = {}) {
    FrameInput input;
    input.keys = keys;
    frame_begin(*app, input);
    frame_end(*app);
  }
  std::vector<std::string> calls() {
    std::vector<std::string> out;
    std::istringstream lines(fs::exists(dir / "calls") ? test::read_file(dir / "calls") : "");
    for (std::string line; std::getline(lines, line);) out.push_back(line);
    return out;
  }

  test::LanguageGuard language{Language::English};
  TempDir dir;
  test::FakeWindow window;
  std::unique_ptr<AppState> app;
};

// Linux's dialogs belong to no window, so the window takes commands while
// one is open: the same command given twice shows one dialog, and what is
// chosen in it is acted on; the second command is answered in a status line.
TEST_F(OneDialogAtATime, ACommandGivenTwiceShowsOneDialogAndActsOnItsChoice) {
  struct Case {
    const char* what;
    std::function<void()> command;
    std::string call;
    std::function<bool()> acted_on;
  };
  const std::vector<Case> cases = {
      {"Ctrl+S of an untitled show", [&] { frame({.ctrl = true, .s = true}); }, "--file-selection --save",
       [&] { return app->settings.project == dir / "chosen.orvs" && fs::exists(dir / "chosen.orvs"); }},
      {"Ctrl+O", [&] { frame({.ctrl = true, .o = true}); }, "--file-selection --file-filter=Orvane project | *.orvs *.tesmr",
       [&] { return test::ids_of(app->settings.cues) == std::vector<std::string>{"other"}; }},
      {"Export", [&] { start_export_cues(*app); }, "--file-selection --save",
       [&] { return fs::exists(dir / "cues.json"); }},
  };
  const std::string already_open = "A file dialog is already open: choose a file in it or cancel it first";
  auto count_already_open = [&] {
    const std::vector<std::string> lines = test::texts(test::lines_until_marker(*app));
    return std::count(lines.begin(), lines.end(), already_open);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(dir / "calls");
    const auto said_before = count_already_open();
    c.command();
    // The second while the dialog is shown.
    ASSERT_TRUE(test::poll_until([&] { return !calls().empty(); }, [] {}));
    c.command();
    ASSERT_TRUE(test::poll_until([&] { return !app->file_job; }, [&] { frame(); }));
    EXPECT_EQ(calls(), std::vector<std::string>{c.call});
    EXPECT_TRUE(c.acted_on());
    EXPECT_EQ(count_already_open(), said_before + 1);
    app->settings.project.reset();
  }
}

// The backup folder is named after the operator's project: it reaches the
// file manager as one argument, never through a shell, and the finished
// child does not linger as a zombie.
TEST(OpenInFileManager, PassesTheFolderAsItsOnlyArgumentAndReapsTheChild) {
  TempDir dir;
  const fs::path folder = dir / "Gala $(touch pwned); `x` & 'q'";
  fs::create_directories(folder);
  const fs::path script = dir / "fake-xdg-open";
  test::write_file(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                               (dir / "args.txt").string() + ".tmp'\necho $$ > '" + (dir / "pid.txt").string() +
                               "'\nmv '" + (dir / "args.txt").string() + ".tmp' '" + (dir / "args.txt").string() +
                               "'\n");
  chmod(script.c_str(), 0755);
  ASSERT_TRUE(open_in_file_manager(folder, script.string()));
  for (int i = 0; i < 500 && !fs::exists(dir / "args.txt"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(test::read_file(dir / "args.txt"), folder.string() + "\n");
  EXPECT_FALSE(fs::exists("pwned"));
  EXPECT_FALSE(fs::exists(dir / "pwned"));
  const std::string pid = test::read_file(dir / "pid.txt").substr(0, test::read_file(dir / "pid.txt").find('\n'));
  ASSERT_FALSE(pid.empty());
  bool gone = false;
  for (int i = 0; i < 500 && !gone; ++i) {
    gone = !fs::exists("/proc/" + pid);
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(gone) << "the child was not reaped";

  EXPECT_FALSE(open_in_file_manager(folder, (dir / "no-such-program").string()));
}

}  // namespace
}  // namespace orvane
