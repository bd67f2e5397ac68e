/*
 * Tests the worker's command type and its channel, and the status log that the worker keeps both
 * in memory and in the log file. The variant test pins the order of the command alternatives. The
 * channel tests check per-sender order, the report once every sender is gone, and a failed send
 * once the receiver has closed. The log test pushes one line more than the ring holds and compares
 * the ring and the file line by line.
 */
#include "worker/commands.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <thread>

#include "logfile/log_file.h"
#include "support/temp_dir.h"

namespace orvane {
namespace {

// Pins each alternative's index in the variant, so a reordering of the alternatives fails here.
TEST(WorkerCommand, VariantsInOrder) {
  EXPECT_EQ(WorkerCommand(WorkerCommand::Timecode{}).value.index(), 0u);
  EXPECT_EQ(WorkerCommand(WorkerCommand::CueList{}).value.index(), 1u);
  EXPECT_EQ(WorkerCommand(WorkerCommand::Options{}).value.index(), 2u);
  EXPECT_EQ(WorkerCommand(WorkerCommand::ArenaTarget{}).value.index(), 3u);
  EXPECT_EQ(WorkerCommand(WorkerCommand::FireCue{}).value.index(), 4u);
  EXPECT_EQ(WorkerCommand(WorkerCommand::SetListening{}).value.index(), 5u);
  EXPECT_EQ(WorkerCommand(WorkerCommand::FrameRate{}).value.index(), 6u);
  EXPECT_EQ(WorkerCommand(WorkerCommand::DeckNames{}).value.index(), 7u);
  EXPECT_EQ(WorkerCommand(WorkerCommand::Log{}).value.index(), 8u);
  EXPECT_EQ(WorkerCommand(WorkerCommand::Stop{}).value.index(), 9u);
}

TEST(CommandChannel, ManySendersKeepTheirOrderAndTheEndIsSeen) {
  auto [tx, rx] = make_command_channel();
  constexpr int kSenders = 4;
  constexpr std::uint32_t kFrames = 2000;
  std::vector<std::thread> threads;
  for (int s = 0; s < kSenders; ++s) {
    threads.emplace_back([tx = tx, s] {
      for (std::uint32_t f = 0; f < kFrames; ++f) {
        // The input field carries the sender's number and the frames field its running count,
        // which is read back below as input and frames.
        tx.send(WorkerCommand::Timecode{static_cast<std::uint64_t>(s), 0, 0, 0, f, false});
      }
    });
  }
  // Drops the original sender, so once the threads finish no sender is left and recv drains the
  // queue and then ends.
  tx.reset();
  for (auto& t : threads) t.join();

  std::vector<std::uint32_t> next(kSenders, 0);
  WorkerCommand cmd;
  int received = 0;
  while (rx.recv(cmd) == RecvStatus::Value) {
    const auto* tc = cmd.get_if<WorkerCommand::Timecode>();
    ASSERT_NE(tc, nullptr);
    // Order holds per sender only. How the senders interleave is left open.
    EXPECT_EQ(tc->frames, next[tc->input]++);
    ++received;
  }
  EXPECT_EQ(received, kSenders * static_cast<int>(kFrames));
  // Every sender gone: the receiver reports it.
  EXPECT_EQ(rx.try_recv(cmd), RecvStatus::Disconnected);
}

TEST(CommandChannel, SendFailsOnceTheWorkerIsGone) {
  auto [tx, rx] = make_command_channel();
  EXPECT_TRUE(tx.send(WorkerCommand::Log{"x", false}));
  // After the receiver closes, send reports failure instead of queueing.
  rx.close();
  EXPECT_FALSE(tx.send(WorkerCommand::Stop{}));
}

TEST(PushStatusLog, RingKeepsNewest200AndTheFileKeepsAll) {
  test::TempDir dir;
  auto path = open_log(dir.path(), 10, "h");
  ASSERT_TRUE(path.ok());
  SharedWorkerStatus shared;
  {
    std::lock_guard<std::mutex> lock(shared.mutex);
    // Pushes 201 lines, marking every third one (0, 3, 6 and so on) as an error, under the status
    // mutex.
    for (int i = 0; i < 201; ++i) push_status_log(shared.status, "line " + std::to_string(i), i % 3 == 0);
  }
  // Closes the log before the file is read back.
  close_log();

  const WorkerStatus status = shared.snapshot();
  ASSERT_EQ(status.log.size(), kStatusLogCapacity);
  EXPECT_EQ(status.log.front().text, "line 200");  // newest first
  EXPECT_EQ(status.log.back().text, "line 1");     // line 0 pushed out
  // 199 is not a multiple of 3, while 198 is.
  EXPECT_FALSE(status.log[1].is_error);            // line 199
  EXPECT_TRUE(status.log[2].is_error);             // line 198
  EXPECT_TRUE(std::regex_match(status.log.front().time, std::regex("\\d\\d:\\d\\d:\\d\\d")));

  std::istringstream in(test::read_file(*path));
  std::string line;
  std::getline(in, line);  // header
  for (int i = 0; i < 201; ++i) {
    ASSERT_TRUE(std::getline(in, line));
    const std::string tag = i % 3 == 0 ? "ERR " : "    ";
    // Past the first 12 characters each file line holds a space, a four-character tag ("ERR " or
    // blanks), a space and the text, for all 201 lines in push order.
    EXPECT_EQ(line.substr(12), " " + tag + " line " + std::to_string(i));
  }
}

}  // namespace
}  // namespace orvane
