// The Windows program's GUI host at its end: the controller libraries GLFW
// loaded stay in the process after the window has ended. Unloaded, wine's
// XInput thread ran on into freed code and the program faulted as it ended
// now and then, on a busy machine, after the operator closed the window.

#if __has_include(<imgui_impl_glfw.h>)

#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/gui/gui_host.h"

namespace orvane {
namespace {

const std::vector<std::wstring> kControllerLibraries = {L"xinput1_4.dll", L"xinput1_3.dll",  L"xinput9_1_0.dll",
                                                        L"xinput1_2.dll", L"xinput1_1.dll", L"dinput8.dll"};

std::vector<std::wstring> loaded(const std::vector<std::wstring>& names) {
  std::vector<std::wstring> found;
  for (const std::wstring& name : names) {
    if (GetModuleHandleW(name.c_str()) != nullptr) found.push_back(name);
  }
  return found;
}

// Notes which controller libraries are loaded while the window is up, then
// ends after a few frames.
class ClosingApp final : public GuiApp {
 public:
  explicit ClosingApp(std::vector<std::wstring>& seen) : seen_(seen) {}
  void update(WindowHost& host) override {
    host.request_repaint();
    if (++frames_ == 3) {
      seen_ = loaded(kControllerLibraries);
      host.close();
    }
  }
  std::array<float, 4> clear_color() const override { return {0.0f, 0.0f, 0.0f, 1.0f}; }

 private:
  std::vector<std::wstring>& seen_;
  int frames_ = 0;
};

TEST(GuiHostEnd, TheControllerLibrariesStayLoadedAfterTheWindowEnds) {
  std::vector<std::wstring> while_up;
  WindowOptions options;
  options.title = "Orvane host end";
  options.width = 320;
  options.height = 200;
  const Status<std::string> run =
      run_gui(options, [&](WindowHost&) { return std::make_unique<ClosingApp>(while_up); });
  ASSERT_TRUE(run.ok()) << run.error();
  ASSERT_FALSE(while_up.empty()) << "GLFW loaded no controller library";
  EXPECT_EQ(loaded(while_up), while_up) << "unloaded as the window ended";
}

}  // namespace
}  // namespace orvane

#endif
