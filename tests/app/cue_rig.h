#pragma once

// An application state for the cue table's tests: no window, a clock the
// test moves (the undo history's too), the settings file in a temporary
// folder, and the worker's end of the command channel kept by the test, so
// that every command the table sends can be read back.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/app_state.h"
#include "show/cue.h"
#include "support/temp_dir.h"
#include "worker/commands.h"
#include "worker/worker.h"

namespace orvane::test {

class CueRig {
 public:
  CueRig() {
    auto [sender, receiver] = make_command_channel();
    worker_ = std::move(receiver);
    app.worker.emplace(WorkerHandle(std::move(sender), std::make_shared<SharedWorkerStatus>(), std::thread()));
    app.settings_file = dir / "settings.json";
    app.env.now = [this] { return now; };
    app.undo_history.clock = [this] { return now; };
  }

  // The commands sent since the last call, oldest first.
  std::vector<WorkerCommand> sent() {
    std::vector<WorkerCommand> out;
    WorkerCommand command;
    while (worker_.try_recv(command) == RecvStatus::Value) {
      if (command.get_if<WorkerCommand::Stop>()) continue;
      out.push_back(std::move(command));
    }
    return out;
  }

  // The ids of the cue list, in order.
  std::vector<std::string> ids() const {
    std::vector<std::string> out;
    for (const Cue& c : app.settings.cues) out.push_back(c.id);
    return out;
  }

  Cue* cue(const std::string& id) {
    for (Cue& c : app.settings.cues) {
      if (c.id == id) return &c;
    }
    return nullptr;
  }

  void advance(std::chrono::milliseconds d) { now += d; }

  TempDir dir;
  AppTime now = AppClock::now();
  AppState app;

 private:
  CommandReceiver worker_;
};

// A cue with an id of the test's choosing.
inline Cue make_cue(const std::string& id, const std::string& time, Action action = Action::Column) {
  Cue c = new_cue();
  c.id = id;
  c.time = time;
  c.action = action;
  return c;
}

// The texts of the status lines among `commands`.
inline std::vector<std::string> log_texts(const std::vector<WorkerCommand>& commands) {
  std::vector<std::string> out;
  for (const WorkerCommand& c : commands) {
    if (const auto* log = c.get_if<WorkerCommand::Log>()) out.push_back(log->text);
  }
  return out;
}

// The cue lists among `commands`, as id lists.
inline std::vector<std::vector<std::string>> sent_lists(const std::vector<WorkerCommand>& commands) {
  std::vector<std::vector<std::string>> out;
  for (const WorkerCommand& c : commands) {
    if (const auto* list = c.get_if<WorkerCommand::CueList>()) {
      std::vector<std::string> ids;
      for (const Cue& cue : list->cues) ids.push_back(cue.id);
      out.push_back(std::move(ids));
    }
  }
  return out;
}

// The ids of the cues fired by hand among `commands`.
inline std::vector<std::string> fired(const std::vector<WorkerCommand>& commands) {
  std::vector<std::string> out;
  for (const WorkerCommand& c : commands) {
    if (const auto* fire = c.get_if<WorkerCommand::FireCue>()) out.push_back(fire->cue.id);
  }
  return out;
}

}  // namespace orvane::test
