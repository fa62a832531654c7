// Programmer errors, routed through one hook. ENG_CHECK(condition, message) is true when the
// condition holds; when it does not, the hook is told (the condition, the message, file and line)
// and the check is false, so the caller takes its safe way out:
//
//   if (!ENG_CHECK(popup, "Menu.failPopup is required and was checked at load")) return;
//
// The default hook prints the failure and stops the program in loud builds (debug, sanitizer and
// fuzz builds define ENG_LOUD_CHECKS), and in other builds prints it once per place and returns.
// Tests install their own hook to see a failure without stopping.
#pragma once

namespace eng {

struct CheckFailure {
  const char* condition;
  const char* message;
  const char* file;
  int line;
};

using CheckHook = void (*)(const CheckFailure& failure);

// Installs `hook` (nullptr: the default) and returns the one installed before.
CheckHook set_check_hook(CheckHook hook) noexcept;
// Whether the default hook stops the program in this build.
[[nodiscard]] bool checks_are_loud() noexcept;

namespace detail {
// Tells the hook; always false, the value of a failed check.
bool check_failed(const char* condition, const char* message, const char* file, int line) noexcept;
}  // namespace detail

}  // namespace eng

#define ENG_CHECK(condition, message) \
  (static_cast<bool>(condition) ? true : ::eng::detail::check_failed(#condition, message, __FILE__, __LINE__))
