/*
 * Runs the test scene without a window or a time limit and turns what its recorder has timed into
 * texts, a chart and an exit status. add_autorun declares the options and returns the action that
 * completes them from the shared ones and calls run_autorun. That opens a session, configures the
 * recorder found in the scene, and leaves the callback given to the session to decide when to
 * stop. Texts and chart are also written for a run that stopped early; only afterwards is it
 * judged whether the planned end was reached.
 */
#include "app/AutorunCommand.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <limits>

#include "app/ExitStatus.h"
#include "app/PlaySession.h"
#include "app/TimingChart.h"
#include "game/foundation/GameContext.h"
#include "game/state/GameConfigManager.h"
#include "game/tooling/TestAutoRun.h"

namespace app {

namespace {

using Quorvel::Dravik::TestAutoRun;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kChartFile = "timing.svg";

std::string fixed(double v, int decimals) { return fixed_point(v, decimals); }

// Counts of what the recorder has timed so far: a change means the run is moving.
std::size_t progress_mark(const TestAutoRun& recorder) { return recorder.strWrite.size() + recorder.strStage.size(); }

}  // namespace

// Repeat mode is chosen by the level alone; the command line makes sure that a stage comes with
// it. Any failure here gives kExitFailed, and a run that reached its end gives the session's own
// status.
int run_autorun(const AutorunOptions& options) {
  const bool repeat = options.repeat_level > 0;
  PlayOptions play;
  play.headless = true;
  play.data_dir = options.data_dir;
  play.content_dir = options.content_dir;
  play.seed = options.seed;
  play.trace = options.trace;
  play.services = options.services;
  // No time limit: the callback below ends the run.
  play.until = std::numeric_limits<double>::infinity();
  play.scene = "Scenes/TestAutoRun";

  SessionProblem problem;
  std::unique_ptr<PlaySession> session = PlaySession::open(play, problem);
  if (!session) {
    std::fprintf(stderr, "%s%s%s\n", problem.where.c_str(), problem.where.empty() ? "" : ": ", problem.message.c_str());
    return kExitFailed;
  }
  TestAutoRun* recorder = session->world().find_first<TestAutoRun>(true);
  if (!recorder) {
    std::fprintf(stderr, "Scenes/TestAutoRun: the scene has no TestAutoRun recorder\n");
    return kExitFailed;
  }
  // Known only once the session is open, since the configuration belongs to its world.
  const int levelCount = Quorvel::Config::GameConfigManager::Current(session->world()).levelCount;
  const int to = options.to > 0 ? options.to : levelCount;
  const std::filesystem::path out = options.out ? *options.out : options.data_dir / recorder->nameOfFolderSaveFile;
  recorder->onEnableTest = true;
  recorder->numOfStartLevel = options.from;
  recorder->numOfEndLevel = to;
  recorder->hasRepeatLevelOrStage = repeat;
  recorder->repeatLevelId = options.repeat_level;
  recorder->repeatStageId = options.repeat_stage;
  recorder->outputFolder = out.string();
  // From 3 to 5 is 3 levels. A start beyond the configured levels, such as 12 of 10, would give -1
  // and is shown as 0.
  const int planned = repeat ? 1 : std::max(0, to - options.from + 1);

  // The progress line rewrites itself with carriage returns, which would only clutter a redirected
  // log.
  const bool terminal = ::isatty(STDERR_FILENO) == 1;
  const auto started = Clock::now();
  auto last_print = started;
  eng::World& world = session->world();
  std::size_t mark = 0;
  double moved_at = 0;
  std::string stalled;
  // Returning true lets the run go on, false stops it. The recorder is looked up on each call, and
  // its absence is not an end: the run continues until there is one again.
  const int status = session->run([&]() -> bool {
    TestAutoRun* r = TestAutoRun::Of(world);  // the test scene may have been loaded again
    if (!r) return true;
    if (r->End() != TestAutoRun::RunEnd::Running) return false;
    // Measured in game time, so a slow machine does not look stuck. With the default of 300 s, a
    // last change at 120 s stops the run once the game passes 420 s.
    if (const std::size_t now = progress_mark(*r); now != mark) {
      mark = now;
      moved_at = world.time();
    } else if (world.time() - moved_at > options.stall_seconds) {
      stalled = "nothing was played for " + fixed(options.stall_seconds, 0) + " s of game time";
      return false;
    }
    // One completed level or repeat is the whole plan in repeat mode.
    if (repeat && r->LevelsDone() + r->RepeatsDone() >= 1) return false;
    if (terminal) {
      const auto wall = Clock::now();
      // At most five updates a second, by the wall clock, since game time may run far faster.
      if (wall - last_print > std::chrono::milliseconds(200)) {
        last_print = wall;
        const double real = std::chrono::duration<double>(wall - started).count();
        // currentLevelId counts from 0, the shown level from 1. The trailing spaces cover what a
        // longer line left behind.
        std::fprintf(stderr, "\r%d/%d levels  level %d stage %d  %s s game time  %sx real time   ", r->LevelsDone(),
                     planned, r->currentLevelId + 1, r->StageInPlay(), fixed(world.time(), 1).c_str(),
                     fixed(real > 0 ? world.time() / real : 0, 0).c_str());
      }
    }
    return true;
  });
  // Blanks out the progress line with 80 spaces, so the summary starts on a clean line.
  if (terminal) std::fprintf(stderr, "\r%80s\r", "");
  const double real = std::chrono::duration<double>(Clock::now() - started).count();

  // Fetched again, because the pointer from before the run may belong to a scene that has since
  // been replaced.
  TestAutoRun* r = TestAutoRun::Of(world);
  if (!r) {
    std::fprintf(stderr, "autorun: the recorder is gone\n");
    return kExitFailed;
  }
  // The texts as they stand, with the chart beside them.
  if (auto error = r->WriteTexts(); !error.empty()) {
    std::fprintf(stderr, "%s: %s\n", out.c_str(), error.c_str());
    return kExitFailed;
  }
  {
    std::ofstream chart(out / kChartFile, std::ios::binary | std::ios::trunc);
    // Drawn from the recorder's text in memory, not from the file just written. A file that could
    // not be opened leaves the stream failed through this write, so the test below notices it.
    chart << timing_chart_svg(parse_timing_text(r->strWrite));
    if (!chart) {
      std::fprintf(stderr, "%s: cannot write the chart\n", (out / kChartFile).c_str());
      return kExitFailed;
    }
  }
  // A stall overrules everything else. Otherwise the recorder must report Finished, or repeat mode
  // must have its one pass; any other end counts as stopped.
  const bool reached = stalled.empty() && (r->End() == TestAutoRun::RunEnd::Finished ||
                                           (repeat && r->LevelsDone() + r->RepeatsDone() >= 1));
  const std::string speed = fixed(real > 0 ? world.time() / real : 0, 0);
  std::printf("autorun: %s: %d of %d levels, %s s of game time in %s s (%sx real time); %s, %s, %s in %s\n",
              reached ? "done" : "stopped", r->LevelsDone(), planned, fixed(world.time(), 2).c_str(),
              fixed(real, 2).c_str(), speed.c_str(), std::string(TestAutoRun::kTimingFile).c_str(),
              std::string(TestAutoRun::kSoundFile).c_str(), std::string(kChartFile).c_str(), out.c_str());
  if (!reached) {
    // The most specific reason wins: the stall, then the recorder's own, then a general sentence.
    std::string reason = !stalled.empty() ? stalled : r->EndReason();
    if (reason.empty()) reason = "the run ended before its planned end";
    std::fprintf(stderr, "autorun: stopped at level %d, stage %d: %s\n", r->currentLevelId + 1, r->StageInPlay(),
                 reason.c_str());
    return kExitFailed;
  }
  return status;
}

Command add_autorun(CLI::App& cli, SharedOptions& shared) {
  struct State {
    AutorunOptions options;
    std::string trace, services, out;
  };
  // CLI11 keeps references to these variables and fills them during parsing, after this function
  // has returned. The action's copy of the pointer keeps them alive.
  auto state = std::make_shared<State>();
  AutorunOptions& o = state->options;
  CLI::App* cmd = cli.add_subcommand(
      "autorun",
      "Play levels by themselves headless (failing options first, then a passing one), and write the timing and "
      "sound texts (timing.csv, sounds.csv) and a chart of the timings (timing.svg) into the output folder. "
      "Exit status 0 when the run reached its planned end");
  cmd->add_option("--from", o.from, "First level to play (from 1)")
      ->check(CLI::Range(1, 100000))
      ->capture_default_str();
  cmd->add_option("--to", o.to, "Last level to play (default: every configured level)")->check(CLI::Range(1, 100000));
  CLI::Option* level = cmd->add_option("--repeat-level", o.repeat_level, "Repeat mode: the level to replay (from 1)")
                           ->check(CLI::Range(1, 100000));
  CLI::Option* stage =
      cmd->add_option("--repeat-stage", o.repeat_stage, "Repeat mode: the stage to replay from (from 1)")
          ->check(CLI::Range(1, 1000));
  // Tied both ways, so either option without the other is a usage error.
  level->needs(stage);
  stage->needs(level);
  // Refers to the options by name, so --from and --to must already have been added.
  level->excludes("--from");
  level->excludes("--to");
  cmd->add_option("--out", state->out, "Folder for the texts and the chart (default: DATA-DIR/Test)");
  cmd->add_option("--seed", o.seed, "Seed of the game's random numbers")->capture_default_str();
  cmd->add_option("--trace", state->trace, "Write the trace (JSON Lines) to this file; - for standard output");
  cmd->add_option("--services", state->services, "Settings of the simulated outside services (JSON)")
      ->check(CLI::ExistingFile);
  return {cmd, [state, &shared]() -> int {
            AutorunOptions& options = state->options;
            // Copied when the action runs, because the shared options have their final values only
            // after parsing.
            options.data_dir = shared.data_dir;
            options.content_dir = shared.content_dir;
            if (!state->trace.empty()) options.trace = state->trace;
            if (!state->services.empty()) options.services = state->services;
            if (!state->out.empty()) options.out = state->out;
            // A `to` of 0 means no --to was given and passes. With --from 5, --to 3 is refused
            // before a session is opened.
            if (options.to > 0 && options.to < options.from) {
              std::fprintf(stderr, "autorun: --to %d is before --from %d\n", options.to, options.from);
              return kExitUsage;
            }
            return run_autorun(options);
          }};
}

}  // namespace app
