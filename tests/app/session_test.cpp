// The play session as a driver sees it: opened in-process, advanced frame by frame, torn down with
// everything durable.
#include <gtest/gtest.h>

#include "app/PlaySession.h"
#include "app/AppRun.h"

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
    const char* where;  // "" when the message names its own file
  };
  const Case cases[] = {
      {"content", [](app::PlayOptions& o, const fs::path& root) { o.content_dir = root / "nowhere"; }, "nowhere"},
      {"script", [](app::PlayOptions& o, const fs::path& root) { o.script = root / "missing.jsonl"; }, "missing.jsonl"},
      {"trace", [](app::PlayOptions& o, const fs::path& root) { o.trace = root / "no" / "such" / "t.jsonl"; }, "t.jsonl"},
      {"scene", [](app::PlayOptions& o, const fs::path&) { o.scene = "Scenes/Nothing"; }, "Scenes/Nothing"},
      {"services", [](app::PlayOptions& o, const fs::path& root) { o.services = root / "bad.json"; }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app::PlayOptions o = options();
    c.change(o, root_);
    app::SessionProblem problem;
    EXPECT_FALSE(app::PlaySession::open(o, problem));
    EXPECT_FALSE(problem.message.empty());
    if (*c.where) EXPECT_TRUE(problem.where.ends_with(c.where)) << problem.where;
    else EXPECT_NE(problem.message.find("bad.json"), std::string::npos) << problem.message;
  }
}

}  // namespace
}  // namespace app_test
