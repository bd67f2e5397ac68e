// Links are told from what they lead to on every system: a link is never
// taken for the file or folder at its end, nor for nothing when its end is
// missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/entry_kind.h"
#include "platform/files.h"
#include "support/temp_dir.h"
#include "support/test_link.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::TestLink;

const char* name_of(EntryKind kind) {
  switch (kind) {
    case EntryKind::Missing:
      return "missing";
    case EntryKind::File:
      return "file";
    case EntryKind::Folder:
      return "folder";
    case EntryKind::Link:
      return "link";
    case EntryKind::Other:
      return "other";
  }
  return "?";
}

TEST(EntryKind, TableOverWhatStandsAtAPath) {
  test::TempDir dir;
  test::write_file(dir / "file.txt", "x");
  fs::create_directories(dir / "folder" / "inner");
  std::vector<std::unique_ptr<TestLink>> links;
  const auto link = [&](const char* name, const fs::path& target, TestLink::Kind kind = TestLink::Kind::Symbolic) {
    links.push_back(std::make_unique<TestLink>(dir / name, target, kind));
    return links.back()->why_not();
  };
  const struct Row {
    const char* name;
    std::function<std::string()> make;  // why it cannot be made here; empty when it is there
    EntryKind expected;
  } rows[] = {
      {"file.txt", [] { return std::string(); }, EntryKind::File},
      {"folder", [] { return std::string(); }, EntryKind::Folder},
      {"absent", [] { return std::string(); }, EntryKind::Missing},
      {"absent/deeper", [] { return std::string(); }, EntryKind::Missing},
      {"file.txt/deeper", [] { return std::string(); }, EntryKind::Missing},
      {"link-to-file", [&] { return link("link-to-file", dir / "file.txt"); }, EntryKind::Link},
      {"link-to-folder", [&] { return link("link-to-folder", dir / "folder"); }, EntryKind::Link},
      {"link-to-nothing", [&] { return link("link-to-nothing", dir / "gone"); }, EntryKind::Link},
      // A link to the folder it is in: a loop for anything that follows it.
      {"folder/inner/loop", [&] { return link("folder/inner/loop", dir / "folder"); }, EntryKind::Link},
      {"junction", [&] { return link("junction", dir / "folder", TestLink::Kind::Junction); }, EntryKind::Link},
      {"junction-to-itself", [&] { return link("junction-to-itself", dir.path(), TestLink::Kind::Junction); },
       EntryKind::Link},
  };
  std::size_t checked = 0;
  for (const Row& row : rows) {
    const std::string why_not = row.make();
    if (!why_not.empty()) {
      std::cout << "[ NOTE     ] " << row.name << " not checked: " << why_not << "\n";
      continue;
    }
    const auto kind = entry_kind(dir / row.name);
    ASSERT_TRUE(kind.ok()) << row.name << ": " << system_error_text(kind.error());
    EXPECT_STREQ(name_of(*kind), name_of(row.expected)) << row.name;
    ++checked;
  }
  // The plain kinds and at least one link everywhere (on wine: the Linux
  // side's link to a folder).
  EXPECT_GE(checked, 6u);
}

}  // namespace
}  // namespace orvane
