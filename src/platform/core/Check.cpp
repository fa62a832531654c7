/*
 * Sends every failed check to one process-wide hook, kept in an atomic so that it can be exchanged
 * while other threads report. The default hook either aborts or prints, as checks_are_loud()
 * decides at compile time.
 */
#include "platform/core/Check.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>

namespace eng {

namespace {

void default_hook(const CheckFailure& f) {
  if (checks_are_loud()) {
    std::fprintf(stderr, "%s:%d: check failed: %s (%s)\n", f.file, f.line, f.message, f.condition);
    std::abort();
  }
  // Quiet builds say it once per place: a check in a frame loop must not flood the log.
  static std::mutex mutex;
  static std::set<std::string> told;
  const std::lock_guard lock(mutex);
  // insert() reports true only for a file and line not seen before, whatever the message.
  if (told.insert(std::string(f.file) + ":" + std::to_string(f.line)).second)
    std::fprintf(stderr, "%s:%d: check failed: %s (%s)\n", f.file, f.line, f.message, f.condition);
}

std::atomic<CheckHook> g_hook{&default_hook};

}  // namespace

CheckHook set_check_hook(CheckHook hook) noexcept {
  CheckHook previous = g_hook.exchange(hook ? hook : &default_hook);
  // The default is reported as nullptr, which installs it again when passed back in.
  return previous == &default_hook ? nullptr : previous;
}

bool checks_are_loud() noexcept {
#if defined(ENG_LOUD_CHECKS) || !defined(NDEBUG)
  return true;
#else
  return false;
#endif
}

namespace detail {

// Being noexcept, it ends the program if a hook throws.
bool check_failed(const char* condition, const char* message, const char* file, int line) noexcept {
  g_hook.load()(CheckFailure{condition, message, file, line});
  return false;
}

}  // namespace detail

}  // namespace eng
