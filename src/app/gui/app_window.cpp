#include "app/gui/app_window.h"

#include <imgui.h>

namespace orvane {
namespace {

class ShellApp final : public GuiApp {
 public:
  explicit ShellApp(LaunchOptions launch) : launch_(std::move(launch)) {}
  void update(WindowHost&) override {}
  std::array<float, 4> clear_color() const override { return {8 / 255.0f, 8 / 255.0f, 8 / 255.0f, 180 / 255.0f}; }

 private:
  LaunchOptions launch_;
};

}  // namespace

std::unique_ptr<GuiApp> create_app(WindowHost&, LaunchOptions launch) {
  return std::make_unique<ShellApp>(std::move(launch));
}

}  // namespace orvane
