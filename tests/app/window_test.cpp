// The game as the window draws it: frames drawn off-screen and in a window are checked by sampling
// pixels inside the rectangles the layout (and the pointer's hit test) gives the nodes, never by
// comparing whole images; and a session played through the window with the player's pointer is
// recorded and replays headless to the same trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "app/AppRun.h"
#include "app/InputRecorder.h"
#include "app/PlaySession.h"
#include "app/ScriptRunner.h"
#include "app/WindowDriver.h"
#include "game/gameplay/ChooseStagePopup.h"
#include "game/gameplay/ItemChooseButton.h"
#include "platform/backend/GameWindow.h"
#include "platform/backend/Snapshot.h"
#include "platform/backend/TextFont.h"
#include "platform/core/World.h"
#include "platform/data/Json.h"
#include "platform/render/Screen.h"
#include "platform/services/Device.h"
#include "platform/services/NotificationFile.h"
#include "platform/ui/Image.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiTree.h"

namespace app_test {
namespace {

struct Pixel {
  int x = 0, y = 0;
};

// The middle of a node's rectangle in device-screen pixels, y down (as a window event gives it).
eng::Vec2 screen_center(eng::Node& node) {
  const eng::Vec2 up = eng::node_screen_center(node);  // the pointer's screen: y up
  return {up.x, static_cast<float>(node.world().service<eng::Screen>().height) - up.y};
}

Pixel to_image(const eng::Snapshot& shot, eng::Vec2 screen_px) {
  const eng::Vec2 p = shot.letterbox.to_output(screen_px);
  return {static_cast<int>(p.x), static_cast<int>(p.y)};
}

int distance(eng::Rgba8 a, eng::Rgba8 b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

eng::Rgba8 rgba(eng::Color c) { return eng::to_rgba8(c); }

// The option buttons of the open option popup, or none.
std::vector<eng::Node*> open_options(eng::World& world) {
  std::vector<eng::Node*> out;
  auto* popup = dynamic_cast<Quorvel::Dravik::ChooseStagePopup*>(app::find_active_component(world, "ChooseStagePopup"));
  if (!popup) return out;
  for (const auto& ref : popup->Items())
    if (auto* b = ref.get(); b && b->node().active_in_hierarchy()) out.push_back(&b->node());
  return out;
}

class WindowTest : public AppRunTest {
 protected:
  [[nodiscard]] app::PlayOptions options(bool headless) const {
    app::PlayOptions o;
    o.headless = headless;
    o.data_dir = path(headless ? "replay-data" : "data");
    o.content_dir = DRAVIK_CONTENT_DIR;
    o.trace = path(headless ? "replay.jsonl" : "window.jsonl");
    return o;
  }
};

TEST_F(WindowTest, OffscreenFrameShowsTheLoadingBarTheAdTheBannerAndTheOptionsWhereTheyAre) {
  std::string error;
  auto target = eng::OffscreenTarget::open(540, 1140, eng::TextFont::find().file, error);
  ASSERT_TRUE(target) << error;
  ASSERT_EQ(target->renderer().font_error(), "");
  app::SessionProblem problem;
  auto session = app::PlaySession::open(options(true), problem);
  ASSERT_TRUE(session) << problem.message;
  eng::World& world = session->world();
  app::AdOverlayTracker ads(*session);
  auto run_to = [&](double t) {
    while (world.time() + 1e-9 < t) {
      session->advance_frame();
      ads.update();
    }
  };

  // The loading screen: the bar's fill is drawn in its own colour where its rectangle is.
  run_to(1.0);
  auto* slider = world.find_first<eng::Slider>();
  ASSERT_TRUE(slider && slider->fill_rect_.get());
  eng::Node& fill = *slider->fill_rect_.get();
  target->draw(world, ads.overlay());
  eng::Snapshot shot = target->snapshot();
  const Pixel f = to_image(shot, screen_center(fill));
  EXPECT_LT(distance(shot.at(f.x, f.y), rgba(fill.get_component<eng::Image>()->color())), 12);

  // The app-open ad covers everything while the simulation shows it.
  run_to(2.0);
  ASSERT_EQ(ads.overlay().fullscreen, "app_open");
  target->draw(world, ads.overlay());
  shot = target->snapshot();
  EXPECT_LT(distance(shot.at(f.x, f.y), rgba({0.08f, 0.09f, 0.13f, 1})), 24) << "the ad hides the bar";

  // The option popup: each option is drawn where the hit test finds it, over the scene behind.
  // The scene just before the popup opens, to tell the options from what is behind them.
  eng::Snapshot before;
  while (open_options(world).size() < 2 && world.time() < 40) {
    if (world.time() > 5) {
      target->draw(world, ads.overlay());
      before = target->snapshot();
    }
    run_to(world.time() + 0.25);
  }
  run_to(world.time() + 1.0);  // the popup has slid in
  const auto buttons = open_options(world);
  ASSERT_GE(buttons.size(), 2u);
  target->draw(world, ads.overlay());
  shot = target->snapshot();
  for (eng::Node* button : buttons) {
    SCOPED_TRACE(button->name());
    eng::Node* hit = eng::hit_test(world, eng::node_screen_center(*button));
    bool inside = false;
    for (eng::Node* n = hit; n; n = n->parent()) inside |= n == button;
    EXPECT_TRUE(inside) << "the pointer finds the option at its middle";
    const Pixel p = to_image(shot, screen_center(*button));
    EXPECT_GT(distance(shot.at(p.x, p.y), before.at(p.x, p.y)), 30) << "the option is drawn over the scene";
  }
  // The banner strip along the bottom, as the simulated service lays it out.
  ASSERT_TRUE(ads.overlay().banner);
  const eng::Rect b = ads.overlay().banner_rect;
  const Pixel s = to_image(shot, {b.x + 4, b.y + b.height - 4});
  EXPECT_LT(distance(shot.at(s.x, s.y), rgba({0.93f, 0.93f, 0.95f, 1})), 12);

  // The PNG is written.
  ASSERT_TRUE(target->save_png(path("frame.png"), error)) << error;
  EXPECT_GT(fs::file_size(path("frame.png")), 1000u);
}

// The size and place of the window titled "Dravik" as the X server has it ({} without one).
struct XGeometry {
  int x = -1, y = -1, width = 0, height = 0;
};
XGeometry x_geometry() {
  XGeometry g;
  FILE* in = ::popen("xwininfo -name Dravik 2>/dev/null", "r");
  if (!in) return g;
  char line[256];
  while (std::fgets(line, sizeof line, in)) {
    std::sscanf(line, " Absolute upper-left X: %d", &g.x);
    std::sscanf(line, " Absolute upper-left Y: %d", &g.y);
    std::sscanf(line, " Width: %d", &g.width);
    std::sscanf(line, " Height: %d", &g.height);
  }
  ::pclose(in);
  return g;
}

// F11 on an X server without a window manager (as under xvfb-run): the window covers the screen,
// and the second F11 gives it back its own size and place. The window has the game's icon.
// A process of its own (the WindowFullScreenUnderXvfb test): SDL does not always reconnect to X
// after a window of the same process has closed.
using WindowFullScreen = AppRunTest;
TEST_F(WindowFullScreen, CoversTheScreenAndComesBackWithoutAWindowManager) {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (!driver || std::string(driver) != "x11" || std::system("command -v xwininfo >/dev/null") != 0)
    GTEST_SKIP() << "needs an X display and xwininfo (the WindowFullScreenUnderXvfb test)";
  std::string error;
  eng::WindowOptions wo;
  wo.icon = fs::path(DRAVIK_CONTENT_DIR) / "Icon.svg";
  auto window = eng::GameWindow::open(wo, error);
  ASSERT_TRUE(window) << error;
  EXPECT_TRUE(window->has_icon());
  std::vector<eng::WindowEvent> events;
  auto settle = [&] {
    for (int i = 0; i < 20; ++i) {
      window->poll(events);
      window->wait(0.01);
    }
  };
  settle();
  const XGeometry before = x_geometry();
  ASSERT_EQ(before.width, wo.width);
  ASSERT_EQ(before.height, wo.height);
  FILE* root = ::popen("xwininfo -root 2>/dev/null", "r");
  ASSERT_NE(root, nullptr);
  int screen_w = 0, screen_h = 0;
  for (char line[256]; std::fgets(line, sizeof line, root);) {
    std::sscanf(line, " Width: %d", &screen_w);
    std::sscanf(line, " Height: %d", &screen_h);
  }
  ::pclose(root);

  window->toggle_fullscreen();
  settle();
  EXPECT_TRUE(window->fullscreen());
  const XGeometry full = x_geometry();
  EXPECT_EQ(full.x, 0);
  EXPECT_EQ(full.y, 0);
  EXPECT_EQ(full.width, screen_w);
  EXPECT_EQ(full.height, screen_h);
  EXPECT_EQ(window->capture().width, screen_w) << "the frame is drawn at the window's size";

  window->toggle_fullscreen();
  settle();
  EXPECT_FALSE(window->fullscreen());
  const XGeometry back = x_geometry();
  EXPECT_EQ(back.width, before.width);
  EXPECT_EQ(back.height, before.height);
  EXPECT_EQ(back.x, before.x);
  EXPECT_EQ(back.y, before.y);
  EXPECT_EQ(window->capture().width, before.width);
}

// In an output of another shape than the phone's (a landscape window, full screen on a monitor, a
// tall window) the game is drawn inside its letterbox and the bands around it stay the band colour:
// scenery wider than the screen (the kitchen's tiles) is cut at the screen's edge.
TEST_F(WindowTest, NothingIsDrawnOnTheLetterboxBands) {
  app::SessionProblem problem;
  auto session = app::PlaySession::open(options(true), problem);
  ASSERT_TRUE(session) << problem.message;
  eng::World& world = session->world();
  app::AdOverlayTracker ads(*session);
  while (world.time() < 20) {  // the first level's story, in the kitchen
    session->advance_frame();
    ads.update();
  }
  const eng::Rgba8 band{0, 0, 0, 255};
  auto check = [&](const eng::Snapshot& shot) {
    const eng::Rect area = shot.letterbox.output_rect();
    int drawn = 0, outside = 0, on_band = 0;
    std::string first;  // where the first pixel drawn on a band is
    for (int y = 0; y < shot.height; ++y)
      for (int x = 0; x < shot.width; ++x) {
        const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
        const bool in =
            px > area.x - 1 && px < area.x + area.width + 1 && py > area.y - 1 && py < area.y + area.height + 1;
        const bool painted = distance(shot.at(x, y), band) != 0;
        if (in) {
          drawn += painted;
          continue;
        }
        ++outside;
        if (painted && on_band++ == 0) first = std::to_string(x) + "," + std::to_string(y);
      }
    EXPECT_EQ(on_band, 0) << "pixels drawn on the bands, the first at " << first;
    EXPECT_GT(outside, 0) << "the output has bands";
    EXPECT_GT(drawn, static_cast<int>(area.width * area.height) / 2) << "the game is drawn inside them";
  };
  for (const auto& [width, height] : {std::pair{1600, 900}, std::pair{1920, 1080}, std::pair{500, 1400}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    std::string error;
    auto target = eng::OffscreenTarget::open(width, height, eng::TextFont::find().file, error);
    ASSERT_TRUE(target) << error;
    target->draw(world, ads.overlay());
    check(target->snapshot());
  }
  // A landscape window draws the same way.
  SCOPED_TRACE("window");
  std::string error;
  eng::WindowOptions wo;
  wo.width = 1200;
  wo.height = 700;
  auto window = eng::GameWindow::open(wo, error);
  ASSERT_TRUE(window) << error;
  window->draw(world, ads.overlay());
  check(window->capture());
}

// Share of pixels where some channel differs by more than 24 (an edge rounded otherwise).
double changed_share(const eng::Snapshot& a, const eng::Snapshot& b, std::string& where) {
  if (a.width != b.width || a.height != b.height) return 1;
  int past = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const eng::Rgba8 p = a.at(x, y), q = b.at(x, y);
      const int d = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
      if (d > 24 && past++ == 0) where = std::to_string(x) + "," + std::to_string(y);
    }
  return static_cast<double>(past) / (static_cast<double>(a.width) * a.height);
}

// Draws the frame with every sprite as triangles, then from bakes, and expects the same picture:
// at most 0.04% of pixels change past the tolerance on the shipped screens, where bakes blended as
// straight colour darken five times as many edges. Returns the sprites drawn from bakes.
template <typename Draw, typename Shoot>
int expect_bakes_look_like_triangles(eng::FrameRenderer& renderer, Draw draw, Shoot shoot, const std::string& name) {
  renderer.set_sprite_baking(false);
  draw();
  const eng::Snapshot triangles = shoot();
  renderer.set_sprite_baking(true);
  draw();
  const eng::Snapshot from_bakes = shoot();
  std::string where;
  EXPECT_LT(changed_share(triangles, from_bakes, where), 0.001) << name << ": the first changed pixel at " << where;
  return renderer.stats().baked_sprites;
}

// Vector sprites drawn from their bakes (textures made once per sprite and scale) look as their
// triangles did: pixels may differ on anti-aliased edges only. In a window (OpenGL, which blends
// the bakes' premultiplied colour) over the first level's screens, second by second; the
// software renderer of screenshots has no such blend and keeps its triangles, unchanged.
TEST_F(WindowTest, BakedSpritesDrawTheSamePictureAsTheirTriangles) {
  app::SessionProblem problem;
  auto session = app::PlaySession::open(options(true), problem);
  ASSERT_TRUE(session) << problem.message;
  eng::World& world = session->world();
  app::AdOverlayTracker ads(*session);
  std::string error;
  auto target = eng::OffscreenTarget::open(540, 1140, eng::TextFont::find().file, error);
  ASSERT_TRUE(target) << error;
  eng::WindowOptions wo;
  wo.vsync = false;
  auto window = eng::GameWindow::open(wo, error);  // none without a display
  int baked = 0, baked_offscreen = 0;
  for (int at = 1; at <= 40; ++at) {  // loading, the app-open ad, the menu, the story, the options
    while (world.time() + 1e-9 < at) {
      session->advance_frame();
      ads.update();
    }
    SCOPED_TRACE("at " + std::to_string(at) + " s");
    baked_offscreen += expect_bakes_look_like_triangles(
        target->renderer(), [&] { target->draw(world, ads.overlay()); }, [&] { return target->snapshot(); },
        "off-screen");
    if (window)
      baked += expect_bakes_look_like_triangles(
          window->renderer(), [&] { window->draw(world, ads.overlay()); }, [&] { return window->capture(); },
          "window (" + window->renderer_name() + ")");
  }
  EXPECT_FALSE(target->renderer().can_bake_sprites());
  EXPECT_EQ(baked_offscreen, 0) << "the software renderer draws triangles";
  if (window && window->renderer().can_bake_sprites()) {
    EXPECT_GT(baked, 0) << "the window drew sprites from bakes";
  }
}

// The same over the scene of every shipped episode: the menu over its first level.
TEST_F(WindowTest, BakedSpritesDrawTheSamePictureOverEveryEpisode) {
  eng::WindowOptions wo;
  wo.vsync = false;
  std::string error;
  auto window = eng::GameWindow::open(wo, error);
  if (!window || !window->renderer().can_bake_sprites())
    GTEST_SKIP() << "needs a window whose renderer bakes sprites (the WindowUnderXvfb test)";
  const fs::path content = DRAVIK_CONTENT_DIR;
  const auto config = eng::parse_json(read_text(content / "0GameConfig" / "GameConfig.json"));
  ASSERT_TRUE(config.has_value());
  const auto member = [&](const char* name, int fallback) {
    const eng::Value* v = config->find(name);
    return v && v->is_number() ? static_cast<int>(v->as_int()) : fallback;
  };
  const int count = member("levelCount", 0), per = std::max(1, member("levelPerChapter", 5));
  const int start = member("levelStart", 1);
  int episodes = 0;
  for (int id = 0; id < count; id += per) {
    if (!fs::exists(content / "LevelNormal" / ("Level" + std::to_string(id + start) + ".json"))) continue;
    SCOPED_TRACE("level " + std::to_string(id));
    const std::string data = path("data-" + std::to_string(id)).string();
    ASSERT_TRUE(seed_level_in_progress(data, id)) << err_;
    app::PlayOptions o = options(true);
    o.data_dir = data;
    app::SessionProblem problem;
    auto session = app::PlaySession::open(o, problem);
    ASSERT_TRUE(session) << problem.message;
    app::AdOverlayTracker ads(*session);
    eng::World& world = session->world();
    while (world.time() < 30 && (world.time() < 4 || ads.covered())) {
      session->advance_frame();
      ads.update();
    }
    for (int i = 0; i < 90; ++i) session->advance_frame();  // the menu's entrance played
    EXPECT_GT(
        expect_bakes_look_like_triangles(
            window->renderer(), [&] { window->draw(world, ads.overlay()); }, [&] { return window->capture(); }, "menu"),
        0);
    ++episodes;
  }
  EXPECT_GT(episodes, 0);
}

TEST_F(WindowTest, PlayerPointerInTheWindowIsRecordedAndReplaysHeadlessToTheSameTrace) {
  std::string error;
  eng::WindowOptions wo;
  auto window = eng::GameWindow::open(wo, error);
  ASSERT_TRUE(window) << error;
  {
    app::InputRecorder recorder(path("recording.jsonl"), {});
    ASSERT_TRUE(recorder.ok());
    app::SessionProblem problem;
    auto session = app::PlaySession::open(options(false), problem);
    ASSERT_TRUE(session) << problem.message;
    app::WindowDriver driver(*session, &recorder, nullptr);
    eng::World& world = session->world();

    // A tap on empty space while the app-open ad shows is the ad's, not the game's.
    driver.run_frames(100);
    ASSERT_EQ(driver.overlay().fullscreen, "app_open");
    driver.handle({eng::WindowEvent::Kind::PointerDown, {270, 570}, {}, false});
    driver.run_frames(1);
    driver.handle({eng::WindowEvent::Kind::PointerUp, {270, 570}, {}, false});
    driver.run_frames(1);

    // Wait for the options, look at the window, and press the first one as a player does.
    eng::Snapshot before;
    while (open_options(world).size() < 2 && world.time() < 40) {
      if (world.time() > 5) {
        window->draw(world, driver.overlay());
        before = window->capture();
      }
      driver.run_frames(15);
    }
    driver.run_frames(60);
    const auto buttons = open_options(world);
    ASSERT_GE(buttons.size(), 2u);
    window->draw(world, driver.overlay());
    const eng::Snapshot shot = window->capture();
    const eng::Vec2 at = screen_center(*buttons[0]);
    const Pixel p = to_image(shot, at);
    EXPECT_GT(distance(shot.at(p.x, p.y), before.at(p.x, p.y)), 30) << "the option is drawn in the window";
    window->show();

    driver.handle({eng::WindowEvent::Kind::PointerDown, at, {}, false});
    driver.run_frames(3);
    driver.handle({eng::WindowEvent::Kind::PointerMove, {at.x + 1, at.y}, {}, false});
    driver.run_frames(2);
    driver.handle({eng::WindowEvent::Kind::PointerUp, {at.x + 1, at.y}, {}, false});
    driver.handle({eng::WindowEvent::Kind::Blur, {}, {}, false});
    driver.run_frames(90);
    driver.handle({eng::WindowEvent::Kind::Focus, {}, {}, false});
    driver.run_frames(30);
    driver.handle({eng::WindowEvent::Kind::Quit, {}, {}, false});
    while (!driver.finished()) driver.run_frames(1);
  }

  const auto recorded = read_json_lines(path("recording.jsonl"));
  ASSERT_EQ(recorded.size(), 6u) << read_text(path("recording.jsonl"));  // press, move, release, blur, focus, quit
  EXPECT_TRUE(recorded.front().find("press_xy"));

  // The pressed option was chosen: the game reports the choice on its bus.
  bool chosen = false;
  for (const auto& r : read_json_lines(path("window.jsonl"))) {
    const std::string event = text_of(r, "event");
    chosen |= text_of(r, "k") == "bus" && event.starts_with("Choose") && event.ends_with("Item");
  }
  EXPECT_TRUE(chosen) << "the press on the option chose it";

  app::PlayOptions replay = options(true);
  replay.script = path("recording.jsonl");
  app::SessionProblem problem;
  auto session = app::PlaySession::open(replay, problem);
  ASSERT_TRUE(session) << problem.message;
  session->run();
  session.reset();
  EXPECT_EQ(read_text(path("replay.jsonl")), read_text(path("window.jsonl")));
}

// In the window the device keeps the machine's time, so the reminders it schedules lie ahead of
// now, not years back at the fixed start headless runs keep; a recording carries that start, so its
// replay schedules the same reminders.
TEST_F(WindowTest, TheWindowsDeviceClockIsTheMachinesAndARecordingReplaysIt) {
  write_text(path("quit.jsonl"), "{\"at\":1.5,\"quit\":true}\n");
  const double before = eng::machine_local_clock_seconds();
  ASSERT_EQ(
      run("play --size 270x570 --data-dir \"" + path("data").string() + "\" --script \"" + path("quit.jsonl").string() +
          "\" --record \"" + path("recording.jsonl").string() + "\" --trace \"" + path("window.jsonl").string() + "\""),
      0)
      << err_;
  auto reminders = [](const fs::path& trace) {
    std::vector<std::string> whens;
    for (const auto& r : read_json_lines(trace))
      if (text_of(r, "k") == "notify" && text_of(r, "op") == "schedule") whens.push_back(text_of(r, "when"));
    return whens;
  };
  const auto window = reminders(path("window.jsonl"));
  ASSERT_FALSE(window.empty());
  // The text of a time sorts as the time does.
  EXPECT_GT(window.front(), eng::format_local_time(before)) << "a reminder lies ahead of the machine's time";
  EXPECT_LT(window.front(), eng::format_local_time(before + 30 * 86400.0));

  ASSERT_EQ(play("--script \"" + path("recording.jsonl").string() + "\""), 0) << err_;
  EXPECT_EQ(reminders(path("trace.jsonl")), window);
}

}  // namespace
}  // namespace app_test
