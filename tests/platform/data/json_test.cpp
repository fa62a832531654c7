#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/data/Json.h"

namespace {

using eng::JsonError;
using eng::parse_json;
using eng::to_json;
using eng::Value;

TEST(Json, CompactOutputKeepsMemberOrderAndNumberKinds) {
  const std::string text = R"({"z":1,"a":[true,null,1.5,-3,"q\"u\n"],"m":{"one":1.0,"big":1e300,"tenth":0.1}})";
  auto v = parse_json(text);
  ASSERT_TRUE(v);
  EXPECT_EQ(to_json(*v), text.substr(0, text.find("1e300")) + "1e+300,\"tenth\":0.1}}");
  EXPECT_TRUE(v->find("z")->is_int());
  EXPECT_TRUE(v->find("m")->find("one")->is_double());    // 1.0 stays a double ...
  EXPECT_EQ(to_json(*v->find("m")->find("one")), "1.0");  // ... and prints as one
  // Parsing the output again gives the same value, types included.
  EXPECT_EQ(parse_json(to_json(*v)), v);
  EXPECT_EQ(parse_json(eng::to_json_pretty(*v)), v);
}

TEST(Json, StoredRecordsPrintIntegersAsIntegers) {
  Value record = Value::object({{"failCount", 0}, {"appOpenCount", 1}});
  EXPECT_EQ(to_json(record), R"({"failCount":0,"appOpenCount":1})");
  EXPECT_EQ(to_json(Value(2.5f)), "2.5");
  EXPECT_EQ(to_json(Value(-0.25)), "-0.25");
  // Doubles use their shortest text that reads back exactly.
  for (double d : {0.1, 1.0 / 3.0, 123456.789, 1e-7, -2.0}) {
    auto back = parse_json(to_json(Value(d)));
    ASSERT_TRUE(back && back->is_double()) << d;
    EXPECT_EQ(back->as_double(), d);
  }
  // JSON has no NaN or infinity: they are written as null rather than as broken text.
  EXPECT_EQ(to_json(Value(std::numeric_limits<double>::quiet_NaN())), "null");
}

TEST(Json, LargeAndNegativeIntegers) {
  auto v = parse_json("[9223372036854775807,-9223372036854775808,18446744073709551615]");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->as_array()[0].as_int(), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(v->as_array()[1].as_int(), std::numeric_limits<std::int64_t>::min());
  EXPECT_TRUE(v->as_array()[2].is_double());  // beyond int64: kept as a number, not wrapped
  EXPECT_GT(v->as_array()[2].as_double(), 1.8e19);
}

TEST(Json, RepeatedKeyKeepsTheLastValueInTheFirstPlace) {
  auto v = parse_json(R"({"a":1,"b":2,"a":3})");
  ASSERT_TRUE(v);
  EXPECT_EQ(to_json(*v), R"({"a":3,"b":2})");
}

TEST(Json, ErrorsSayLineAndColumn) {
  struct Case {
    const char* text;
    const char* starts;  // the message begins with this
  };
  const Case cases[] = {
      {"{\n  \"a\": 1,\n  }", "line 3, column 3: "},
      {"{\"a\" 1}", "line 1, column 6: "},
      {"[1, 2", "line 1, column 6: unexpected end of input"},
      {"", "line 1, column 1: "},
      {"{} x", "line 1, column 4: "},
      {"{\n\"s\": \"tab\there\"}", "line 2, column 10: invalid string"},
      {"[tru]", "line 1, column 5: "},
  };
  for (const auto& c : cases) {
    JsonError error;
    EXPECT_FALSE(parse_json(c.text, &error)) << c.text;
    EXPECT_EQ(error.message.rfind(c.starts, 0), 0u) << c.text << " -> " << error.message;
    EXPECT_EQ(error.message.find("json.exception"), std::string::npos) << error.message;
    // The place is there as numbers too, and the reason without it.
    EXPECT_EQ("line " + std::to_string(error.line) + ", column " + std::to_string(error.column) + ": " + error.reason,
              error.message);
  }
  EXPECT_FALSE(parse_json("nope"));  // no error sink: still just nullopt
}

TEST(Json, NestingPastTheLimitIsAnErrorWithLineAndPointerNotACrash) {
  // Far deeper than any stack holds: refused at the limit, never recursed into.
  for (const auto& [open, close] : {std::pair{"[", "]"}, std::pair{"{\"a\":", "}"}}) {
    std::string deep;
    for (int i = 0; i < 500000; ++i) deep += open;
    JsonError error;
    EXPECT_FALSE(parse_json(deep, &error));
    EXPECT_NE(error.message.find("nested deeper than 256 levels"), std::string::npos) << error.message.substr(0, 80);
  }
  // The place names the line and column of the bracket past the limit, and the pointer to it.
  std::string text = "{\"s\": \"[[[\",\n \"k\": ";
  for (std::size_t i = 0; i < eng::kMaxJsonDepth; ++i) text += "[";
  JsonError error;
  EXPECT_FALSE(parse_json(text, &error));
  std::string pointer = "/k";
  for (std::size_t i = 0; i + 1 < eng::kMaxJsonDepth; ++i) pointer += "/0";
  EXPECT_EQ(error.message, "line 2, column " + std::to_string(7 + eng::kMaxJsonDepth - 1) + ": " + pointer +
                               ": nested deeper than 256 levels");
  EXPECT_EQ(error.line, 2);
  EXPECT_EQ(error.column, static_cast<int>(7 + eng::kMaxJsonDepth - 1));
  EXPECT_EQ(error.reason, pointer + ": nested deeper than 256 levels");
  // Up to the limit is fine.
  std::string at_limit(eng::kMaxJsonDepth, '[');
  at_limit += std::string(eng::kMaxJsonDepth, ']');
  EXPECT_TRUE(parse_json(at_limit));
}

TEST(Json, PointerTokensAreEscaped) {
  EXPECT_EQ(eng::json_pointer_token("a/b~c"), "a~1b~0c");
  EXPECT_EQ(eng::json_pointer_token("plain"), "plain");
}

}  // namespace
