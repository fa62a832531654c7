/*
 * Converts floats to and from text with snprintf, strtof and strtod, adding the rules in which
 * charconv differs from them. Writing finds the shortest digits that read back to the same value,
 * lays them out in fixed and scientific form and keeps the shorter. Reading rejects or cuts what
 * the C functions would accept too freely, then maps the end they report back into the caller's
 * range.
 */
#include "platform/compat/CharConv.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace eng::compat::fallback {

namespace {

// Writes no terminator. Text that does not fit is not written in part: the buffer stays as it was.
std::to_chars_result put(char* first, char* last, const std::string& text) {
  if (static_cast<std::size_t>(last - first) < text.size()) return {last, std::errc::value_too_large};
  std::memcpy(first, text.data(), text.size());
  return {first + text.size(), std::errc{}};
}

template <class T>
T read(const char* text, char** end) {
  if constexpr (std::is_same_v<T, float>) {
    return std::strtof(text, end);
  } else {
    return std::strtod(text, end);
  }
}

template <class T>
std::from_chars_result parse(const char* first, const char* last, T& value) {
  // The copy supplies the terminator strtof and strtod need; [first, last) may have none.
  const std::string text(first, last);
  const char* s = text.c_str();
  std::size_t at = 0;
  if (at < text.size() && text[at] == '-') ++at;
  // strtod also takes leading space, '+' and "0x..."; from_chars takes none of them.
  if (at >= text.size() || text[at] == '+' || text[at] == '-' || std::isspace(static_cast<unsigned char>(text[at])))
    return {first, std::errc::invalid_argument};
  std::string cut;
  if (text[at] == '0' && at + 1 < text.size() && (text[at + 1] == 'x' || text[at + 1] == 'X')) {
    // Cut after the zero, "0x1F" reads as 0 and the returned pointer stops at the 'x'.
    cut = text.substr(0, at + 1);
    s = cut.c_str();
  }
  char* end = nullptr;
  errno = 0;
  const T parsed = read<T>(s, &end);
  if (end == s) return {first, std::errc::invalid_argument};
  const char* ptr = first + (end - s);
  // ERANGE can also accompany a subnormal result, which is kept. Only overflow to infinity or
  // underflow to zero fails, and then `value` is left untouched.
  if (errno == ERANGE && (parsed == 0 || std::isinf(parsed))) return {ptr, std::errc::result_out_of_range};
  value = parsed;
  return {ptr, std::errc{}};
}

}  // namespace

std::to_chars_result to_chars(char* first, char* last, float value) {
  if (std::isnan(value)) return put(first, last, std::signbit(value) ? "-nan" : "nan");
  if (std::isinf(value)) return put(first, last, value < 0 ? "-inf" : "inf");
  if (value == 0) return put(first, last, std::signbit(value) ? "-0" : "0");
  // The fewest significant digits that read back to the same float.
  char buf[48];
  // Nine significant digits are enough for any float, so `buf` holds a text that reads back even
  // when the loop runs out.
  for (int precision = 1; precision <= 9; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, static_cast<double>(value));
    if (std::strtof(buf, nullptr) == value) break;
  }
  const std::string sci_text(buf);
  const bool negative = sci_text[0] == '-';
  const std::size_t e_at = sci_text.find('e');
  std::string digits;
  // 1234.5 arrives as "1.2345e+03" and gives digits "12345" with exponent 3, hence "1234.5" in
  // fixed form.
  for (std::size_t i = negative ? 1 : 0; i < e_at; ++i)
    if (sci_text[i] != '.') digits += sci_text[i];
  const int exponent = std::atoi(sci_text.c_str() + e_at + 1);
  const std::string sign = negative ? "-" : "";

  std::string scientific = sign + digits.substr(0, 1);
  if (digits.size() > 1) scientific += "." + digits.substr(1);
  scientific += sci_text.substr(e_at);  // printf writes the exponent as to_chars does: e+05

  std::string fixed = sign;
  const int count = static_cast<int>(digits.size());
  if (exponent >= 0) {
    if (count <= exponent + 1) {
      // A whole number is written exactly, as printf's %f would (not padded with zeros).
      char whole[48];
      // 134217728 has the shortest digits "13421773" and exponent 8; padding would give 134217730.
      // The sign is already in `fixed`, hence fabs.
      std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(std::fabs(value)));
      fixed += whole;
    } else {
      fixed += digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
               digits.substr(static_cast<std::size_t>(exponent + 1));
    }
  } else {
    // 0.05 has digits "5" and exponent -2: one zero goes between the point and the digit.
    fixed += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  // A tie goes to fixed: 0.001 stays "0.001" beside "1e-03", while 0.0001 becomes "1e-04".
  return put(first, last, fixed.size() <= scientific.size() ? fixed : scientific);
}

std::from_chars_result from_chars(const char* first, const char* last, float& value) {
  return parse(first, last, value);
}
std::from_chars_result from_chars(const char* first, const char* last, double& value) {
  return parse(first, last, value);
}

}  // namespace eng::compat::fallback
