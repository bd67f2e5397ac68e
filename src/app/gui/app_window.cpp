#include "app/gui/app_window.h"

#include <imgui.h>

#include "app/app_state.h"
#include "app/frame.h"
#include "app/status_text.h"
#include "app/window_fit.h"
#include "theme/fonts.h"
#include "theme/theme.h"
#include "theme/widgets.h"

namespace orvane {
namespace {

ImVec4 color(Rgba c) { return c.vec4(); }

ImVec4 state_color(const WorkerStatus& status, std::size_t input, bool listening) {
  if (!listening) return color(palette::text_dim);
  switch (status.inputs[input].state) {
    case LtcState::Waiting:
      return color(palette::warn);
    case LtcState::Receiving:
      return color(rgb(0xFF0000));
    case LtcState::Lost:
      return color(palette::danger);
    case LtcState::Off:
      break;
  }
  return color(palette::text_dim);
}

// The view of a running show: each input's timecode, the playing cues and
// the status log.
void draw_show_view(AppState& app, const WorkerStatus& status) {
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(viewport->WorkPos);
  ImGui::SetNextWindowSize(viewport->WorkSize);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(22.0f, 16.0f));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, color(palette::panel_bg));
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;
  ImGui::Begin("##show", nullptr, flags);
  const bool listening = is_listening(app);

  const std::size_t inputs = app.settings.ltc2 ? 2 : 1;
  for (std::size_t i = 0; i < inputs; ++i) {
    ImGui::TextColored(color(palette::accent), "LTC %zu", i + 1);
    ImGui::SameLine();
    const std::string_view badge = input_state_text(status, i, listening);
    ImGui::TextColored(state_color(status, i, listening), "%.*s", static_cast<int>(badge.size()), badge.data());
    {
      FontScope font(timecode_font(56.0f));
      const std::optional<std::string> tc = timecode_text(status, i);
      ImGui::TextUnformatted(tc ? tc->c_str() : "--:--:--:--");
    }
  }

  ImGui::Separator();
  for (const std::string& id : status.playing_ids) {
    for (const Cue& cue : app.settings.cues) {
      if (cue.id != id) continue;
      ImGui::TextColored(color(palette::live), "\xE2\x96\xB6 %s  %s  %s", cue.time.c_str(), cue.num.c_str(),
                         cue.label.c_str());
      break;
    }
  }

  ImGui::Separator();
  ImGui::PushStyleColor(ImGuiCol_ChildBg, color(palette::panel_bg));
  ImGui::BeginChild("##log");
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8.0f, 2.0f));
  for (auto it = status.log.rbegin(); it != status.log.rend(); ++it) {
    ImGui::PushStyleColor(ImGuiCol_Text, color(it->is_error ? palette::danger : palette::text_dim));
    ImGui::TextWrapped("%s  %s", it->time.c_str(), it->text.c_str());
    ImGui::PopStyleColor();
  }
  if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 4.0f) ImGui::SetScrollHereY(1.0f);
  ImGui::PopStyleVar();
  ImGui::EndChild();
  ImGui::PopStyleColor();

  ImGui::End();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(3);
}

class ShellApp final : public GuiApp {
 public:
  explicit ShellApp(std::unique_ptr<AppState> app) : app_(std::move(app)) {}

  void before_frame() override {
    if (fonts_language_changed(*app_)) install_fonts();
    frame_prepare(*app_, [](std::string_view text) { note_text(text); });
  }

  void raw_input_hook(WindowHost&) override { zoom_hook(*app_); }

  void update(WindowHost&) override {
    const WorkerStatus status = frame_begin(*app_);
    draw_show_view(*app_, status);
    frame_end(*app_);
  }

  std::array<float, 4> clear_color() const override { return {8 / 255.0f, 8 / 255.0f, 8 / 255.0f, 180 / 255.0f}; }

 private:
  std::unique_ptr<AppState> app_;
};

}  // namespace

std::unique_ptr<GuiApp> create_app(WindowHost& host, LaunchOptions launch) {
  apply_theme();
  return std::make_unique<ShellApp>(new_app(host, std::move(launch)));
}

}  // namespace orvane
