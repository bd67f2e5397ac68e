// File-dialog jobs. The zenity dialog layer: zenity_dialogs_test.cpp.

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

#include "app/file_dialogs.h"
#include "app/file_jobs.h"
#include "support/hostile_files.h"
#include "support/linux_only.h"
#include "support/temp_dir.h"

namespace orvane {
namespace {

using test::TempDir;
namespace fs = std::filesystem;

// Answers the dialogs with the scripted paths (or cancels) in turn, then
// every further one with a fixed path, answers the questions about replacing
// a file in turn (no, once the script is used up), and keeps the requests.
class ScriptedDialogs : public FileDialogs {
 public:
  explicit ScriptedDialogs(std::optional<fs::path> answer, std::vector<std::optional<fs::path>> first = {},
                           std::vector<bool> replace = {})
      : answer_(std::move(answer)), first_(std::move(first)), replace_(std::move(replace)) {}
  DialogChoice pick(const FileDialogRequest& request) override {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(request);
    if (first_.empty()) return answer_;
    std::optional<fs::path> a = first_.front();
    first_.erase(first_.begin());
    return a;
  }
  bool confirm_replace(const fs::path& path) override {
    std::lock_guard<std::mutex> lock(mutex_);
    asked_.push_back(path);
    if (replace_.empty()) return false;
    const bool yes = replace_.front();
    replace_.erase(replace_.begin());
    return yes;
  }
  std::vector<FileDialogRequest> requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }
  // The files it was asked to replace.
  std::vector<fs::path> asked() {
    std::lock_guard<std::mutex> lock(mutex_);
    return asked_;
  }

 private:
  std::mutex mutex_;
  std::optional<fs::path> answer_;
  std::vector<std::optional<fs::path>> first_;
  std::vector<bool> replace_;
  std::vector<FileDialogRequest> requests_;
  std::vector<fs::path> asked_;
};

// Runs one job the way the application does and returns what it sent (none
// when the channel closed without a message).
std::optional<FileJobResult> run_job(std::function<void(FileJobSender)> job) {
  FileJobReceiver receiver = start_file_job(std::move(job));
  FileJobResult result;
  if (receiver.recv(result) == RecvStatus::Value) {
    FileJobResult more;
    EXPECT_EQ(receiver.recv(more), RecvStatus::Disconnected) << "a job sends at most one message";
    return result;
  }
  return std::nullopt;
}

template <class T>
const T& as(const std::optional<FileJobResult>& r) {
  static const T none{};
  if (!r) {
    ADD_FAILURE() << "no message";
    return none;
  }
  const T* v = std::get_if<T>(&r->value);
  if (!v) {
    ADD_FAILURE() << "message of another kind (index " << r->value.index() << ")";
    return none;
  }
  return *v;
}

TEST(FileJobs, ExportWritesThroughATemporarySibling) {
  TempDir dir;
  const fs::path target = dir / "cues.json";
  test::write_file(target, "old contents that are longer than the new ones");
  auto dialogs = std::make_shared<ScriptedDialogs>(target);
  auto r = run_job([dialogs](FileJobSender s) { export_cues_job("[]", s, *dialogs); });
  EXPECT_EQ(as<FileJobResult::Exported>(r).path, target);
  EXPECT_EQ(test::read_file(target), "[]");
  EXPECT_EQ(test::names_in(dir.path()), std::vector<fs::path>{"cues.json"});
  ASSERT_EQ(dialogs->requests().size(), 1u);
  const FileDialogRequest req = dialogs->requests()[0];
  EXPECT_EQ(req.kind, FileDialogRequest::Kind::Save);
  EXPECT_EQ(req.suggested_name, "cues.json");
  ASSERT_EQ(req.filters.size(), 1u);
  EXPECT_EQ(req.filters[0].name, "JSON");
  EXPECT_EQ(req.filters[0].extensions, std::vector<std::string>{"json"});
}

TEST(FileJobs, FailuresBecomeErrorMessagesAndLeaveTheTargetAlone) {
  TempDir dir;
  // Export into a folder that does not exist; import of a missing file.
  auto nowhere = std::make_shared<ScriptedDialogs>(dir / "missing" / "cues.json");
  auto exported = run_job([nowhere](FileJobSender s) { export_cues_job("[]", s, *nowhere); });
  EXPECT_EQ(as<FileJobResult::Error>(exported).message.rfind("寫不進去：", 0), 0u);
  auto imported = run_job([nowhere](FileJobSender s) { import_cues_job(s, *nowhere); });
  EXPECT_EQ(as<FileJobResult::Error>(imported).message.rfind("讀不到檔案：", 0), 0u);
}

TEST(FileJobs, AReadOnlyFolderKeepsTheOldFile) {
  ORVANE_LINUX_ONLY(PosixModes);
  if (test::running_as_root()) GTEST_SKIP() << "an administrator writes any folder";
  // The old file stays as it was and no temporary is left.
  TempDir dir;
  const fs::path locked = dir / "locked";
  fs::create_directory(locked);
  test::write_file(locked / "cues.json", "keep");
  fs::permissions(locked, fs::perms(0555));
  auto dialogs = std::make_shared<ScriptedDialogs>(locked / "cues.json");
  auto r = run_job([dialogs](FileJobSender s) { export_cues_job("[]", s, *dialogs); });
  EXPECT_TRUE(std::holds_alternative<FileJobResult::Error>(r->value));
  EXPECT_EQ(test::read_file(locked / "cues.json"), "keep");
  fs::permissions(locked, fs::perms(0755));
}

TEST(FileJobs, ImportHandsOverTheWholeTextUnparsed) {
  TempDir dir;
  const std::string text = "not json at all \xe2\x80\x94 but delivered";
  test::write_file(dir / "list.json", text);
  auto dialogs = std::make_shared<ScriptedDialogs>(dir / "list.json");
  auto r = run_job([dialogs](FileJobSender s) { import_cues_job(s, *dialogs); });
  EXPECT_EQ(as<FileJobResult::ImportText>(r).text, text);
}

// A cue list chosen for import that is no file or is far too large: refused
// with the reason, without waiting on it or reading it.
TEST(FileJobs, ImportReadsOnlyARegularFileOfAShowsSize) {
  TempDir dir;
  const std::vector<test::HostileFile> files = test::make_hostile_files(dir.path(), "cues.json", 5ull << 30);
  for (const test::HostileFile& f : files) {
    SCOPED_TRACE(f.what);
    auto dialogs = std::make_shared<ScriptedDialogs>(f.path);
    std::optional<FileJobResult> r;
    ASSERT_TRUE(test::returns_within([&] { r = run_job([dialogs](FileJobSender s) { import_cues_job(s, *dialogs); }); },
                                     files, std::chrono::seconds(10)))
        << "the import waited";
    const char* reason = f.kind == test::HostileKind::Folder ? "Is a directory"
                         : f.kind == test::HostileKind::Huge ? "檔案太大（5120 MB），超過 16 MB 的檔案不讀"
                                                             : "不是一般檔案";
    EXPECT_EQ(as<FileJobResult::Error>(r).message, "讀不到檔案：" + std::string(reason));
  }
}

TEST(FileJobs, CancelledDialogsSendNothing) {
  auto cancel = std::make_shared<ScriptedDialogs>(std::nullopt);
  const std::vector<std::function<void(FileJobSender)>> jobs = {
      [cancel](FileJobSender s) { export_cues_job("[]", s, *cancel); },
      [cancel](FileJobSender s) { import_cues_job(s, *cancel); },
      [cancel](FileJobSender s) { open_project_job(std::nullopt, s, *cancel); },
      [cancel](FileJobSender s) { save_project_as_job("x.orvs", std::nullopt, s, *cancel); },
      [cancel](FileJobSender s) { pick_avc_job(std::nullopt, s, *cancel); },
  };
  for (const auto& job : jobs) EXPECT_FALSE(run_job(job).has_value());
  EXPECT_EQ(cancel->requests().size(), jobs.size());
}

TEST(FileJobs, ProjectAndCompositionDialogs) {
  TempDir dir;
  auto dialogs = std::make_shared<ScriptedDialogs>(dir / "show");
  auto opened = run_job([&](FileJobSender s) { open_project_job(dir.path(), s, *dialogs); });
  EXPECT_EQ(as<FileJobResult::OpenPath>(opened).path, dir / "show");
  // The chosen path comes back untouched: the extension is the frame loop's business.
  auto saved = run_job([&](FileJobSender s) { save_project_as_job("未命名.orvs", dir.path(), s, *dialogs); });
  EXPECT_EQ(as<FileJobResult::SaveAsPath>(saved).path, dir / "show");
  auto avc_missing = run_job([&](FileJobSender s) { pick_avc_job(dir / "no such folder", s, *dialogs); });
  EXPECT_EQ(as<FileJobResult::AvcPath>(avc_missing).path, dir / "show");
  auto avc = run_job([&](FileJobSender s) { pick_avc_job(dir.path(), s, *dialogs); });
  EXPECT_TRUE(avc.has_value());

  const auto requests = dialogs->requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].kind, FileDialogRequest::Kind::Open);
  EXPECT_EQ(requests[0].start_folder, dir.path());
  EXPECT_EQ(requests[0].filters[0].name, "Orvane 專案");
  EXPECT_EQ(requests[0].filters[0].extensions, (std::vector<std::string>{"orvs", "tesmr"}));
  EXPECT_EQ(requests[1].kind, FileDialogRequest::Kind::Save);
  EXPECT_EQ(requests[1].suggested_name, "未命名.orvs");
  EXPECT_EQ(requests[1].filters[0].extensions, std::vector<std::string>{"orvs"});
  EXPECT_EQ(requests[2].start_folder, std::nullopt);  // a start folder that does not exist is not used
  EXPECT_EQ(requests[2].filters[0].name, "Arena composition");
  EXPECT_EQ(requests[3].start_folder, dir.path());
}

// The project extension comes after the dialog's own question about
// replacing a file: a file already saved under the final name is replaced
// only when the user says so, the open show's too, and a no shows the dialog
// again. A dot in the name typed starts no extension: the name is kept whole.
TEST(FileJobs, SaveAsAsksBeforeReplacingAnotherShow) {
  TempDir dir;
  test::write_file(dir / "gig.orvs", "other show");
  test::write_file(dir / "open.orvs", "this show");
  // On a system whose file names ignore capitals (Windows), "gig.ORVS" is
  // the file the dialog asked about.
  const bool names_ignore_case = fs::exists(dir / "GIG.ORVS");
  struct Case {
    const char* what;
    std::vector<std::optional<fs::path>> picks;
    std::vector<bool> replace;
    std::optional<fs::path> sent;
    std::vector<fs::path> asked;
  };
  const std::vector<Case> cases = {
      {"a new name", {dir / "new"}, {}, dir / "new", {}},
      {"the final name typed (the dialog asked)", {dir / "gig.orvs"}, {}, dir / "gig.orvs", {}},
      {"another show, yes", {dir / "gig"}, {true}, dir / "gig", {dir / "gig.orvs"}},
      {"another show, no, then cancel", {dir / "gig", std::nullopt}, {false}, std::nullopt, {dir / "gig.orvs"}},
      {"another show, no, then another name", {dir / "gig", dir / "gig2"}, {false}, dir / "gig2", {dir / "gig.orvs"}},
      {"a dot in a new name", {dir / "gig.6 finale"}, {}, dir / "gig.6 finale", {}},
      {"another ending of that show's name", {dir / "gig.txt"}, {}, dir / "gig.txt", {}},
      {"the open show, no, then cancel", {dir / "open", std::nullopt}, {false}, std::nullopt, {dir / "open.orvs"}},
      {"the open show, yes", {dir / "open"}, {true}, dir / "open", {dir / "open.orvs"}},
      {"the extension in capitals", {dir / "gig.ORVS", std::nullopt}, {false},
       names_ignore_case ? std::optional<fs::path>(dir / "gig.ORVS") : std::nullopt,
       names_ignore_case ? std::vector<fs::path>{} : std::vector<fs::path>{dir / "gig.orvs"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto dialogs = std::make_shared<ScriptedDialogs>(std::nullopt, c.picks, c.replace);
    auto r = run_job([&](FileJobSender s) { save_project_as_job("x.orvs", dir.path(), s, *dialogs); });
    if (c.sent) {
      EXPECT_EQ(as<FileJobResult::SaveAsPath>(r).path, *c.sent);
    } else {
      EXPECT_FALSE(r.has_value());
    }
    EXPECT_EQ(dialogs->asked(), c.asked);
    const auto requests = dialogs->requests();
    ASSERT_EQ(requests.size(), c.sent && c.asked.empty() ? 1u : c.picks.size());
    if (requests.size() > 1) {
      // Shown again where the user was, with the name typed.
      EXPECT_EQ(requests[1].start_folder, dir.path());
      EXPECT_EQ(requests[1].suggested_name, c.picks[0]->filename().string());
    }
  }
  EXPECT_EQ(test::read_file(dir / "gig.orvs"), "other show");
  EXPECT_EQ(test::read_file(dir / "open.orvs"), "this show");
}

TEST(FileJobs, ADialogThatCannotBeShownSendsItsCause) {
  class Broken : public FileDialogs {
   public:
    DialogChoice pick(const FileDialogRequest&) override { return fail("zenity: No such file or directory"); }
    bool confirm_replace(const fs::path&) override { return false; }
  } broken;
  auto r = run_job([&](FileJobSender s) { open_project_job(std::nullopt, s, broken); });
  EXPECT_EQ(as<FileJobResult::Error>(r).message, "zenity: No such file or directory");
}

}  // namespace
}  // namespace orvane
