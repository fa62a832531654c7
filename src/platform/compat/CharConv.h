// std::to_chars / std::from_chars for every arithmetic type. Where the library has no floating-point
// forms (older libc++), floats take a fallback built on the C library that gives the same text and
// the same results: the shortest text that reads back to the same float, and the same rules for
// what a number is (no leading space or '+', no hexadecimal).
#pragma once
#include <charconv>
#include <system_error>
#include <type_traits>

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
#define DRAVIK_HAS_FLOAT_CHARCONV 1
#else
#define DRAVIK_HAS_FLOAT_CHARCONV 0
#endif

namespace eng::compat {

namespace fallback {
std::to_chars_result to_chars(char* first, char* last, float value);
std::from_chars_result from_chars(const char* first, const char* last, float& value);
std::from_chars_result from_chars(const char* first, const char* last, double& value);
}  // namespace fallback

template <class T>
std::to_chars_result to_chars(char* first, char* last, T value) {
  if constexpr (std::is_floating_point_v<T> && !DRAVIK_HAS_FLOAT_CHARCONV) {
    static_assert(std::is_same_v<T, float>, "only float has a fallback");
    return fallback::to_chars(first, last, value);
  } else {
    return std::to_chars(first, last, value);
  }
}

template <class T>
std::from_chars_result from_chars(const char* first, const char* last, T& value) {
  if constexpr (std::is_floating_point_v<T> && !DRAVIK_HAS_FLOAT_CHARCONV) {
    return fallback::from_chars(first, last, value);
  } else {
    return std::from_chars(first, last, value);
  }
}

}  // namespace eng::compat
