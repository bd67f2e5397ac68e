#pragma once

// An application state for panel tests: the worker is a command channel the
// test reads, audio comes from a scripted service, the clock moves only when
// told and the settings file lives in a temp folder. Panels are drawn into
// one plain window through the UI driver.

#include <gtest/gtest.h>
#include <imgui.h>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "app/app_rig.h"
#include "support/fake_arena.h"
#include "support/temp_dir.h"
#include "support/ui/ui_driver.h"

namespace orvane::test {

// A full-screen window holding what `body` draws.
inline std::function<void()> in_window(std::function<void()> body) {
  return [body = std::move(body)] {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("##panel-test", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
    body();
    ImGui::End();
  };
}

struct PanelRig {
  PanelRig() : PanelRig(std::vector<FakeCapture::Device>{{"Main In", 2}, {"Second In", 4}}) {}
  explicit PanelRig(std::vector<FakeCapture::Device> devices)
      : capture(std::make_shared<FakeCapture>(std::move(devices))) {
    auto [tx, rx] = make_command_channel();
    commands_rx = std::move(rx);
    app = std::make_unique<AppState>();
    app->worker.emplace(std::move(tx), std::make_shared<SharedWorkerStatus>(), std::thread());
    app->settings_file = dir / "settings.json";
    app->window = &window;
    app->env.capture = capture;
    app->env.now = [this] { return clock.now; };
    app->ltc_stats = {std::make_shared<LtcStats>(), std::make_shared<LtcStats>()};
    app->listening_since = clock.now;
    app->frame_count = 3;
    // Deck reads go to a port where nothing listens unless a test says
    // otherwise.
    app->settings.opts.restPort = free_tcp_port();
  }
  ~PanelRig() { app.reset(); }

  // The commands sent since the last call, in order.
  std::vector<WorkerCommand> take_commands() {
    std::vector<WorkerCommand> out;
    WorkerCommand c;
    while (commands_rx.try_recv(c) == RecvStatus::Value) out.push_back(std::move(c));
    return out;
  }
  template <class T>
  static std::vector<T> only(const std::vector<WorkerCommand>& commands) {
    std::vector<T> out;
    for (const WorkerCommand& c : commands) {
      if (const T* t = c.get_if<T>()) out.push_back(*t);
    }
    return out;
  }
  std::vector<std::string> log_lines() {
    std::vector<std::string> out;
    for (const auto& l : only<WorkerCommand::Log>(take_commands())) out.push_back(l.text);
    return out;
  }

  // Waits for the running device listing and takes its result, as the frame
  // loop does.
  void take_device_list() {
    ASSERT_TRUE(app->device_list_job);
    std::vector<InputDevice> devices;
    ASSERT_EQ(app->device_list_job->recv_for(devices, std::chrono::seconds(10)), RecvStatus::Value);
    app->input_devices = std::move(devices);
    app->device_list_job.reset();
  }

  TempDir dir;
  FakeWindow window;
  ManualClock clock;
  std::shared_ptr<FakeCapture> capture;
  CommandReceiver commands_rx;
  std::unique_ptr<AppState> app;
};

}  // namespace orvane::test
