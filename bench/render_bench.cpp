// What a drawn frame costs. The busiest screen is the option popup over a level (scene sprites,
// two skeletons, the popup's images and texts, the banner):
//   Render/BusyScreenBuild       the game's own share: draw list, layout, meshes, batching, no
//                                rasteriser, the world stepping a frame between draws (not timed,
//                                so the draw list is built anew each time); baseline: writing the
//                                same vertices in a bare loop.
//   Render/SoftwareFrame         the whole frame with SDL's software renderer at 540x1140;
//                                baseline: bare SDL software calls, a background and 100 blended quads.
//   Render/WindowFrame           the whole frame in a window with SDL's accelerated renderer (OpenGL;
//                                llvmpipe under xvfb-run), presented; baseline: the same frame's SDL
//                                calls, recorded and replayed bare in the same window, interleaved;
//                                triangles: the frame with every vector sprite drawn as triangles
//                                (as before they were baked), interleaved with the baked one.
// Counters: triangles and batches per frame, heap allocations per frame (0 is the goal).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/AdOverlayTracker.h"
#include "app/PlaySession.h"
#include "app/ScriptRunner.h"
#include "platform/backend/GameWindow.h"
#include "platform/backend/Snapshot.h"
#include "platform/backend/TextFont.h"
#include "platform/core/World.h"
#include "support/AllocationCount.h"

namespace {

constexpr int kWidth = 540, kHeight = 1140;

// A headless session of the first level, stopped with the option popup open.
struct BusyScreen {
  std::string data = "/tmp/dravik-bench-render-" + std::to_string(::getpid());
  std::unique_ptr<app::PlaySession> session;
  std::unique_ptr<app::AdOverlayTracker> ads;

  BusyScreen() {
    app::PlayOptions o;
    o.headless = true;
    o.data_dir = data;
    o.content_dir = DRAVIK_BENCH_CONTENT_DIR;
    app::SessionProblem problem;
    session = app::PlaySession::open(o, problem);
    if (!session) return;
    ads = std::make_unique<app::AdOverlayTracker>(*session);
    eng::World& world = session->world();
    while (world.time() < 40 && !app::find_active_component(world, "ChooseStagePopup")) {
      session->advance_frame();
      ads->update();
    }
    for (int i = 0; i < 60; ++i) session->advance_frame();  // the popup has slid in
    ads->update();
  }
  ~BusyScreen() {
    session.reset();
    std::filesystem::remove_all(data);
  }
};

void count_frame(benchmark::State& state, const eng::FrameStats& stats, std::uint64_t allocations) {
  state.counters["triangles"] = stats.triangles;
  state.counters["batches"] = stats.batches;
  state.counters["screens"] = stats.pixels / (kWidth * kHeight);  // pixels covered, in screens
  state.counters["baked"] = stats.baked_sprites;
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

void BM_BusyScreenBuild(benchmark::State& state) {
  BusyScreen screen;
  std::string error;
  auto target = eng::OffscreenTarget::open(kWidth, kHeight, eng::TextFont::find().file, error);
  if (!screen.session || !target) return state.SkipWithError("no session or target");
  target->renderer().set_submit(false);
  eng::World& world = screen.session->world();
  target->renderer().draw(world, screen.ads->overlay());  // caches filled
  std::uint64_t allocations = 0, step_allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const auto before_step = bench::allocation_count();
    screen.session->advance_frame();
    step_allocations += bench::allocation_count() - before_step;
    state.ResumeTiming();
    const auto before = bench::allocation_count();
    target->renderer().draw(world, screen.ads->overlay());
    allocations += bench::allocation_count() - before;
  }
  count_frame(state, target->renderer().stats(), allocations);
  state.counters["step_allocs/frame"] =
      benchmark::Counter(static_cast<double>(step_allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BusyScreenBuild)->Name("Render/BusyScreenBuild")->Unit(benchmark::kMicrosecond);

void BM_BusyScreenBuildBaseline(benchmark::State& state) {
  // The same number of vertices as the busy screen makes, written once each by a bare loop.
  BusyScreen screen;
  std::string error;
  auto target = eng::OffscreenTarget::open(kWidth, kHeight, eng::TextFont::find().file, error);
  if (!screen.session || !target) return state.SkipWithError("no session or target");
  target->renderer().set_submit(false);
  target->renderer().draw(screen.session->world(), screen.ads->overlay());
  const int triangles = target->renderer().stats().triangles;
  std::vector<SDL_Vertex> vertices(static_cast<std::size_t>(triangles) * 3);
  float x = 0;
  for (auto _ : state) {
    for (auto& v : vertices) {
      v.position = {x, x * 0.5f};
      v.color = {255, 255, 255, 255};
      v.tex_coord = {0, 0};
      x += 0.25f;
    }
    benchmark::DoNotOptimize(vertices.data());
  }
  state.counters["triangles"] = triangles;
}
BENCHMARK(BM_BusyScreenBuildBaseline)->Name("Render/BusyScreenBuild/baseline")->Unit(benchmark::kMicrosecond);

// A full-screen background and 100 blended 60x60 quads, as bare SDL calls.
void bare_quads(SDL_Renderer* r, int w, int h) {
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(r, 40, 40, 60, 255);
  SDL_RenderClear(r);
  std::vector<SDL_Vertex> v;
  std::vector<int> idx;
  for (int i = 0; i < 100; ++i) {
    const float x = static_cast<float>((i * 53) % (w - 60)), y = static_cast<float>((i * 97) % (h - 60));
    const int base = static_cast<int>(v.size());
    const SDL_Color c{static_cast<Uint8>(i * 2), 128, 200, 160};
    v.push_back({{x, y}, c, {0, 0}});
    v.push_back({{x + 60, y}, c, {0, 0}});
    v.push_back({{x + 60, y + 60}, c, {0, 0}});
    v.push_back({{x, y + 60}, c, {0, 0}});
    idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  SDL_RenderGeometry(r, nullptr, v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size()));
}

void BM_SoftwareFrame(benchmark::State& state) {
  BusyScreen screen;
  std::string error;
  auto target = eng::OffscreenTarget::open(kWidth, kHeight, eng::TextFont::find().file, error);
  if (!screen.session || !target) return state.SkipWithError("no session or target");
  eng::World& world = screen.session->world();
  target->draw(world, screen.ads->overlay());
  for (auto _ : state) target->draw(world, screen.ads->overlay());
  count_frame(state, target->renderer().stats(), 0);
}
BENCHMARK(BM_SoftwareFrame)->Name("Render/SoftwareFrame")->Unit(benchmark::kMillisecond);

void BM_SoftwareFrameBaseline(benchmark::State& state) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
  for (auto _ : state) {
    bare_quads(r, kWidth, kHeight);
    SDL_RenderPresent(r);
  }
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(surface);
}
BENCHMARK(BM_SoftwareFrameBaseline)->Name("Render/SoftwareFrame/baseline")->Unit(benchmark::kMillisecond);

// Whole frames in a window: needs a display (run the benchmarks under xvfb-run). One of the game's
// frames is recorded call by call; the pair then alternates the game's frame and the bare replay
// of its SDL calls in the same window and renderer (same vsync, triangles and pixels), timing one
// side each, so both see the same machine at the same moments.
struct WindowPair {
  BusyScreen screen;
  std::unique_ptr<eng::GameWindow> window;
  eng::RecordedFrame recorded;
  std::string error;

  WindowPair() {
    eng::WindowOptions options;
    options.vsync = false;  // the frame's cost, not the display's rate, on both sides
    window = eng::GameWindow::open(options, error);
    if (!screen.session || !window) return;
    eng::World& world = screen.session->world();
    window->present(world, screen.ads->overlay());  // caches filled
    window->renderer().record_next_draw(recorded);
    window->present(world, screen.ads->overlay());
  }
  void game_frame() {
    window->present(screen.session->world(), screen.ads->overlay());
    // Reading one pixel back waits until the frame is really drawn.
    benchmark::DoNotOptimize(window->capture_pixel(kWidth / 2, kHeight / 2));
  }
  void bare_frame() {
    recorded.replay();
    window->show();
    benchmark::DoNotOptimize(window->capture_pixel(kWidth / 2, kHeight / 2));
  }
  void label(benchmark::State& state) {
    state.SetLabel(window->renderer_name() + (window->vsync() ? ", vsync" : ", no vsync"));
    state.counters["sdl_calls"] = static_cast<double>(recorded.call_count());
  }
};

void BM_WindowFrame(benchmark::State& state) {
  WindowPair pair;
  if (!pair.window || !pair.screen.session) return state.SkipWithError(("no window: " + pair.error).c_str());
  pair.label(state);
  for (auto _ : state) {
    state.PauseTiming();
    pair.bare_frame();
    state.ResumeTiming();
    pair.game_frame();
  }
  count_frame(state, pair.window->renderer().stats(), 0);
}
BENCHMARK(BM_WindowFrame)->Name("Render/WindowFrame")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WindowFrameBaseline(benchmark::State& state) {
  WindowPair pair;
  if (!pair.window || !pair.screen.session) return state.SkipWithError(("no window: " + pair.error).c_str());
  pair.label(state);
  for (auto _ : state) {
    state.PauseTiming();
    pair.game_frame();
    state.ResumeTiming();
    pair.bare_frame();
  }
  count_frame(state, pair.window->renderer().stats(), 0);
}
BENCHMARK(BM_WindowFrameBaseline)->Name("Render/WindowFrame/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();

// The game's frame as it was before vector sprites were baked: every sprite as triangles,
// interleaved with the frame from bakes in the same window. Both sides are timed; the counters
// give each side's median and their ratio, taken at the same moments of a busy machine.
void BM_WindowFrameTriangles(benchmark::State& state) {
  WindowPair pair;
  if (!pair.window || !pair.screen.session) return state.SkipWithError(("no window: " + pair.error).c_str());
  pair.label(state);
  eng::FrameRenderer& renderer = pair.window->renderer();
  std::vector<double> baked, triangles;
  auto timed = [&](std::vector<double>& into) {
    const auto start = std::chrono::steady_clock::now();
    pair.game_frame();
    into.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  };
  for (auto _ : state) {
    state.PauseTiming();
    renderer.set_sprite_baking(true);
    timed(baked);
    renderer.set_sprite_baking(false);
    state.ResumeTiming();
    timed(triangles);
  }
  count_frame(state, renderer.stats(), 0);
  renderer.set_sprite_baking(true);
  auto median = [](std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  const double b = median(baked), t = median(triangles);
  state.counters["baked_ms"] = b;
  state.counters["triangles_ms"] = t;
  state.counters["baked/triangles"] = t > 0 ? b / t : 0;
}
BENCHMARK(BM_WindowFrameTriangles)->Name("Render/WindowFrame/triangles")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
