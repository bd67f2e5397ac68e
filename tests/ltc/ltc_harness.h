#pragma once

// Runs our decoder over a signal and collects what it sends, with the sample
// position of each send.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ltc/decoder.h"
#include "support/ltc_fixture.h"
#include "worker/commands.h"

namespace orvane::test {

struct SentFrame {
  WorkerCommand::Timecode tc;
  // Index of the sample whose buffer produced the send (exact when fed one
  // sample at a time).
  std::int64_t pos = 0;
};

// Feeds one channel (mono samples) in blocks of `block` samples; the blocks
// after the first vary in size when `vary` is set, to show that decoding does
// not depend on where buffers split.
inline std::vector<SentFrame> run_ours(const std::vector<float>& samples, double fps, std::size_t block,
                                       bool vary = false) {
  auto [tx, rx] = make_command_channel();
  auto stats = std::make_shared<LtcStats>();
  AudioFeed feed = build_audio_feed({LtcInput{stats, 0, 0}}, fps, timecode_sink(tx));
  tx.reset();
  std::vector<SentFrame> sent;
  std::uint64_t seen = 0;
  std::size_t pos = 0;
  std::size_t turn = 0;
  while (pos < samples.size()) {
    std::size_t n = vary ? 1 + (turn * 7919 + 13) % (2 * block) : block;
    ++turn;
    n = std::min(n, samples.size() - pos);
    feed_ltc_samples(feed, samples.data() + pos, n, 1);
    pos += n;
    const std::uint64_t decoded = stats->frames_decoded.load();
    while (seen < decoded) {
      WorkerCommand cmd;
      if (rx.try_recv(cmd) != RecvStatus::Value) break;
      sent.push_back(SentFrame{*cmd.get_if<WorkerCommand::Timecode>(), static_cast<std::int64_t>(pos) - 1});
      ++seen;
    }
  }
  return sent;
}

}  // namespace orvane::test
