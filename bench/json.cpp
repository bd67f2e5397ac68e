// Reading and writing a 10,000-cue show (about 3 MB): our JSON module against
// nlohmann-json on the same text, in one run. Throughput is reported as
// bytes_per_second.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "json/reader.h"
#include "json/value.h"
#include "json/writer.h"
#include "show/cue.h"

namespace {

// Cue times step 13 frames at 25 fps and are split into hours, minutes, seconds and frames; for i
// = 9999, f = 129987 gives 01:26:39:12.
std::vector<orvane::Cue> make_show(int n) {
  std::vector<orvane::Cue> cues;
  cues.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    orvane::Cue c = orvane::new_cue();
    c.num = std::to_string(i + 1);
    const int f = i * 13;
    char t[32];
    std::snprintf(t, sizeof t, "%02d:%02d:%02d:%02d", (f / 90000) % 24, (f / 1500) % 60, (f / 25) % 60, f % 25);
    c.time = t;
    c.action = static_cast<orvane::Action>(i % 4);
    c.deck = static_cast<std::uint32_t>(1 + i % 3);
    c.deckName = i % 5 == 0 ? "Main deck" : "";
    c.layer = static_cast<std::uint32_t>(1 + i % 8);
    c.column = static_cast<std::uint32_t>(1 + i % 40);
    c.label = "Scene " + std::to_string(i) + " — chorus";
    // Every third cue gets two layer ends, one with an empty time, so empty strings go through
    // both writer and reader.
    if (i % 3 == 0) c.ends = {{2, "00:10:00:00"}, {3, ""}};
    // Fade-ins cycle through 0, 0.25 … 1.5 in steps of seven cues.
    c.fadeIn = static_cast<float>(i % 7) * 0.25f;
    c.fadeOut = 0.1f;
    cues.push_back(std::move(c));
  }
  return cues;
}

// Built once in a function-local static, so every parse benchmark reads the same text and its cost
// is left out of their timings.
const std::string& show_text() {
  static const std::string text = [] {
    orvane::json::Writer w(true);
    w.begin_object();
    w.key("format");
    w.string("tessmar-project");
    w.key("version");
    w.u64(1);
    w.key("cues");
    orvane::write_json(w, make_show(10000));
    w.end_object();
    return w.take();
  }();
  return text;
}

// Parses into the module's generic value; DoNotOptimize keeps the result from being discarded.
void BM_OurParse(benchmark::State& state) {
  const std::string& text = show_text();
  for (auto _ : state) {
    auto v = orvane::json::parse(text);
    benchmark::DoNotOptimize(v);
  }
  // Bytes counted as iterations times text size, which the library turns into bytes_per_second.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_OurParse)->Unit(benchmark::kMillisecond);

// Reads the cues straight into Cue objects instead of a generic tree, which is the path a project
// load takes.
void BM_OurReadCuesFromText(benchmark::State& state) {
  const std::string& text = show_text();
  for (auto _ : state) {
    auto cues = orvane::json::read_from_text<std::vector<orvane::Cue>>(text, [](orvane::json::Reader& r) {
      std::vector<orvane::Cue> out;
      r.read_object("struct Show", [&](std::string_view key) {
        if (key == "cues") {
          out = orvane::read_cue_list(r);
        } else {
          // Keys other than "cues", such as "format" and "version", are skipped so the read goes
          // on past them.
          r.skip();
        }
      });
      return out;
    });
    benchmark::DoNotOptimize(cues);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_OurReadCuesFromText)->Unit(benchmark::kMillisecond);

// The same text through nlohmann-json, for a like-for-like parse figure.
void BM_NlohmannParse(benchmark::State& state) {
  const std::string& text = show_text();
  for (auto _ : state) {
    auto v = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_NlohmannParse)->Unit(benchmark::kMillisecond);

// Writes only the cue array, not the wrapping object, so its byte count is a little smaller than
// show_text; the count is taken from the last pass.
void BM_OurWritePretty(benchmark::State& state) {
  const std::vector<orvane::Cue> cues = make_show(10000);
  std::size_t bytes = 0;
  for (auto _ : state) {
    orvane::json::Writer w(true);
    orvane::write_json(w, cues);
    bytes = w.str().size();
    benchmark::DoNotOptimize(w.str().data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_OurWritePretty)->Unit(benchmark::kMillisecond);

// The document is parsed once outside the loop so only dump(2), two-space indentation, is timed;
// its output may differ in size from ours.
void BM_NlohmannDumpPretty(benchmark::State& state) {
  const nlohmann::json doc = nlohmann::json::parse(show_text());
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out = doc.dump(2);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_NlohmannDumpPretty)->Unit(benchmark::kMillisecond);

}  // namespace
