// The play session as a driver sees it: opened in-process, advanced frame by frame, torn down with
// everything durable.
#include <gtest/gtest.h>

#include <thread>

#include "app/AppRun.h"
#include "app/PlaySession.h"
#include "game/foundation/GameContext.h"
#include "game/foundation/Signals.h"
#include "game/foundation/ZintEvents.h"
#include "game/state/GameManager.h"

namespace app_test {
namespace {

class SessionTest : public AppRunTest {
 protected:
  [[nodiscard]] app::PlayOptions options() const {
    app::PlayOptions o;
    o.headless = true;
    o.data_dir = path("data");
    o.content_dir = DRAVIK_CONTENT_DIR;
    o.until = 1.0;
    return o;
  }
  // A 3 s run on its own data folder and trace; `away` goes to the background and back at 1 s.
  [[nodiscard]] app::PlayOptions side_options(const std::string& name, bool away) {
    write_text(path("away.jsonl"), "{\"at\":1,\"app\":\"pause\"}\n{\"at\":1.5,\"app\":\"resume\"}\n");
    app::PlayOptions o = options();
    o.until = 3;
    o.data_dir = path(name);
    o.trace = path(name + ".jsonl");
    if (away) o.script = path("away.jsonl");
    return o;
  }
  static void run_alone(const app::PlayOptions& o) {
    app::SessionProblem problem;
    auto session = app::PlaySession::open(o, problem);
    ASSERT_TRUE(session) << problem.message;
    session->run();
  }
  // What two side-by-side runs "a" and "b" must show: b's records alone count the return from the
  // background, and each trace is byte for byte the one written alone.
  void expect_apart() {
    EXPECT_EQ(eng::PreferenceStore(path("a")).get_string("Data"), R"({"failCount":0,"appOpenCount":1})");
    EXPECT_EQ(eng::PreferenceStore(path("b")).get_string("Data"), R"({"failCount":0,"appOpenCount":2})");
    EXPECT_EQ(read_text(path("a.jsonl")), read_text(path("alone_a.jsonl")));
    EXPECT_EQ(read_text(path("b.jsonl")), read_text(path("alone_b.jsonl")));
    EXPECT_FALSE(read_text(path("a.jsonl")).empty());
  }
};

TEST_F(SessionTest, AdvancesFramesUntilItsEndAndKeepsWhatThePlayerEarned) {
  app::SessionProblem problem;
  auto session = app::PlaySession::open(options(), problem);
  ASSERT_TRUE(session) << problem.where << ": " << problem.message;
  session->advance_frame();
  const double first = session->world().time();
  EXPECT_FALSE(session->finished());
  EXPECT_EQ(session->run(), 0);
  EXPECT_TRUE(session->finished());
  // Ends on the frame that reaches 1 s, not one later.
  EXPECT_NEAR(session->world().time(), 1.0, 1e-9);
  EXPECT_GT(session->world().time(), first);
  session.reset();
  // The first start wrote the player's records; a store opened afterwards reads them back.
  eng::PreferenceStore store(path("data"));
  EXPECT_TRUE(store.has_key("Data"));
}

TEST_F(SessionTest, OpeningSaysWhichPlaceIsMissing) {
  write_text(path("bad.json"), "{\"mediation\": 3}");
  struct Case {
    const char* name;
    void (*change)(app::PlayOptions&, const fs::path& root);
    const char* where;
  };
  const Case cases[] = {
      {"content", [](app::PlayOptions& o, const fs::path& root) { o.content_dir = root / "nowhere"; }, "nowhere"},
      {"script", [](app::PlayOptions& o, const fs::path& root) { o.script = root / "missing.jsonl"; }, "missing.jsonl"},
      {"trace", [](app::PlayOptions& o, const fs::path& root) { o.trace = root / "no" / "such" / "t.jsonl"; },
       "t.jsonl"},
      {"scene", [](app::PlayOptions& o, const fs::path&) { o.scene = "Scenes/Nothing"; }, "Scenes/Nothing"},
      {"services", [](app::PlayOptions& o, const fs::path& root) { o.services = root / "bad.json"; }, "bad.json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app::PlayOptions o = options();
    c.change(o, root_);
    app::SessionProblem problem;
    EXPECT_FALSE(app::PlaySession::open(o, problem));
    EXPECT_FALSE(problem.message.empty());
    EXPECT_TRUE(problem.where.ends_with(c.where)) << problem.where;
  }
}

// A script the session reads itself is told as the reader tells it, standard input included: its
// problem is not cut out of a line by the length of the name it was given ("-").
TEST_F(SessionTest, AnUnreadableScriptOnStandardInputIsNamedSo) {
  ASSERT_TRUE(std::freopen("/dev/zero", "rb", stdin));  // no end, so never a script
  app::PlayOptions o = options();
  o.script = "-";
  app::SessionProblem problem;
  EXPECT_FALSE(app::PlaySession::open(o, problem));
  EXPECT_TRUE(std::freopen("/dev/null", "rb", stdin));
  EXPECT_EQ(problem.where, "(standard input)");
  EXPECT_EQ(problem.message, "larger than 16 MiB: not a script");
}

// Two runs in one process, their frames interleaved: each keeps its own managers, bus, records and
// trace, and writes exactly the trace it writes alone.
TEST_F(SessionTest, TwoSessionsRunSideBySideWithoutSharingState) {
  using Quorvel::Dravik::GameContext;
  using Quorvel::Dravik::GameManager;
  run_alone(side_options("alone_a", false));
  run_alone(side_options("alone_b", true));

  app::SessionProblem problem;
  auto a = app::PlaySession::open(side_options("a", false), problem);
  ASSERT_TRUE(a) << problem.message;
  auto b = app::PlaySession::open(side_options("b", true), problem);
  ASSERT_TRUE(b) << problem.message;
  while (!a->finished() || !b->finished()) {
    if (!a->finished()) a->advance_frame();
    if (!b->finished()) b->advance_frame();
  }
  {
    ASSERT_TRUE(GameManager::instance(a->world()));
    EXPECT_EQ(&GameManager::instance(a->world())->world(), &a->world());
    EXPECT_EQ(GameContext::Of(a->world()).prefs, &a->prefs());
  }
  {
    ASSERT_TRUE(GameManager::instance(b->world()));
    EXPECT_EQ(&GameManager::instance(b->world())->world(), &b->world());
  }
  auto* context_a = &GameContext::Of(a->world());
  auto* context_b = &GameContext::Of(b->world());
  EXPECT_NE(context_a, context_b);
  {
    auto* win_a = &Quorvel::Dravik::Signals::Get<Quorvel::Dravik::WinEvent>(a->world());
    EXPECT_NE(win_a, &Quorvel::Dravik::Signals::Get<Quorvel::Dravik::WinEvent>(b->world()));
  }
  a.reset();
  b.reset();

  expect_apart();
}

// Parallel runs (autoruns, fixtures): one session per thread, each finding its own World.
TEST_F(SessionTest, TwoSessionsRunOnTwoThreadsWithoutSharingState) {
  run_alone(side_options("alone_a", false));
  run_alone(side_options("alone_b", true));
  const app::PlayOptions a = side_options("a", false), b = side_options("b", true);
  std::thread other([&b] { run_alone(b); });
  run_alone(a);
  other.join();
  expect_apart();
}

}  // namespace
}  // namespace app_test
