#pragma once

// An application state without a worker thread, whose worker commands the
// test reads, with a window that records its redraw requests and a clock
// that only moves when told; and small Arena saves (.avc) written the way
// Arena lays them out.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/app_rig.h"
#include "app/app_state.h"
#include "support/temp_dir.h"
#include "support/this_system.h"

namespace orvane::test {

struct CommandRig {
  CommandRig() {
    auto [sender, commands] = make_command_channel();
    receiver = std::move(commands);
    app.worker.emplace(std::move(sender), std::make_shared<SharedWorkerStatus>(), std::thread());
    app.window = &window;
    app.settings_file = dir / "settings.json";
    app.env.now = [this] { return clock.now; };
    app.env.dialogs = dialogs;
  }

  // Every command sent since the last call.
  std::vector<WorkerCommand> take() {
    std::vector<WorkerCommand> out;
    WorkerCommand command;
    while (receiver.try_recv(command) == RecvStatus::Value) out.push_back(std::move(command));
    return out;
  }
  template <class T>
  static std::size_t count(const std::vector<WorkerCommand>& commands) {
    std::size_t n = 0;
    for (const WorkerCommand& c : commands) n += c.get_if<T>() ? 1 : 0;
    return n;
  }
  static std::vector<std::string> log_lines(const std::vector<WorkerCommand>& commands) {
    std::vector<std::string> lines;
    for (const WorkerCommand& c : commands) {
      if (const auto* log = c.get_if<WorkerCommand::Log>()) lines.push_back(log->text);
    }
    return lines;
  }

  TempDir dir;
  FakeWindow window;
  ManualClock clock;
  std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
  CommandReceiver receiver;
  AppState app;
};

// One SMPTE clip of a save.
struct SaveClip {
  std::uint32_t deck = 1;
  std::uint32_t layer = 1;
  std::uint32_t column = 1;
  double offset = 0;   // ms
  double length = 0;   // ms
  std::string name;
  int transport = 2;   // 2: SMPTE on LTC 1, 3: on LTC 2
};

// A save holding the clips, deck by deck, as Arena writes them.
inline std::string avc_text(const std::vector<SaveClip>& clips) {
  std::map<std::uint32_t, std::string> decks;
  for (const SaveClip& c : clips) {
    std::string& s = decks[c.deck];
    s += "<Clip name=\"Clip\" layerIndex=\"" + std::to_string(c.layer - 1) + "\" columnIndex=\"" +
         std::to_string(c.column - 1) + "\" uniqueId=\"7\">\n";
    s += "  <Params name=\"Params\"><Param name=\"Name\" T=\"STRING\" value=\"" + c.name + "\"/></Params>\n";
    s += "  <Transport name=\"Transport\">\n";
    s += "    <ParamChoice name=\"TransportType\" value=\"" + std::to_string(c.transport) + "\"/>\n";
    s += "    <PhaseSourceSMPTE name=\"SMPTE\"><Params><Param name=\"Offset\" value=\"" + std::to_string(c.offset) +
         "\"/></Params></PhaseSourceSMPTE>\n";
    s += "    <ValueRange name=\"minMax\" min=\"0\" max=\"" + std::to_string(c.length) + "\"/>\n";
    s += "  </Transport>\n</Clip>\n";
  }
  std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Composition name=\"Show\">\n<Decks>\n";
  for (const auto& [deck, body] : decks) {
    text += "<Deck name=\"Deck\" deckIndex=\"" + std::to_string(deck - 1) + "\">\n" + body + "</Deck>\n";
  }
  return text + "</Decks>\n</Composition>\n";
}

// Waits for the window's running save read and puts its result in, as the
// frame loop does (without the loop's other work).
inline void await_save_read(AppState& app) {
  ASSERT_TRUE(app.arena_save && app.arena_save->read_job) << "no save read running";
  ArenaSaveWindow& window = *app.arena_save;
  SaveRead read;
  ASSERT_EQ(window.read_job->recv_for(read, std::chrono::seconds(10)), RecvStatus::Value);
  window.read_job.reset();
  apply_save_read(window, std::move(read), window.read_kind, app.now());
}

// Writes the save and dates it `age` in the past (Arena's reload waits for a
// file at least a second old).
inline void write_save(const std::filesystem::path& path, const std::vector<SaveClip>& clips,
                       std::chrono::milliseconds age = std::chrono::seconds(10)) {
  write_file(path, avc_text(clips));
  set_modified_time(path, std::filesystem::file_time_type::clock::now() - age);
}

}  // namespace orvane::test
