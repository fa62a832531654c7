// The game's logger over the engine log (which the game manager switches off at start). Format forms
// fill "{0}"-style placeholders from their arguments.
#pragma once
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Quorvel::Dravik {

class ZintLogger {
 public:
  ZintLogger() = delete;

  static void Log(std::string_view text);
  static void LogWarning(std::string_view text);
  static void LogError(std::string_view text);
  template <class... A>
  static void LogFormat(std::string_view format, const A&... args) {
    Log(Format(format, {ToText(args)...}));
  }
  template <class... A>
  static void LogErrorFormat(std::string_view format, const A&... args) {
    LogError(Format(format, {ToText(args)...}));
  }

  // Fills "{n}" (and "{n:...}") from `args`; "{{" and "}}" are literal braces; a placeholder with no
  // argument is kept as written.
  [[nodiscard]] static std::string Format(std::string_view format, const std::vector<std::string>& args);

 private:
  template <class T>
  static std::string ToText(const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
      return value ? "True" : "False";
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
      return std::string(std::string_view(value));
    } else {
      std::ostringstream out;
      out << value;
      return out.str();
    }
  }
};

}  // namespace Quorvel::Dravik
