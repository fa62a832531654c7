// Opens the shipped game headless for a benchmark: a fresh data folder, the bench's content, a
// shipped script (or 30 s of the menu without one).
#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "app/PlaySession.h"
#include "app/ScriptRunner.h"

namespace bench {

// The session, or nullptr with the reason in `error`. `script` names a file of content/scripts.
inline std::unique_ptr<app::PlaySession> open_bench_session(const std::filesystem::path& data, const char* script,
                                                            std::string& error) {
  std::filesystem::remove_all(data);
  app::PlayOptions options;
  options.headless = true;
  options.data_dir = data;
  options.content_dir = DRAVIK_BENCH_CONTENT_DIR;
  options.verbosity = -1;
  if (script) {
    app::LoadedScript loaded = app::load_script(std::filesystem::path(DRAVIK_BENCH_CONTENT_DIR) / "scripts" / script);
    options.script = script;
    options.script_steps = std::move(loaded.steps);
  } else {
    options.until = 30;
  }
  app::SessionProblem problem;
  auto session = app::PlaySession::open(options, problem);
  if (!session) error = problem.where + ": " + problem.message;
  return session;
}

}  // namespace bench
