// Opening the download page on Windows: the system opens the address with
// the handler registered for its scheme. The test registers a scheme of its
// own, handled by a stand-in that records its arguments, so no browser is
// started; the system's own choice of the browser for "https:" is left to a
// real Windows machine. (Linux: hand_over_start_test.cpp.)

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/utf8_path.h"
#include "platform/web_page.h"
#include "support/stand_in.h"
#include "support/temp_dir.h"

namespace orvane {
namespace {

using test::StandIn;
using test::TempDir;

// The scheme's key for this user, and in the classes root: wine looks
// handlers up there only, while on Windows a user who is no administrator may
// write to the first only.
const struct {
  HKEY root;
  const wchar_t* key;
} kSchemeKeys[] = {
    {HKEY_CURRENT_USER, L"Software\\Classes\\orvane-test-page"},
    {HKEY_CLASSES_ROOT, L"orvane-test-page"},
};

bool set_value(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& value) {
  HKEY handle = nullptr;
  if (RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const LONG r = RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(handle);
  return r == ERROR_SUCCESS;
}

// The scheme "orvane-test-page:" handled by `handler`, for this test only.
class ScopedScheme {
 public:
  explicit ScopedScheme(const std::filesystem::path& handler) {
    for (const auto& k : kSchemeKeys) {
      const bool set = set_value(k.root, k.key, nullptr, L"URL:Orvane test page") &&
                       set_value(k.root, k.key, L"URL Protocol", std::wstring()) &&
                       set_value(k.root, std::wstring(k.key) + L"\\shell\\open\\command", nullptr,
                                 L"\"" + handler.native() + L"\" \"%1\"");
      ok_ = ok_ || set;
    }
  }
  ~ScopedScheme() {
    for (const auto& k : kSchemeKeys) RegDeleteTreeW(k.root, k.key);
  }
  ScopedScheme(const ScopedScheme&) = delete;
  ScopedScheme& operator=(const ScopedScheme&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

TEST(WebPage, TheAddressGoesToItsSchemesHandlerAndNothingWaits) {
  TempDir dir;
  StandIn handler(dir.path() / "browser" / "page opener.exe");
  ASSERT_TRUE(handler.ok());
  ScopedScheme scheme(handler.path());
  ASSERT_TRUE(scheme.ok());

  const std::string address = "orvane-test-page://127.0.0.1/download?a=1&b=2";
  const auto opened = open_web_page(address);
  ASSERT_TRUE(opened.ok()) << opened.error();
  const auto record = handler.wait_for_record();
  ASSERT_TRUE(record);
  EXPECT_FALSE(handler.finished());
  EXPECT_EQ(record->args, std::vector<std::string>{address});
  EXPECT_TRUE(handler.let_go_and_wait());
}

}  // namespace
}  // namespace orvane
