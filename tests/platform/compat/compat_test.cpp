// The fallbacks used where the standard library lacks a feature (older libc++) behave as the
// library does; under a library that has the feature they are checked against it.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/compat/CharConv.h"
#include "platform/compat/Ranges.h"

namespace {

using eng::compat::fallback::from_chars;
using eng::compat::fallback::to_chars;

// to_chars writes no terminating null, so the string is built from the buffer start and the
// returned end pointer.
std::string Fallback(float value) {
  char buf[64];
  const auto [end, ec] = to_chars(buf, buf + sizeof buf, value);
  EXPECT_EQ(ec, std::errc{});
  return std::string(buf, end);
}

// Scientific form is chosen when it is strictly shorter, and a tie goes to plain form. 100000
// takes six characters against five for "1e+05", while 0.001 and 1e-03 both take five and stay
// plain. 123456789 has no exact float, so the nearest one, 123456792, is printed in full.
TEST(CompatCharConv, FloatToCharsIsTheShortestTextInTheShorterNotation) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.f, "0"},
      {-0.f, "-0"},
      {1.f, "1"},
      {0.5f, "0.5"},
      {0.1f, "0.1"},
      {-2.25f, "-2.25"},
      {1e10f, "1e+10"},
      {123456.f, "123456"},
      {1234567.f, "1234567"},
      {0.0001f, "1e-04"},
      {0.001f, "0.001"},
      {100000.f, "1e+05"},
      {3.4028235e38f, "3.4028235e+38"},
      {1e-45f, "1e-45"},
      {16777216.f, "16777216"},
      {123456789.f, "123456792"},
      {std::numeric_limits<float>::infinity(), "inf"},
      {-std::numeric_limits<float>::infinity(), "-inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(Fallback(c.value), c.text) << c.text;
  EXPECT_EQ(Fallback(std::numeric_limits<float>::quiet_NaN()), "nan");

  // "0.125" needs five characters, so a buffer of three must be refused with an error and not
  // overrun.
  char small[3];
  EXPECT_EQ(to_chars(small, small + sizeof small, 0.125f).ec, std::errc::value_too_large);
}

#if DRAVIK_HAS_FLOAT_CHARCONV
TEST(CompatCharConv, FloatToCharsMatchesTheLibraryOverManyFloats) {
  // The fixed seed gives the same sequence on every run, so a mismatch can be reproduced.
  std::mt19937 random(7);
  std::uniform_int_distribution<std::uint32_t> bits;
  int mismatches = 0;
  for (int i = 0; i < 200000 && mismatches < 5; ++i) {
    // Random bit patterns, unlike random values, reach every exponent, subnormals and infinities
    // included. NaN patterns are dropped because they have many encodings and no single value to
    // compare.
    const std::uint32_t b = bits(random);
    float value;
    std::memcpy(&value, &b, sizeof value);
    if (std::isnan(value)) continue;
    char buf[64];
    const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    const std::string expected(buf, end);
    if (Fallback(value) != expected) {
      ++mismatches;
      ADD_FAILURE() << "bits " << b << ": " << Fallback(value) << " != " << expected;
    }
  }
}
#endif

// `used` is how far the returned pointer moved. It stays at the start for invalid input, but
// passes the whole number when that is merely out of range, as with the five characters of
// "1e999". "0x10" yields 0 and stops at the x, since no hex prefix is read.
TEST(CompatCharConv, FromCharsReadsWhatTheLibraryReadsAndRefusesTheSame) {
  const struct {
    const char* text;
    std::errc ec;
    std::size_t used;  // characters read
    double value;
  } cases[] = {
      {"1.5", std::errc{}, 3, 1.5},
      {"-0.25x", std::errc{}, 5, -0.25},
      {"1e3", std::errc{}, 3, 1000},
      {"inf", std::errc{}, 3, std::numeric_limits<double>::infinity()},
      {"0x10", std::errc{}, 1, 0},
      {"+1", std::errc::invalid_argument, 0, 0},
      {" 1", std::errc::invalid_argument, 0, 0},
      {"", std::errc::invalid_argument, 0, 0},
      {"-", std::errc::invalid_argument, 0, 0},
      {"--1", std::errc::invalid_argument, 0, 0},
      {"abc", std::errc::invalid_argument, 0, 0},
      {"1e999", std::errc::result_out_of_range, 5, 0},
  };
  for (const auto& c : cases) {
    const char* end = c.text + std::strlen(c.text);
    double value = 0;
    const auto [ptr, ec] = from_chars(c.text, end, value);
    EXPECT_EQ(ec, c.ec) << c.text;
    EXPECT_EQ(static_cast<std::size_t>(ptr - c.text), c.used) << c.text;
    if (c.ec == std::errc{}) {
      EXPECT_EQ(value, c.value) << c.text;
    }
    // The float overload must return the same error code for every row.
    float f = 0;
    EXPECT_EQ(from_chars(c.text, end, f).ec, c.ec) << c.text;
#if DRAVIK_HAS_FLOAT_CHARCONV
    double library = 0;
    const auto lib = std::from_chars(c.text, end, library);
    EXPECT_EQ(lib.ec, ec) << c.text;
    EXPECT_EQ(lib.ptr, ptr) << c.text;
#endif
  }
  // 1e60 fits a double but lies beyond the float maximum of about 3.4e38. The starting 7 shows
  // whether a failed read touches the output.
  float out_of_float = 7;
  const std::string huge = "1e60";
  EXPECT_EQ(from_chars(huge.data(), huge.data() + huge.size(), out_of_float).ec, std::errc::result_out_of_range);
  EXPECT_EQ(out_of_float, 7);  // left as it was
}

TEST(CompatRanges, FilterSkipsWhatFailsThePredicateInOrder) {
  const struct {
    std::vector<int> in;
    std::vector<int> out;
  } cases[] = {{{}, {}}, {{1, 3}, {}}, {{2, 1, 4, 5, 6}, {2, 4, 6}}, {{1, 2}, {2}}, {{2, 1}, {2}}};
  for (const auto& c : cases) {
    // The cases are const, so a mutable copy is filtered; the loops bind int&, which requires the
    // view to hand out the elements themselves and not temporaries.
    std::vector<int> in = c.in, got;
    for (int& v : eng::compat::filter(in, [](int v) { return v % 2 == 0; })) got.push_back(v);
    EXPECT_EQ(got, c.out);
    // The stand-in the older library gets, directly.
    got.clear();
    auto even = [](int v) { return v % 2 == 0; };
    for (int& v : eng::compat::FilterView<std::vector<int>, decltype(even)>(in, even)) got.push_back(v);
    EXPECT_EQ(got, c.out);
  }
}

}  // namespace
