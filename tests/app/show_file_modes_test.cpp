// Read-only and linked settings and project files, and an unwritable folder
// (also as an ordinary user, through setpriv): POSIX permission bits, owners
// and symbolic links.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "app/show_files_rig.h"
#include "platform/utf8_path.h"
#include "project/project_file.h"
#include "support/process.h"
#include "support/scoped_env.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::cue_at;
using test::write_settings;
using Rig = test::ShowFilesRig;

// ---- read-only, linked and unwritable files

// What one case left: the file at the end of the path (its content, its
// permissions, whether the path is still a link) and the status lines about
// saving, with the case's folder written as <dir>.
std::vector<std::string> file_case(const std::string& name, const fs::path& dir) {
  const fs::path settings = dir / "settings.json";
  const bool project = name.find("project") != std::string::npos;
  const fs::path target = project ? dir / "show.orvs" : settings;
  std::vector<std::string> out;
  {
    Rig rig(settings);
    if (project) {
      rig.app->settings.cues = {cue_at("00:00:01:00", "a")};
      save_project_file(*rig.app, target);
    } else {
      rig.change_settings("10.9.9.9");
    }
    for (std::string line : rig.lines()) {
      if (!line.starts_with("設定存檔失敗") && !line.starts_with("儲存失敗") && !line.starts_with("已儲存")) continue;
      for (std::size_t at; (at = line.find(dir.string())) != std::string::npos;) line.replace(at, dir.string().size(), "<dir>");
      out.push_back("line: " + line);
    }
  }
  std::error_code ec;
  out.push_back(std::string("link: ") + (fs::is_symlink(fs::symlink_status(target, ec)) ? "yes" : "no"));
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    char mode[16];
    std::snprintf(mode, sizeof mode, "%04o", st.st_mode & 07777);
    out.push_back(std::string("mode: ") + mode);
  }
  if (project) {
    Result<Show> show = load_project(target);
    out.push_back("cues: " + (show ? std::to_string(show->cues.size()) : show.error()));
  } else {
    auto read = settings_from_json(test::read_file(target));
    out.push_back("host: " + (read ? read->host : read.error().text()));
  }
  return out;
}

struct FileCase {
  const char* name;
  bool as_root;  // an administrator writes any folder: the case needs an ordinary user
  std::vector<std::string> outcome;
};

const FileCase kFileCases[] = {
    {"read-only settings", true,
     {"line: 設定存檔失敗：檔案是唯讀的", "link: no", "mode: 0444", "host: 10.0.0.1"}},
    {"read-only project", true,
     {"line: 儲存失敗：寫不進 <dir>/show.orvs：檔案是唯讀的", "link: no", "mode: 0444", "cues: 0"}},
    {"settings link to a file", true, {"link: yes", "mode: 0640", "host: 10.9.9.9"}},
    {"settings link to a link", true, {"link: yes", "mode: 0640", "host: 10.9.9.9"}},
    {"project link", true, {"line: 已儲存 <dir>/show.orvs", "link: yes", "mode: 0640", "cues: 1"}},
    {"unwritable folder", false,
     {"line: 設定存檔失敗：Permission denied", "link: no", "mode: 0666", "host: 10.0.0.1"}},
};

// Lays out one case's files in `dir`; `owner` (when given) owns what the user
// may write.
void prepare_file_case(const std::string& name, const fs::path& dir, std::optional<uid_t> owner) {
  Settings s = default_settings();
  s.host = "10.0.0.1";
  const fs::path settings = dir / "settings.json";
  fs::create_directories(dir);
  auto give = [&](const fs::path& p) {
    if (owner) {
      ASSERT_EQ(::lchown(p.c_str(), *owner, *owner), 0) << p;
    }
  };
  give(dir);
  if (name == "read-only settings") {
    write_settings(settings, s);
    fs::permissions(settings, fs::perms(0444));
  } else if (name == "read-only project" || name == "project link") {
    write_settings(settings, s);
    give(settings);
    const fs::path real = name == "project link" ? dir / "elsewhere" / "real.orvs" : dir / "show.orvs";
    fs::create_directories(real.parent_path());
    give(real.parent_path());
    ASSERT_TRUE(save_project(real, Show{FpsMode::Auto, "127.0.0.1", 7000, {}, {}}).ok());
    give(real);
    fs::permissions(real, fs::perms(name == "project link" ? 0640 : 0444));
    if (name == "project link") fs::create_symlink("elsewhere/real.orvs", dir / "show.orvs");
  } else if (name == "settings link to a file" || name == "settings link to a link") {
    const fs::path real = dir / "real" / "settings-real.json";
    fs::create_directories(real.parent_path());
    give(real.parent_path());
    write_settings(real, s);
    give(real);
    fs::permissions(real, fs::perms(0640));
    if (name == "settings link to a file") {
      fs::create_symlink(real, settings);
    } else {
      fs::create_directories(dir / "links");
      give(dir / "links");
      fs::create_symlink("../real/settings-real.json", dir / "links" / "middle.json");
      fs::create_symlink("links/middle.json", settings);
    }
  } else if (name == "unwritable folder") {
    const fs::path folder = dir;
    write_settings(settings, s);
    give(settings);
    fs::permissions(settings, fs::perms(0666));
    // The folder stays the administrator's and closed to writing; the logs
    // and backups beside the settings cannot be made either.
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown(folder.c_str(), 0, 0), 0);
    }
    fs::permissions(folder, fs::perms(0555));
  }
}

// Run by the test below as an ordinary user, in a process of its own.
TEST(ShowFiles, FileCaseAsAnotherUser) {
  const char* name = std::getenv("ORVANE_FILE_CASE");
  const char* dir = std::getenv("ORVANE_FILE_CASE_DIR");
  if (!name || !dir) GTEST_SKIP() << "run by ReadOnlyLinkedAndUnwritableFiles";
  std::ofstream out(path_from_utf8(dir).parent_path() / "outcome.txt", std::ios::binary);
  for (const std::string& line : file_case(name, dir)) out << line << "\n";
}

TEST(ShowFiles, ReadOnlyLinkedAndUnwritableFiles) {
  const bool root = ::geteuid() == 0;
  for (const FileCase& c : kFileCases) {
    SCOPED_TRACE(c.name);
    if (c.as_root || !root) {
      test::TempDir dir;
      prepare_file_case(c.name, dir / "case", std::nullopt);
      EXPECT_EQ(file_case(c.name, dir / "case"), c.outcome);
    }
    if (!root) continue;
    // The same as an ordinary user, who owns the files the case lets them
    // write: a file or folder closed to them is refused by the system.
    constexpr uid_t kNobody = 65534;
    test::TempDir dir;
    fs::permissions(dir.path(), fs::perms(0777));
    prepare_file_case(c.name, dir / "case", kNobody);
    setenv("ORVANE_FILE_CASE", c.name, 1);
    setenv("ORVANE_FILE_CASE_DIR", (dir / "case").c_str(), 1);
    const test::NoTestShards no_shards;
    const int status = test::run_command({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                          fs::read_symlink("/proc/self/exe").string(),
                                          "--gtest_filter=ShowFiles.FileCaseAsAnotherUser"},
                                         true);
    unsetenv("ORVANE_FILE_CASE");
    unsetenv("ORVANE_FILE_CASE_DIR");
    ASSERT_EQ(status, 0) << "the case as another user did not run";
    std::vector<std::string> outcome;
    std::ifstream in(dir / "outcome.txt", std::ios::binary);
    for (std::string line; std::getline(in, line);) outcome.push_back(line);
    EXPECT_EQ(outcome, c.outcome) << "as another user";
    // Let the temporary folder be removed.
    std::error_code ec;
    fs::permissions(dir / "case", fs::perms(0755), ec);
  }
}

}  // namespace
}  // namespace orvane
