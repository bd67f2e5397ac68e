// The window's start and footprint: the real program under a private X
// server, with every language's fonts installed on the machine.
//  - BM_LaunchToFirstFrame: from starting the process until its window is
//    shown, which the host does right after the first frame is drawn.
//  - BM_ResidentMemory: resident memory after 10 s with the window open,
//    and the part of it that is the software GL driver of the test X server
//    (Mesa llvmpipe; a machine with a GPU driver has none of it).
//  - BM_FontRebuild: building the fonts again for another language, which
//    the window does between two frames (the show runs on in the worker).
//  - BM_FontBuildShowCharacters/S: building the fonts for a show whose texts
//    hold 40,000 distinct CJK and Hangul characters, at S framebuffer pixels
//    per point (S in percent); the counters give the atlas's size and how
//    many of the show's characters it holds.
// ORVANE_BENCH_PROGRAM names another build of the program to measure.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "app/program.h"
#include "i18n/tr.h"
#include "support/many_characters.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"
#include "theme/fonts.h"
#include "theme/theme.h"

namespace orvane {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::string program() {
  const char* other = std::getenv("ORVANE_BENCH_PROGRAM");
  return other && *other ? other : test::program_path();
}

test::Xvfb& xvfb() {
  static test::Xvfb* x = new test::Xvfb();
  return *x;
}

// A show in Japanese with labels in several scripts.
void write_show(const test::TempDir& dir) {
  std::ostringstream s;
  s << "{\"lang\": \"ja\", \"cues\": [";
  for (int i = 0; i < 40; ++i) {
    s << (i ? "," : "") << "{\"id\": \"c" << i << "\", \"num\": \"" << i + 1 << "\", \"time\": \"00:0" << i / 10
      << ":" << (i % 10) * 5 << "0:00\", \"label\": \"第" << i + 1 << "幕 Scène " << i << " 장면\"}";
  }
  s << "]}\n";
  test::write_file(dir / "settings.json", s.str());
}

bool window_shown(Display* display, Window w) {
  XWindowAttributes attrs;
  if (!XGetWindowAttributes(display, w, &attrs) || attrs.map_state != IsViewable) return false;
  char* name = nullptr;
  bool match = false;
  if (XFetchName(display, w, &name) && name) {
    match = std::string(name) == "Orvane";
    XFree(name);
  }
  return match;
}

bool any_window_shown(Display* display) {
  Window root_return, parent;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root_return, &parent, &children, &count)) return false;
  bool found = false;
  for (unsigned int i = 0; i < count && !found; ++i) found = window_shown(display, children[i]);
  if (children) XFree(children);
  return found;
}

struct Started {
  std::unique_ptr<test::Program> process;
  double seconds = 0;
};

Started start(const test::TempDir& dir) {
  Display* display = XOpenDisplay(xvfb().display().c_str());
  Started s;
  const auto t0 = Clock::now();
  s.process = std::make_unique<test::Program>(
      std::vector<std::string>{"--settings", (dir / "settings.json").string()},
      std::map<std::string, std::optional<std::string>>{{"DISPLAY", xvfb().display()},
                                                        {"HOME", dir.path().string()},
                                                        {"XDG_CONFIG_HOME", (dir / "config").string()}});
  while (display && !any_window_shown(display) && Clock::now() - t0 < 30s) std::this_thread::sleep_for(1ms);
  s.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  if (display) XCloseDisplay(display);
  return s;
}

void stop(Started& s) {
  s.process->signal(SIGTERM);
  s.process->wait(20s);
}

void BM_LaunchToFirstFrame(benchmark::State& state) {
  if (program().empty() || !xvfb().running()) {
    state.SkipWithError("no program or no X server");
    return;
  }
  test::TempDir dir;
  write_show(dir);
  for (auto _ : state) {
    Started s = start(dir);
    state.SetIterationTime(s.seconds);
    stop(s);
  }
}
BENCHMARK(BM_LaunchToFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Resident kB of the mappings whose name contains one of `parts`.
long resident_kb(pid_t pid, std::initializer_list<const char*> parts) {
  std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
  std::string line;
  bool counted = false;
  long total = 0;
  while (std::getline(smaps, line)) {
    if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < 17) {
      counted = false;
      for (const char* p : parts) counted = counted || line.find(p) != std::string::npos;
    } else if (counted && line.rfind("Rss:", 0) == 0) {
      total += std::atol(line.c_str() + 4);
    }
  }
  return total;
}

void BM_ResidentMemory(benchmark::State& state) {
  if (program().empty() || !xvfb().running()) {
    state.SkipWithError("no program or no X server");
    return;
  }
  test::TempDir dir;
  write_show(dir);
  for (auto _ : state) {
    Started s = start(dir);
    std::this_thread::sleep_for(10s);
    const pid_t pid = s.process->pid();
    state.counters["rss_MB"] = static_cast<double>(resident_kb(pid, {""})) / 1024.0;
    state.counters["gl_driver_MB"] = static_cast<double>(resident_kb(pid, {"libLLVM", "swrast_dri", "libgallium"})) / 1024.0;
    state.counters["font_files_MB"] = static_cast<double>(resident_kb(pid, {"/usr/share/fonts/"})) / 1024.0;
    state.counters["heap_MB"] = static_cast<double>(resident_kb(pid, {"[heap]"})) / 1024.0;
    stop(s);
  }
}
BENCHMARK(BM_ResidentMemory)->Iterations(1)->Unit(benchmark::kSecond);

void BM_FontRebuild(benchmark::State& state) {
  ImGuiContext* context = ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;
  const Language saved = current_language();
  apply_theme();
  build_fonts_if_needed();
  const Language languages[] = {Language::Japanese, Language::English, Language::Korean,
                                Language::SimplifiedChinese, Language::Vietnamese, Language::TraditionalChinese};
  std::size_t i = 0;
  for (auto _ : state) {
    set_language(languages[i++ % 6]);
    install_fonts();
    build_fonts_if_needed();
  }
  set_language(saved);
  ImGui::DestroyContext(context);
}
BENCHMARK(BM_FontRebuild)->Iterations(12)->Unit(benchmark::kMillisecond);

void BM_FontBuildShowCharacters(benchmark::State& state) {
  constexpr std::size_t count = 40'000;
  const float scale = static_cast<float>(state.range(0)) / 100.0f;
  const Language saved = current_language();
  set_language(Language::TraditionalChinese);
  const std::vector<char32_t> chars = test::many_distinct_characters(count);
  const std::string text = test::many_distinct_characters_text(count);
  int width = 0, height = 0;
  std::size_t drawable = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ImGuiContext* context = ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    apply_theme();
    set_font_pixel_scale(scale, true);
    note_text(text);
    state.ResumeTiming();
    build_fonts_if_needed();
    state.PauseTiming();
    width = ImGui::GetIO().Fonts->TexWidth;
    height = ImGui::GetIO().Fonts->TexHeight;
    drawable = 0;
    for (char32_t c : chars) drawable += family_has_glyph(FontFamily::Proportional, c) ? 1 : 0;
    ImGui::DestroyContext(context);
    state.ResumeTiming();
  }
  state.counters["atlas_width"] = width;
  state.counters["atlas_height"] = height;
  state.counters["show_glyphs"] = static_cast<double>(drawable);
  set_language(saved);
}
BENCHMARK(BM_FontBuildShowCharacters)
    ->Arg(100)
    ->Arg(200)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvane
