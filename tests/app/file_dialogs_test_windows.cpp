// The system's open and save dialogs and the replace question on Windows,
// shown from a job thread as the program shows them, with a window of the
// test as their owner. The test's own thread keeps that window's messages
// flowing, finds each dialog among the job thread's windows, reads what it
// shows (owner, suggested name, file types, question), types a name into
// it and answers it as a user would.
//
// The file name and file type fields are found by the control ids the
// system's dialogs share with the older common dialogs (edt1 or the edit
// box in cmb13, cmb1), as wine builds them. Windows need a display: under
// wine scripts/test-windows gives the test programs one.

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/app_state.h"
#include "app/file_dialogs.h"
#include "app/file_jobs.h"
#include "i18n/messages.h"
#include "platform/utf8_path.h"
#include "support/temp_dir.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

constexpr int kFileNameEdit = 0x480;      // edt1
constexpr int kFileNameCombo = 0x47c;     // cmb13
constexpr int kFileTypes = 0x470;         // cmb1

std::wstring wide(const std::string& utf8) { return path_from_utf8(utf8).wstring(); }
std::string utf8(const std::wstring& text) { return utf8_of(fs::path(text)); }

std::string window_text(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return utf8(text);
}

std::string class_of(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return utf8(name);
}

// A plain top-level window of the test's thread: the dialogs' owner.
class OwnerWindow {
 public:
  OwnerWindow() {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"OrvaneTestDialogOwner";
    RegisterClassW(&window_class);
    window_ = CreateWindowExW(0, window_class.lpszClassName, L"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400,
                              300, nullptr, nullptr, window_class.hInstance, nullptr);
    if (window_) set_file_dialog_owner(window_);
  }
  ~OwnerWindow() {
    set_file_dialog_owner(nullptr);
    if (window_) DestroyWindow(window_);
  }
  OwnerWindow(const OwnerWindow&) = delete;
  OwnerWindow& operator=(const OwnerWindow&) = delete;
  HWND get() const { return window_; }

 private:
  HWND window_ = nullptr;
};

// The dialog (class #32770) that takes input among the windows of a thread:
// visible, and not kept from input by a question it shows.
HWND dialog_of_thread(DWORD thread) {
  HWND found = nullptr;
  EnumThreadWindows(
      thread,
      [](HWND window, LPARAM out) -> BOOL {
        if (class_of(window) != "#32770" || !IsWindowVisible(window) || !IsWindowEnabled(window)) return TRUE;
        *reinterpret_cast<HWND*>(out) = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// Runs `body` on a thread of its own, as a file job does, and hands the
// dialogs it shows one after the other (a dialog, a question, the dialog
// again) to `answers` on this thread, each once the one before has gone or
// shows a question of its own, while this thread keeps its windows' messages
// flowing. A dialog still open a minute after its answer is cancelled, so
// the test ends.
template <typename T>
T with_dialogs(const std::function<T()>& body, const std::vector<std::function<void(HWND dialog)>>& answers) {
  std::atomic<DWORD> thread_id{0};
  std::atomic<bool> done{false};
  std::optional<T> result;
  std::thread job([&] {
    thread_id = GetCurrentThreadId();
    result = body();
    done = true;
  });
  std::size_t next = 0;
  HWND current = nullptr;
  ULONGLONG since = GetTickCount64();
  while (!done) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (current && (!IsWindow(current) || !IsWindowVisible(current) || !IsWindowEnabled(current))) current = nullptr;
    HWND dialog = nullptr;
    if (!current && thread_id != 0 && (dialog = dialog_of_thread(thread_id)) != nullptr) {
      current = dialog;
      since = GetTickCount64();
      if (next < answers.size()) {
        answers[next++](dialog);
      } else {
        ADD_FAILURE() << "one dialog more than answered";
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
      }
    } else if (GetTickCount64() - since > 60000) {
      ADD_FAILURE() << (current ? "a dialog stayed open after its answer" : "no dialog shown");
      if (!current) break;
      PostMessageW(current, WM_COMMAND, IDCANCEL, 0);
      since = GetTickCount64();
    }
    Sleep(10);
  }
  job.join();
  EXPECT_EQ(next, answers.size()) << "dialogs shown";
  return *result;
}

// The same for a body that shows one dialog.
template <typename T>
T with_dialog(const std::function<T()>& body, const std::function<void(HWND dialog)>& answer) {
  return with_dialogs<T>(body, {answer});
}

// The texts of a message box.
std::string message_text(HWND box) {
  std::string text;
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (class_of(child) == "Static") text += window_text(child);
  }
  return text;
}

// The dialog's file name field.
HWND file_name_field(HWND dialog) {
  if (HWND edit = GetDlgItem(dialog, kFileNameEdit); edit && IsWindowVisible(edit)) return edit;
  if (HWND combo = GetDlgItem(dialog, kFileNameCombo)) return FindWindowExW(combo, nullptr, L"Edit", nullptr);
  return nullptr;
}

std::vector<std::string> file_types(HWND dialog) {
  std::vector<std::string> items;
  HWND combo = GetDlgItem(dialog, kFileTypes);
  const LRESULT count = combo ? SendMessageW(combo, CB_GETCOUNT, 0, 0) : 0;
  for (LRESULT i = 0; i < count; ++i) {
    std::wstring item(static_cast<std::size_t>(SendMessageW(combo, CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
    item.resize(static_cast<std::size_t>(SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data()))));
    items.push_back(utf8(item));
  }
  return items;
}

// What a test saw of a dialog.
struct Seen {
  HWND owner = nullptr;
  bool owner_enabled = true;
  std::string file_name;
  std::vector<std::string> types;
};

// Notes what the dialog shows, then types `name` and presses OK, or presses
// Cancel when `name` is empty.
std::function<void(HWND)> note_and_choose(Seen& seen, HWND owner, const std::string& name) {
  return [&seen, owner, name](HWND dialog) {
    seen.owner = GetWindow(dialog, GW_OWNER);
    seen.owner_enabled = IsWindowEnabled(owner) != 0;
    HWND field = file_name_field(dialog);
    ASSERT_NE(field, nullptr) << "no file name field";
    seen.file_name = window_text(field);
    seen.types = file_types(dialog);
    if (name.empty()) {
      PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
      return;
    }
    SetWindowTextW(field, wide(name).c_str());
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  };
}

bool starts_with(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

TEST(FileDialogs, ShowTheRequestInFrontOfTheirOwnerAndGiveThePathChosen) {
  OwnerWindow owner;
  if (!owner.get()) GTEST_SKIP() << "no window can be made here (no display)";
  TempDir dir;
  const fs::path shows = dir.path() / path_from_utf8("演出 資料");
  fs::create_directories(shows);
  test::write_file(shows / path_from_utf8("舊的.tesmr"), "{}");

  struct Case {
    const char* what;
    FileDialogRequest request;
    std::string typed;  // empty: cancelled
    std::string suggested_shown;
    std::vector<std::string> type_names;
    std::optional<fs::path> chosen;
  };
  const FileFilter project{"Orvane 專案", {"orvs", "tesmr"}};
  const std::vector<Case> cases = {
      {"save as, in the project's folder",
       {FileDialogRequest::Kind::Save, {{"Orvane 專案", {"orvs"}}}, "Gala 台北.orvs", shows},
       "新的 show.orvs",
       "Gala 台北.orvs",
       {"Orvane 專案"},
       shows / path_from_utf8("新的 show.orvs")},
      {"open a project",
       {FileDialogRequest::Kind::Open, {project}, "", shows},
       "舊的.tesmr",
       "",
       {"Orvane 專案"},
       shows / path_from_utf8("舊的.tesmr")},
      {"export, no start folder, cancelled",
       {FileDialogRequest::Kind::Save, {{"JSON", {"json"}}}, "cues.json", std::nullopt},
       "",
       "cues.json",
       {"JSON"},
       std::nullopt},
      {"a start folder that is gone, cancelled",
       {FileDialogRequest::Kind::Open, {{"Arena composition", {"avc"}}}, "", dir.path() / "gone"},
       "",
       "",
       {"Arena composition"},
       std::nullopt},
  };
  const std::shared_ptr<FileDialogs> dialogs = system_file_dialogs();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Seen seen;
    const DialogChoice choice = with_dialog<DialogChoice>([&] { return dialogs->pick(c.request); },
                                                          note_and_choose(seen, owner.get(), c.typed));
    EXPECT_EQ(seen.owner, owner.get());
    EXPECT_FALSE(seen.owner_enabled) << "the owner took input while the dialog was open";
    EXPECT_TRUE(IsWindowEnabled(owner.get())) << "the owner stayed without input";
    EXPECT_EQ(seen.file_name, c.suggested_shown);
    ASSERT_EQ(seen.types.size(), c.type_names.size());
    for (std::size_t i = 0; i < seen.types.size(); ++i) EXPECT_TRUE(starts_with(seen.types[i], c.type_names[i])) << seen.types[i];
    ASSERT_TRUE(choice.ok()) << choice.error();
    EXPECT_EQ(*choice, c.chosen);
  }
}

// Save as with the system's dialog: the name typed comes back whole, dots
// and all, and the project file is that name with ".orvs" added. A name that
// becomes the open project's file is asked about before it is replaced: by
// the dialog itself where it adds the file type's extension to the name
// (wine's does), else by the program, after which the dialog shows again
// with the name typed.
TEST(FileDialogs, SaveAsKeepsTheNameTypedAndAsksBeforeReplacingTheOpenProject) {
  OwnerWindow owner;
  if (!owner.get()) GTEST_SKIP() << "no window can be made here (no display)";
  TempDir dir;
  const fs::path shows = dir.path() / path_from_utf8("演出 資料");
  fs::create_directories(shows);
  const fs::path open_project = shows / "Act 1.orvs";
  test::write_file(open_project, "the open show");
  const std::shared_ptr<FileDialogs> dialogs = system_file_dialogs();
  // Runs the Save-as job and returns the path it sent, if any.
  auto save_as = [&] {
    auto [sender, receiver] = make_channel<FileJobResult>();
    save_project_as_job("Act 1.orvs", shows, sender, *dialogs);
    FileJobResult result;
    std::optional<fs::path> sent;
    if (receiver.try_recv(result) == RecvStatus::Value) {
      if (const auto* path = std::get_if<FileJobResult::SaveAsPath>(&result.value)) sent = path->path;
    }
    return sent;
  };

  Seen seen;
  const std::optional<fs::path> sent =
      with_dialogs<std::optional<fs::path>>(save_as, {note_and_choose(seen, owner.get(), "Act 1.6 finale")});
  ASSERT_TRUE(sent.has_value());
  const bool dialog_adds_extension = *sent == shows / "Act 1.6 finale.orvs";
  if (!dialog_adds_extension) {
    EXPECT_EQ(*sent, shows / "Act 1.6 finale");
  }
  EXPECT_EQ(with_project_extension(*sent), shows / "Act 1.6 finale.orvs");

  std::string question;
  Seen again;
  const std::optional<fs::path> none = with_dialogs<std::optional<fs::path>>(
      save_as, {note_and_choose(seen, owner.get(), "Act 1"),
                [&](HWND box) {
                  question = message_text(box);
                  PostMessageW(box, WM_COMMAND, IDNO, 0);
                },
                note_and_choose(again, owner.get(), "")});
  EXPECT_FALSE(none.has_value());
  EXPECT_FALSE(question.empty()) << "no question before the open project was replaced";
  if (!dialog_adds_extension) {
    EXPECT_NE(question.find(tr_format_replace_file("Act 1.orvs")), std::string::npos) << question;
    EXPECT_EQ(again.file_name, "Act 1");
  }
  EXPECT_EQ(test::read_file(open_project), "the open show");
}

TEST(FileDialogs, TheReplaceQuestionNamesTheFileAndSaysNoUnlessAskedYes) {
  OwnerWindow owner;
  if (!owner.get()) GTEST_SKIP() << "no window can be made here (no display)";
  const fs::path file = path_from_utf8("C:\\Shows\\Gala 台北.orvs");
  const std::shared_ptr<FileDialogs> dialogs = system_file_dialogs();
  // Yes clicked; Enter pressed, which takes the default answer.
  for (const bool yes : {true, false}) {
    SCOPED_TRACE(yes ? "yes" : "enter");
    HWND seen_owner = nullptr;
    std::string text;
    int default_button = 0;
    const bool replace = with_dialog<bool>([&] { return dialogs->confirm_replace(file); }, [&](HWND box) {
      seen_owner = GetWindow(box, GW_OWNER);
      for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (class_of(child) == "Static") text += window_text(child);
        if (class_of(child) == "Button" && (GetWindowLongW(child, GWL_STYLE) & BS_DEFPUSHBUTTON) != 0) {
          default_button = GetDlgCtrlID(child);
        }
      }
      if (yes) {
        PostMessageW(box, WM_COMMAND, IDYES, 0);
        return;
      }
      GUITHREADINFO info{};
      info.cbSize = sizeof info;
      GetGUIThreadInfo(GetWindowThreadProcessId(box, nullptr), &info);
      HWND focus = info.hwndFocus ? info.hwndFocus : box;
      PostMessageW(focus, WM_KEYDOWN, VK_RETURN, 1);
      PostMessageW(focus, WM_KEYUP, VK_RETURN, 1 | (3u << 30));
    });
    EXPECT_EQ(seen_owner, owner.get());
    EXPECT_NE(text.find(tr_format_replace_file("Gala 台北.orvs")), std::string::npos) << text;
    EXPECT_EQ(default_button, IDNO);
    EXPECT_EQ(replace, yes);
  }
}

}  // namespace
}  // namespace orvane
