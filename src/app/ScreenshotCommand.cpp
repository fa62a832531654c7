/*
 * Renders one PNG of a headless game session at a requested game time and returns an exit status.
 * The off-screen target is opened first, so a failure there ends the command before any folder or
 * session exists. The session then plays in the given data folder or a scratch one, frame by
 * frame, until the time is reached or the world asks to stop, and that last state is drawn and
 * saved.
 */
#include "app/ScreenshotCommand.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#include "app/AdOverlayTracker.h"
#include "app/ExitStatus.h"
#include "platform/backend/Snapshot.h"
#include "platform/core/World.h"

namespace app {
namespace {

// A new private folder under the system's temporary folder, removed when this goes.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";  // TMPDIR names no folder
    std::string pattern = (base / "dravik-screenshot-XXXXXX").string();
    // mkdtemp writes the real name over the X's in place; on failure path_ stays empty, which
    // run_screenshot tests.
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TemporaryFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace

int run_screenshot(const PlayOptions& play, const ScreenshotOptions& shot) {
  std::string error;
  auto target = eng::OffscreenTarget::open(shot.width, shot.height, eng::default_font_file(), error);
  if (!target) {
    std::fprintf(stderr, "dravik: %s\n", error.c_str());
    return kExitFailed;
  }
  if (!target->renderer().font_error().empty())
    std::fprintf(stderr, "dravik: %s; texts are not drawn\n", target->renderer().font_error().c_str());

  // Declared before the session, so it is destroyed after it: the folder goes only once nothing
  // plays in it.
  TemporaryFolder scratch;
  PlayOptions options = play;
  options.headless = true;
  options.until = -1;
  if (shot.data_dir) {
    options.data_dir = *shot.data_dir;
  } else if (scratch.path().empty()) {
    std::fprintf(stderr, "dravik: cannot make a temporary data folder\n");
    return kExitFailed;
  } else {
    options.data_dir = scratch.path();
  }

  int status = kExitOk;
  {
    SessionProblem problem;
    auto session = PlaySession::open(options, problem);
    if (!session) {
      if (problem.where.empty()) std::fprintf(stderr, "%s\n", problem.message.c_str());
      else std::fprintf(stderr, "%s: %s\n", problem.where.c_str(), problem.message.c_str());
      return kExitFailed;
    }
    AdOverlayTracker ads(*session);
    eng::World& world = session->world();
    // At least one frame runs, even for a time of 0.
    do {
      session->advance_frame();
      ads.update();
    } while (!world.stop_requested() && world.time() + 1e-9 < shot.at);
    target->draw(world, ads.overlay());
    if (!target->save_png(shot.out, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      status = kExitFailed;
    }
  }
  return status;
}

}  // namespace app
