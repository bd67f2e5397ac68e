// What the frame loop does with job results and with the answers of dialogs
// and windows: file jobs, deck lists, deletes and restores, with the worker's
// commands read from a tap.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "app/app_rig.h"
#include "app/arena_save.h"
#include "app/cue_list_edit.h"
#include "app/frame.h"
#include "app/job_results.h"
#include "app/menu_commands.h"
#include "app/window_results.h"
#include "i18n/language_guard.h"
#include "platform/utf8_path.h"
#include "project/project_file.h"
#include "show/cue_list_file.h"
#include "support/ltc_fixture.h"
#include "support/scoped_env.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

Cue job_cue(const std::string& id, const std::string& time) {
  Cue c = new_cue();
  c.id = id;
  c.time = time;
  return c;
}

template <class T>
std::vector<T> commands_of(std::vector<WorkerCommand>& commands) {
  std::vector<T> out;
  for (WorkerCommand& c : commands) {
    if (auto* v = c.get_if<T>()) out.push_back(*v);
  }
  return out;
}

class JobResultsTest : public ::testing::Test {
 protected:
  void SetUp() override { test::set_env(test::kAppDataVariable, utf8_of(dir / "config")); }
  void TearDown() override {
    dialogs->hold(false);
    app.reset();
  }
  void start(Settings s = default_settings()) {
    s.opts.restPort = 1;  // deck reads of the tests find nothing listening
    s.lang = "en";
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
    // The start-up deck read is not the test's.
    app->deck_list_job.reset();
    tap.emplace(*app);
  }
  // Hands the application a file-job result as the job's one message.
  void file_result(FileJobResult result) {
    auto [sender, receiver] = make_channel<FileJobResult>();
    sender.send(std::move(result));
    app->file_job = std::move(receiver);
    poll_file_job(*app);
  }
  Sender<arena::JobMessage<arena::DeckList>> deck_read(bool verbose) {
    auto [sender, receiver] = make_channel<arena::JobMessage<arena::DeckList>>();
    app->deck_list_job = std::move(receiver);
    app->deck_list_verbose = verbose;
    return std::move(sender);
  }
  void deck_result(Result<arena::DeckList> result, bool verbose = false) {
    deck_read(verbose).send(arena::JobMessage<arena::DeckList>(std::move(result)));
    poll_deck_list(*app);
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
};

// ---- file jobs

TEST_F(JobResultsTest, ACancelledSaveAsDropsTheWaitingQuit) {
  Settings s = default_settings();
  s.cues = {job_cue("a", "00:00:01:00")};
  start(s);
  // "Save" in the unsaved-changes dialog of a quit, for a show without a file.
  dialogs->answer(std::nullopt);
  apply_modal_result(*app, ModalResult{ModalResult::Save{AppAction{AppAction::Quit{}}}});
  ASSERT_TRUE(app->after_save.has_value());
  ASSERT_TRUE(app->file_job.has_value());
  test::poll_until([&] { return !app->file_job; }, [&] { poll_file_job(*app); });
  EXPECT_FALSE(app->file_job.has_value());
  EXPECT_FALSE(app->after_save.has_value());
  // A later save does not quit.
  save_project_file(*app, dir / "later.orvs");
  EXPECT_FALSE(app->quit_confirmed);

  // The same when the dialog cannot be shown: the cause is logged as an error.
  dialogs->fail_next("Cannot show the file dialog: zenity: No such file or directory");
  app->settings.project.reset();
  apply_modal_result(*app, ModalResult{ModalResult::Save{AppAction{AppAction::Quit{}}}});
  ASSERT_TRUE(app->after_save.has_value());
  test::poll_until([&] { return !app->file_job; }, [&] { poll_file_job(*app); });
  EXPECT_FALSE(app->after_save.has_value());
  const auto lines = tap->take_lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().text, "Cannot show the file dialog: zenity: No such file or directory");
  EXPECT_TRUE(lines.back().is_error);
}

// A result that saves or replaces the show, arriving while a field is being
// typed in, waits for the frame after the one that leaves the field; one that
// only reports does not.
TEST_F(JobResultsTest, ResultsThatSaveOrReplaceTheShowWaitForATypedFieldToBeLeft) {
  Show other;
  other.cues = {job_cue("other", "00:00:09:00")};
  ASSERT_TRUE(save_project(dir / "other.orvs", other).ok());
  start();
  struct Case {
    const char* what;
    FileJobResult result;
    bool waits;
    std::function<bool()> done;
  };
  auto logged = [this](const std::string& text) {
    for (const auto& line : tap->take_lines()) {
      if (line.text == text) return true;
    }
    return false;
  };
  const std::vector<Case> cases = {
      {"save as", FileJobResult{FileJobResult::SaveAsPath{dir / "gig"}}, true,
       [&] { return fs::exists(dir / "gig.orvs"); }},
      {"open", FileJobResult{FileJobResult::OpenPath{dir / "other.orvs"}}, true,
       [&] { return app->settings.project == dir / "other.orvs"; }},
      {"import", FileJobResult{FileJobResult::ImportText{"[]"}}, true, [&] { return app->settings.cues.empty(); }},
      {"exported", FileJobResult{FileJobResult::Exported{dir / "cues.json"}}, false,
       [&] { return logged("Exported to " + utf8_of(dir / "cues.json")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app->settings.cues = {job_cue("a", "00:00:01:00")};
    tap->take();
    auto [sender, receiver] = make_channel<FileJobResult>();
    sender.send(c.result);
    app->file_job = std::move(receiver);
    FrameInput typing;
    typing.widget_has_focus = true;
    EXPECT_EQ(frame_begin(*app, typing).drop_focus, c.waits);
    EXPECT_FALSE(app->file_job.has_value());
    if (c.waits) {
      EXPECT_FALSE(c.done());
      EXPECT_FALSE(frame_begin(*app).drop_focus);
    }
    EXPECT_TRUE(c.done());
  }
}

std::vector<std::string> times_of(const std::vector<Cue>& cues) {
  std::vector<std::string> out;
  for (const Cue& c : cues) out.push_back(c.time);
  return out;
}

// Imported cues get fresh ids, so only an empty import into an empty list is
// equal to it.
TEST_F(JobResultsTest, ImportOfAnEqualListMakesNoUndoStepButSortsAndSends) {
  start();
  file_result(FileJobResult{FileJobResult::ImportText{"[]"}});
  std::vector<WorkerCommand> sent = tap->take();
  ASSERT_EQ(commands_of<WorkerCommand::CueList>(sent).size(), 1u);
  EXPECT_EQ(commands_of<WorkerCommand::Log>(sent).back().text, "Imported 0 cues (Ctrl+Z to undo)");
  EXPECT_FALSE(undo_cues(app->undo_history, app->settings.cues).has_value());
  EXPECT_TRUE(app->settings_dirty_at.has_value());

  // Another list is one undo step, sorted by time before it is sent.
  app->settings.cues = {job_cue("a", "00:00:01:00")};
  file_result(FileJobResult{FileJobResult::ImportText{export_cues_json({job_cue("y", "00:00:09:00"), job_cue("x", "00:00:03:00")})}});
  EXPECT_EQ(times_of(app->settings.cues), (std::vector<std::string>{"00:00:03:00", "00:00:09:00"}));
  sent = tap->take();
  const auto lists = commands_of<WorkerCommand::CueList>(sent);
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(times_of(lists[0].cues), times_of(app->settings.cues));
  EXPECT_EQ(commands_of<WorkerCommand::Log>(sent).back().text, "Imported 2 cues (Ctrl+Z to undo)");
  undo(*app);
  EXPECT_EQ(test::ids_of(app->settings.cues), std::vector<std::string>{"a"});
}

// The worker decides what an opened project sends otherwise than what a
// change of the show's own list sends: an open is another show; an import,
// its undo and redo are changes of the show.
TEST_F(JobResultsTest, AnOpenedProjectReachesTheWorkerAsAnotherShowAnImportAsAChange) {
  Show other;
  other.cues = {job_cue("other", "00:00:09:00")};
  ASSERT_TRUE(save_project(dir / "other.orvs", other).ok());
  start();
  tap->take();
  file_result(FileJobResult{FileJobResult::OpenPath{dir / "other.orvs"}});
  std::vector<WorkerCommand> sent = tap->take();
  auto lists = commands_of<WorkerCommand::CueList>(sent);
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_TRUE(lists[0].another_show);
  file_result(FileJobResult{FileJobResult::ImportText{export_cues_json(other.cues)}});
  undo(*app);
  redo(*app);
  sent = tap->take();
  lists = commands_of<WorkerCommand::CueList>(sent);
  ASSERT_EQ(lists.size(), 3u);
  for (const WorkerCommand::CueList& list : lists) EXPECT_FALSE(list.another_show);
}

TEST_F(JobResultsTest, ImportUnderTheLockStillBacksUp) {
  Settings s = default_settings();
  s.cues = {job_cue("a", "00:00:01:00")};
  s.locked = true;
  start(s);
  app->cell_edits["a"] = "00:00:0";
  file_result(FileJobResult{FileJobResult::ImportText{export_cues_json({job_cue("z", "00:00:09:00")})}});
  EXPECT_EQ(test::ids_of(app->settings.cues), std::vector<std::string>{"a"});
  EXPECT_TRUE(app->cell_edits.empty());
  const auto backups = list_backups(dir / "backups", std::nullopt);
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(backups[0].cue_count, 1u);
  std::vector<WorkerCommand> sent = tap->take();
  EXPECT_TRUE(commands_of<WorkerCommand::CueList>(sent).empty());
  const auto lines = commands_of<WorkerCommand::Log>(sent);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "Show lock is on: the cue list can't be changed");
  EXPECT_FALSE(lines[0].is_error);
}

TEST_F(JobResultsTest, SaveAsForcesTheProjectExtension) {
  start();
  file_result(FileJobResult{FileJobResult::SaveAsPath{dir / "gig"}});
  EXPECT_EQ(app->settings.project, dir / "gig.orvs");
  EXPECT_TRUE(fs::exists(dir / "gig.orvs"));
}

// The project extension is added to the name typed, whole: a dot in it
// starts no extension to replace. Only ".orvs" itself, in any capitals, is
// kept (and written in small letters).
TEST(ProjectExtension, IsAddedToTheWholeNameTyped) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"gig", "gig.orvs"},
      {"Act 1.6 finale", "Act 1.6 finale.orvs"},
      {"Show v1.2", "Show v1.2.orvs"},
      {"Concert 12.05.2024", "Concert 12.05.2024.orvs"},
      {"台北 2.0", "台北 2.0.orvs"},
      {"name.orvs", "name.orvs"},
      {"name.tesmr", "name.tesmr.orvs"},
      {"show.txt", "show.txt.orvs"},
      {"show.ORVS", "show.orvs"},
      {"show.Orvs", "show.orvs"},
      {"show.orvs.bak", "show.orvs.bak.orvs"},
      {".orvs", ".orvs.orvs"},
      {"..", "...orvs"},
  };
  for (const auto& [typed, written] : cases) {
    EXPECT_EQ(with_project_extension(path_from_utf8("shows/" + typed)), path_from_utf8("shows/" + written)) << typed;
  }
  EXPECT_EQ(with_project_extension(path_from_utf8("Show v1.2")), path_from_utf8("Show v1.2.orvs"));
}

// Save as with the names an operator types, through a stand-in dialog: the
// file written is the name typed with ".orvs" added, and no other file in the
// folder changes without a question, the open project's neither.
TEST_F(JobResultsTest, SaveAsWritesTheNameTyped) {
  const fs::path shows = dir / "shows";
  fs::create_directories(shows);
  Settings s = default_settings();
  s.cues = {job_cue("a", "00:00:01:00")};
  s.project = shows / "Act 1.orvs";
  ASSERT_TRUE(save_project(*s.project, show_from_settings(s)).ok());
  s.savedHash = show_hash(s);
  Show other;
  other.cues = {job_cue("other", "00:00:09:00")};
  ASSERT_TRUE(save_project(shows / "Show v1.orvs", other).ok());
  test::write_file(shows / "name.tesmr", "an older project");
  start(s);
  // The show differs from every file in the folder.
  app->settings.cues.push_back(job_cue("b", "00:00:02:00"));

  struct Case {
    std::string typed;
    std::vector<bool> replace;       // the answers to the questions asked
    std::optional<std::string> written;
    std::vector<std::string> asked;  // the files asked about
  };
  const std::vector<Case> cases = {
      {"Act 1.6 finale", {}, "Act 1.6 finale.orvs", {}},
      {"Show v1.2", {}, "Show v1.2.orvs", {}},
      {"name.orvs", {}, "name.orvs", {}},
      {"name.tesmr", {}, "name.tesmr.orvs", {}},
      {"Act 1.txt", {}, "Act 1.txt.orvs", {}},
      {"Act 1", {false}, std::nullopt, {"Act 1.orvs"}},
      {"Act 1", {true}, "Act 1.orvs", {"Act 1.orvs"}},
  };
  auto folder = [&] {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(shows)) files[utf8_of(e.path().filename())] = test::read_file(e.path());
    return files;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    app->settings.project = shows / "Act 1.orvs";
    std::map<std::string, std::string> before = folder();
    const std::size_t asked_before = dialogs->replace_asked().size();
    dialogs->answer(shows / path_from_utf8(c.typed));
    // After a no the dialog is shown again: cancelled.
    if (!c.written) dialogs->answer(std::nullopt);
    for (bool yes : c.replace) dialogs->answer_replace(yes);
    save_as_dialog(*app);
    ASSERT_TRUE(test::poll_until([&] { return !app->file_job; }, [&] { poll_file_job(*app); }));

    std::vector<std::string> asked;
    const std::vector<fs::path> all_asked = dialogs->replace_asked();
    for (std::size_t i = asked_before; i < all_asked.size(); ++i) asked.push_back(utf8_of(all_asked[i].filename()));
    EXPECT_EQ(asked, c.asked);
    std::map<std::string, std::string> after = folder();
    if (c.written) {
      EXPECT_EQ(app->settings.project, shows / path_from_utf8(*c.written));
      Result<Show> saved = load_project(shows / path_from_utf8(*c.written));
      ASSERT_TRUE(saved.ok());
      EXPECT_EQ(test::ids_of(saved->cues), (std::vector<std::string>{"a", "b"}));
      before.erase(*c.written);
      after.erase(*c.written);
    } else {
      EXPECT_EQ(app->settings.project, shows / "Act 1.orvs");
    }
    EXPECT_EQ(after, before) << "no other file is written";
  }
}

// Save as, typed "gig" where another show is saved as gig.orvs: the
// question comes first; with No and then Cancel that show is left as it was.
TEST_F(JobResultsTest, SaveAsOntoAnotherShowAsksFirst) {
  Show other;
  other.cues = {job_cue("other", "00:00:09:00")};
  ASSERT_TRUE(save_project(dir / "gig.orvs", other).ok());
  const std::string other_file = test::read_file(dir / "gig.orvs");
  Settings s = default_settings();
  s.cues = {job_cue("a", "00:00:01:00")};
  start(s);
  auto run_save_as = [&] {
    save_as_dialog(*app);
    test::poll_until([&] { return !app->file_job; }, [&] { poll_file_job(*app); });
    ASSERT_FALSE(app->file_job.has_value());
  };

  dialogs->answer(dir / "gig");
  dialogs->answer(std::nullopt);
  run_save_as();
  EXPECT_EQ(dialogs->replace_asked(), std::vector<fs::path>{dir / "gig.orvs"});
  EXPECT_EQ(test::read_file(dir / "gig.orvs"), other_file);
  EXPECT_FALSE(app->settings.project.has_value());

  dialogs->answer(dir / "gig");
  dialogs->answer_replace(true);
  run_save_as();
  EXPECT_EQ(app->settings.project, dir / "gig.orvs");
  auto saved = load_project(dir / "gig.orvs");
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ(saved->cues.at(0).id, "a");
}

// ---- one file dialog at a time

// While a file dialog is open, every command that would open another says so
// in one status line and opens none: no second dialog, no question about the
// show, and an action waiting for the open dialog's save keeps waiting. What
// is chosen in the open dialog is then acted on as ever, and the next command
// opens a dialog again.
TEST_F(JobResultsTest, WhileAFileDialogIsOpenNoOtherOpens) {
  Show other;
  other.cues = {job_cue("other", "00:00:09:00")};
  ASSERT_TRUE(save_project(dir / "other.orvs", other).ok());
  const std::string already_open = "A file dialog is already open: choose a file in it or cancel it first";
  auto press = [&](ShortcutKeys keys) {
    keys.ctrl = true;
    FrameInput input;
    input.keys = keys;
    handle_shortcuts(*app, input);
  };
  auto menu = [&](MenuCommandKind kind) {
    push_menu_command(MenuCommand::of(kind));
    dispatch_menu_commands(*app);
  };
  struct Command {
    const char* what;
    std::function<void()> run;
  };
  const std::vector<Command> second = {
      {"Ctrl+S", [&] { press({.s = true}); }},
      {"Ctrl+Shift+S", [&] { press({.shift = true, .s = true}); }},
      {"Save in the menu", [&] { menu(MenuCommandKind::Save); }},
      {"Save as in the menu", [&] { menu(MenuCommandKind::SaveAs); }},
      {"Ctrl+O with unsaved changes", [&] { press({.o = true}); }},
      {"Open in the menu", [&] { menu(MenuCommandKind::Open); }},
      {"Import", [&] { start_import_cues(*app); }},
      {"Export", [&] { start_export_cues(*app); }},
      {"Choose in the Cues-from-Arena-save window",
       [&] {
         app->arena_save->choose_requested = true;
         arena_save_after_window(*app);
       }},
      {"Save in the unsaved-changes question of a new project",
       [&] { apply_modal_result(*app, ModalResult{ModalResult::Save{AppAction{AppAction::NewProject{}}}}); }},
  };

  struct First {
    const char* what;
    std::function<void()> run;
    fs::path chosen;
    std::function<void()> acted_on;
  };
  const std::vector<First> first = {
      {"Ctrl+S of an untitled show", [&] { press({.s = true}); }, dir / "chosen",
       [&] {
         EXPECT_EQ(app->settings.project, dir / "chosen.orvs");
         EXPECT_TRUE(fs::exists(dir / "chosen.orvs"));
       }},
      {"Save in the unsaved-changes question of a quit",
       [&] { apply_modal_result(*app, ModalResult{ModalResult::Save{AppAction{AppAction::Quit{}}}}); },
       dir / "before quitting.orvs",
       [&] {
         EXPECT_EQ(app->settings.project, dir / "before quitting.orvs");
         EXPECT_TRUE(app->quit_confirmed) << "the quit that waited for the save";
       }},
      {"Don't save in the unsaved-changes question of opening",
       [&] { apply_modal_result(*app, ModalResult{ModalResult::DontSave{AppAction{AppAction::OpenProject{}}}}); },
       dir / "other.orvs",
       [&] { EXPECT_EQ(test::ids_of(app->settings.cues), std::vector<std::string>{"other"}); }},
      {"Export", [&] { start_export_cues(*app); }, dir / "cues.json",
       [&] { EXPECT_EQ(test::read_file(dir / "cues.json"), export_cues_json({job_cue("a", "00:00:01:00")})); }},
  };
  for (const First& f : first) {
    SCOPED_TRACE(f.what);
    dialogs = std::make_shared<test::ScriptedDialogs>();
    dialogs->hold(true);
    Settings s = default_settings();
    s.cues = {job_cue("a", "00:00:01:00")};
    start(s);
    app->arena_save.emplace();
    f.run();
    dialogs->wait_shown(1);
    ASSERT_EQ(dialogs->shown(), 1);
    const bool quit_waits = app->after_save.has_value();
    tap->take();
    for (const Command& c : second) {
      SCOPED_TRACE(c.what);
      c.run();
      const std::vector<WorkerCommand::Log> lines = tap->take_lines();
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0].text, already_open);
      EXPECT_FALSE(lines[0].is_error);
      EXPECT_FALSE(app->pending.has_value()) << "a question was asked";
      EXPECT_EQ(app->after_save.has_value(), quit_waits);
      EXPECT_FALSE(app->quit_confirmed);
    }
    dialogs->answer(f.chosen);
    dialogs->hold(false);
    ASSERT_TRUE(test::poll_until([&] { return !app->file_job; }, [&] { poll_file_job(*app); }));
    EXPECT_EQ(dialogs->shown(), 1) << "a second dialog was shown";
    f.acted_on();
    const std::vector<WorkerCommand::Log> outcome = tap->take_lines();
    ASSERT_FALSE(outcome.empty()) << "the outcome is said";
    EXPECT_NE(outcome[0].text, already_open);

    // The dialog closed, the next command opens one.
    start_import_cues(*app);
    dialogs->wait_shown(2);
    EXPECT_EQ(dialogs->shown(), 2);
    ASSERT_TRUE(test::poll_until([&] { return !app->file_job; }, [&] { poll_file_job(*app); }));
    app.reset();
  }
}

// The Save-as dialog suggests the show's name as the window names it, in the
// operator's language: "Untitled" translated for a show without a file, the
// file's own name for a saved one. The backup folder of an untitled show
// keeps its fixed name in every language.
TEST_F(JobResultsTest, SaveAsSuggestsTheShowsNameInTheOperatorsLanguage) {
  struct Case {
    Language language;
    std::optional<fs::path> project;
    std::string suggested;
  };
  const fs::path gala = dir / "shows" / path_from_utf8("Gala 台北.orvs");
  const std::vector<Case> cases = {
      {Language::English, std::nullopt, "Untitled.orvs"},
      {Language::Japanese, std::nullopt, "無題.orvs"},
      {Language::TraditionalChinese, std::nullopt, "未命名.orvs"},
      {Language::SimplifiedChinese, std::nullopt, "未命名.orvs"},
      {Language::Korean, std::nullopt, "제목 없음.orvs"},
      {Language::Vietnamese, std::nullopt, "Chưa đặt tên.orvs"},
      {Language::English, gala, "Gala 台北.orvs"},
      {Language::Japanese, gala, "Gala 台北.orvs"},
      {Language::TraditionalChinese, gala, "Gala 台北.orvs"},
  };
  Settings s = default_settings();
  s.cues = {job_cue("a", "00:00:01:00")};
  start(s);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.suggested);
    set_language(c.language);
    app->settings.project = c.project;
    const std::size_t shown = dialogs->requests().size();
    ASSERT_TRUE(save_as_dialog(*app));
    ASSERT_TRUE(test::poll_until([&] { return !app->file_job; }, [&] { poll_file_job(*app); }));
    ASSERT_EQ(dialogs->requests().size(), shown + 1);
    const FileDialogRequest request = dialogs->requests().back();
    EXPECT_EQ(request.suggested_name, c.suggested);
    EXPECT_EQ(request.start_folder, c.project ? std::optional<fs::path>(dir / "shows") : std::nullopt);
  }
  set_language(Language::English);
  app->settings.project.reset();
  auto_backup(*app);
  EXPECT_TRUE(fs::is_directory(dir / "backups" / path_from_utf8("未命名")));
  EXPECT_FALSE(fs::exists(dir / "backups" / "Untitled"));
}

// ---- the deck list

arena::DeckList decks(std::vector<arena::ArenaDeck> list, std::string composition = "Show") {
  arena::DeckList d;
  d.composition_name = std::move(composition);
  d.decks = std::move(list);
  d.smpte_clips = {arena::ArenaSmpteClip{"Intro clip", 1, 2}};
  return d;
}

TEST_F(JobResultsTest, DeckListReachesTheWorkerAndTheFirstOfTwoNamesWins) {
  start();
  deck_result(decks({{"Intro", 1, false}, {"Main", 2, true}, {"Main", 3, false}}));
  EXPECT_FALSE(app->deck_list_job.has_value());
  std::vector<WorkerCommand> sent = tap->take();
  const auto names = commands_of<WorkerCommand::DeckNames>(sent);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].names.size(), 2u);
  EXPECT_EQ(names[0].names.at("Intro"), 1u);
  EXPECT_EQ(names[0].names.at("Main"), 2u);
  const auto lines = commands_of<WorkerCommand::Log>(sent);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "Read 3 decks from Arena: 1 Intro、2 Main、3 Main");
  EXPECT_FALSE(lines[0].is_error);
  EXPECT_EQ(lines[1].text,
            "Arena has decks with the same name: Main (by name only the first is used; please rename them)");
  EXPECT_TRUE(lines[1].is_error);
  EXPECT_EQ(app->composition_name, "Show");
  ASSERT_TRUE(app->arena_live_deck.has_value());
  EXPECT_EQ(app->arena_live_deck->first, 2u);
  EXPECT_EQ(app->arena_live_deck->second.size(), 1u);

  // The same list again in the background: the map is sent, the count line
  // is not, the duplicate warning is; asked for by the user, both are.
  deck_result(decks({{"Intro", 1, false}, {"Main", 2, true}, {"Main", 3, false}}));
  sent = tap->take();
  EXPECT_EQ(commands_of<WorkerCommand::DeckNames>(sent).size(), 1u);
  EXPECT_EQ(commands_of<WorkerCommand::Log>(sent).size(), 1u);
  deck_result(decks({{"Intro", 1, false}, {"Main", 2, true}, {"Main", 3, false}}), true);
  sent = tap->take();
  EXPECT_EQ(commands_of<WorkerCommand::Log>(sent).size(), 2u);

  // No deck selected: no live deck.
  deck_result(decks({{"Intro", 1, false}}));
  EXPECT_FALSE(app->arena_live_deck.has_value());

  // Once a result has landed, another read can start.
  const AppTime before = clock.now;
  clock.advance(1s);
  start_deck_list_read(*app, false);
  EXPECT_TRUE(app->deck_list_job.has_value());
  EXPECT_EQ(app->deck_list_requested_at, before + 1s);
}

TEST_F(JobResultsTest, DeckListFailuresAreLoggedOnceAndOnlyWhenNamesAreUsed) {
  start();
  deck_result(fail("connection refused"));
  EXPECT_TRUE(tap->take_lines().empty()) << "no cue uses a deck name";
  EXPECT_EQ(app->deck_list_error, "connection refused");

  Cue named = job_cue("a", "00:00:01:00");
  named.deckName = "  Main ";
  app->settings.cues = {named};
  deck_result(fail("connection refused"));
  EXPECT_TRUE(tap->take_lines().empty()) << "the same failure again";
  deck_result(fail("timed out"));
  auto lines = tap->take_lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "Could not read the deck list from Arena: timed out");
  EXPECT_TRUE(lines[0].is_error);
  deck_result(fail("timed out"));
  EXPECT_TRUE(tap->take_lines().empty());
  // Asked for by the user, it is always said.
  deck_result(fail("timed out"), true);
  EXPECT_EQ(tap->take_lines().size(), 1u);
  // A reader that ends without a message.
  { auto sender = deck_read(false); }
  poll_deck_list(*app);
  lines = tap->take_lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "Could not read the deck list from Arena: The deck-list reader thread stopped");
  EXPECT_FALSE(app->deck_list_job.has_value());
  // A success clears the error; the previous decks stay after a failure.
  deck_result(decks({{"Main", 1, true}}));
  EXPECT_FALSE(app->deck_list_error.has_value());
  deck_result(fail("timed out"));
  EXPECT_EQ(app->arena_decks.size(), 1u);
}

TEST_F(JobResultsTest, PeriodicDeckReadWhileListening) {
  start();
  periodic_deck_list_read(*app);
  EXPECT_FALSE(app->deck_list_job.has_value()) << "not listening";
  test::LtcSignalPlan plan;
  app->wav_path = dir / "ltc.wav";
  test::write_file(*app->wav_path, test::wav_file_bytes(test::make_ltc_signal(plan).samples, 1, 48000,
                                                        test::WavEncoding::Float32));
  start_listening(*app);  // starts a read itself
  ASSERT_TRUE(is_listening(*app));
  app->deck_list_job.reset();
  const AppTime requested = *app->deck_list_requested_at;
  clock.advance(30s);  // exactly 30 s does not count yet
  periodic_deck_list_read(*app);
  EXPECT_FALSE(app->deck_list_job.has_value());
  clock.advance(1ms);
  periodic_deck_list_read(*app);
  EXPECT_TRUE(app->deck_list_job.has_value());
  EXPECT_EQ(app->deck_list_requested_at, requested + 30s + 1ms);
}

// ---- dialog answers

TEST_F(JobResultsTest, DialogAnswers) {
  Settings s = default_settings();
  s.cues = {job_cue("a", "00:00:01:00"), job_cue("b", "00:00:02:00")};
  start(s);
  const auto pending_delete = PendingModal{PendingModal::DeleteCue{"a"}};

  // The container's close request dismisses when no button answered; a
  // button's answer stands.
  app->pending = pending_delete;
  EXPECT_EQ(modal_answer(*app, ModalResult{}, true), ModalResult{ModalResult::Dismiss{}});
  EXPECT_EQ(modal_answer(*app, ModalResult{}, false), ModalResult{});
  EXPECT_EQ(modal_answer(*app, ModalResult{ModalResult::Delete{"a"}}, true), ModalResult{ModalResult::Delete{"a"}});
  // A cue gone meanwhile: dismissed whatever was pressed.
  app->pending = PendingModal{PendingModal::DeleteCue{"gone"}};
  EXPECT_EQ(modal_answer(*app, ModalResult{ModalResult::Delete{"gone"}}, false), ModalResult{ModalResult::Dismiss{}});

  // Delete: one undo step under "del:a"; the cell's edit text goes too.
  app->pending = pending_delete;
  app->cell_edits["a"] = "00:00:0";
  tap->take();
  apply_modal_result(*app, ModalResult{ModalResult::Delete{"a"}});
  EXPECT_FALSE(app->pending.has_value());
  EXPECT_EQ(test::ids_of(app->settings.cues), std::vector<std::string>{"b"});
  EXPECT_FALSE(app->cell_edits.contains("a"));
  std::vector<WorkerCommand> sent = tap->take();
  EXPECT_EQ(commands_of<WorkerCommand::CueList>(sent).size(), 1u);
  EXPECT_TRUE(commands_of<WorkerCommand::Log>(sent).empty());
  undo(*app);
  EXPECT_EQ(test::ids_of(app->settings.cues), (std::vector<std::string>{"a", "b"}));

  // Under the lock only the refusal line.
  app->settings.locked = true;
  apply_modal_result(*app, ModalResult{ModalResult::Delete{"a"}});
  EXPECT_EQ(app->settings.cues.size(), 2u);
  EXPECT_EQ(tap->take_lines().back().text, "Show lock is on: the cue list can't be changed");

  // Release lock.
  app->pending = PendingModal{PendingModal::QuitBlocked{}};
  apply_modal_result(*app, ModalResult{ModalResult::ReleaseLock{}});
  EXPECT_FALSE(app->settings.locked);
  EXPECT_FALSE(app->pending.has_value());

  // Don't save runs the action at once.
  app->pending = PendingModal{PendingModal::ConfirmUnsaved{AppAction{AppAction::Quit{}}}};
  apply_modal_result(*app, ModalResult{ModalResult::DontSave{AppAction{AppAction::Quit{}}}});
  EXPECT_TRUE(app->quit_confirmed);
  EXPECT_TRUE(app->close_now);
}

// ---- restoring a backup

TEST_F(JobResultsTest, RestoreReplacesTheShowAsOneUndoStep) {
  Settings s = default_settings();
  s.cues = {job_cue("now", "00:00:01:00")};
  s.fps = FpsMode::Fps25;
  start(s);
  Show backup;
  backup.fps = FpsMode::Fps30;
  backup.host = "10.0.0.7";
  backup.port = 7010;
  backup.opts.deckDelayMs = 123;
  backup.cues = {job_cue("y", "00:00:05:00"), job_cue("x", "00:00:02:00")};
  const fs::path file = dir / "20240506-190542-250.orvs";
  ASSERT_TRUE(save_project(file, backup).ok());
  app->cell_edits["now"] = "1";
  tap->take();

  restore_backup(*app, BackupEntry{file, "20240506-190542-250", 2});
  EXPECT_EQ(test::ids_of(app->settings.cues), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(app->settings.host, "10.0.0.7");
  EXPECT_EQ(app->settings.fps, FpsMode::Fps30);
  EXPECT_TRUE(app->cell_edits.empty());
  EXPECT_TRUE(app->settings_dirty_at.has_value());
  std::vector<WorkerCommand> sent = tap->take();
  std::vector<std::size_t> order;
  for (const WorkerCommand& c : sent) {
    if (!c.get_if<WorkerCommand::Log>()) order.push_back(c.value.index());
  }
  const std::vector<std::size_t> expected = {
      WorkerCommand::Variant(WorkerCommand::ArenaTarget{}).index(), WorkerCommand::Variant(WorkerCommand::Options{}).index(),
      WorkerCommand::Variant(WorkerCommand::FrameRate{}).index(), WorkerCommand::Variant(WorkerCommand::CueList{}).index()};
  EXPECT_EQ(order, expected);
  EXPECT_EQ(commands_of<WorkerCommand::FrameRate>(sent).at(0).fps, std::optional<std::uint32_t>(30));
  EXPECT_EQ(commands_of<WorkerCommand::Log>(sent).back().text,
            "Restored the backup from 05/06 19:05:42 (Ctrl+Z undoes the cue list)");
  // The show being replaced was backed up first, and the list was made again.
  EXPECT_EQ(app->backup_list.size(), 1u);

  // Undo brings back the cue list only.
  undo(*app);
  EXPECT_EQ(test::ids_of(app->settings.cues), std::vector<std::string>{"now"});
  EXPECT_EQ(app->settings.host, "10.0.0.7");
  EXPECT_EQ(app->settings.opts.deckDelayMs, 123u);

  // An unreadable file changes nothing.
  test::write_file(dir / "broken.orvs", "{");
  tap->take();
  restore_backup(*app, BackupEntry{dir / "broken.orvs", "broken", 0});
  EXPECT_EQ(test::ids_of(app->settings.cues), std::vector<std::string>{"now"});
  const auto lines = tap->take_lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text.rfind("Restore failed: ", 0), 0u) << lines[0].text;
  EXPECT_TRUE(lines[0].is_error);
}

TEST_F(JobResultsTest, PanelTogglesClearTheMinimumSize) {
  start();
  for (PanelToggle t : {PanelToggle::Log, PanelToggle::CueToolbar, PanelToggle::AudioInput}) {
    app->min_size_sent = std::pair{870.0f, 480.0f};
    app->settings_dirty_at.reset();
    toggle_panel(*app, t);
    EXPECT_FALSE(app->min_size_sent.has_value());
    EXPECT_EQ(app->settings_dirty_at, clock.now);
  }
  EXPECT_FALSE(app->settings.showLog);
  EXPECT_FALSE(app->settings.showCueTools);
  EXPECT_FALSE(app->settings.showInput);
}

}  // namespace
}  // namespace orvane
