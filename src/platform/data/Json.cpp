#include "platform/data/Json.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>
#include <tuple>
#include <utility>

namespace eng {
namespace {

// Builds a Value straight from the parser's events, so members keep their authored order and
// integers stay integers.
class ValueBuilder : public nlohmann::json_sax<nlohmann::json> {
 public:
  explicit ValueBuilder(JsonError* error) : error_(error) {}

  bool null() override { return put(Value()); }
  bool boolean(bool b) override { return put(Value(b)); }
  bool number_integer(number_integer_t i) override { return put(Value(static_cast<std::int64_t>(i))); }
  bool number_unsigned(number_unsigned_t u) override {
    if (u <= static_cast<number_unsigned_t>(std::numeric_limits<std::int64_t>::max()))
      return put(Value(static_cast<std::int64_t>(u)));
    return put(Value(static_cast<double>(u)));  // too large for an integer: keep the magnitude
  }
  bool number_float(number_float_t d, const string_t&) override { return put(Value(d)); }
  bool string(string_t& s) override { return put(Value(std::move(s))); }
  bool binary(binary_t&) override { return put(Value()); }
  bool start_object(std::size_t) override { return open(Value(Value::Object{})); }
  bool key(string_t& k) override {
    key_ = std::move(k);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Value(Value::Array{})); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
    if (error_) describe(ex.what(), *error_);
    return false;
  }

  Value take() { return std::move(root_); }
  // The pointer of the container that went past the depth limit; empty when none did.
  [[nodiscard]] const std::optional<std::string>& too_deep() const { return too_deep_; }

 private:
  // nlohmann's text is "[json.exception.parse_error.101] parse error at line 2, column 5: syntax
  // error while parsing value - unexpected '}'; ..."; keep "line 2, column 5: unexpected '}'; ...".
  static void describe(std::string what, JsonError& error) {
    const auto at = what.find("at line ");
    std::string place;
    if (at != std::string::npos) {
      const auto colon = what.find(": ", at);
      place = what.substr(at + 3, colon == std::string::npos ? std::string::npos : colon - at - 3);
      what = colon == std::string::npos ? std::string() : what.substr(colon + 2);
    } else if (const auto colon = what.find(": "); colon != std::string::npos) {
      what = what.substr(colon + 2);
    }
    for (const char* noise : {"syntax error while parsing value - ", "syntax error while parsing object key - ",
                              "syntax error while parsing object separator - ", "syntax error while parsing object - ",
                              "syntax error while parsing array - "}) {
      if (what.rfind(noise, 0) == 0) {
        what = what.substr(std::string_view(noise).size());
        break;
      }
    }
    if (what.rfind("syntax error while parsing ", 0) == 0) what = what.substr(20);
    // The library says the place only in its text.
    if (std::sscanf(place.c_str(), "line %d, column %d", &error.line, &error.column) != 2)
      error.line = error.column = 0;
    error.message = place.empty() ? what : place + ": " + what;
    error.reason = std::move(what);
  }

  // The reference token of the next value put into the innermost open container.
  std::string next_token() const {
    if (stack_.empty()) return {};
    const Value& top = *stack_.back();
    if (top.is_array()) return "/" + std::to_string(top.as_array().size());
    return "/" + json_pointer_token(key_);
  }
  bool open(Value container) {
    if (stack_.size() >= kMaxJsonDepth) {
      std::string pointer;
      for (const auto& token : path_) pointer += token;
      too_deep_ = pointer + next_token();
      return false;
    }
    path_.push_back(next_token());
    stack_.push_back(put_container(std::move(container)));
    return true;
  }
  bool close() {
    stack_.pop_back();
    path_.pop_back();
    return true;
  }

  bool put(Value v) {
    put_container(std::move(v));
    return true;
  }
  Value* put_container(Value v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Value& top = *stack_.back();
    if (top.is_array()) {
      top.as_array().push_back(std::move(v));
      return &top.as_array().back();
    }
    // A repeated key replaces the earlier value in place, as most readers do.
    return &top.set(key_, std::move(v));
  }

  JsonError* error_;
  Value root_;
  std::vector<Value*> stack_;      // containers being filled; pointers stay valid (only the top grows)
  std::vector<std::string> path_;  // the pointer token of each open container
  std::string key_;
  std::optional<std::string> too_deep_;
};

nlohmann::ordered_json to_library(const Value& v) {
  if (v.is_null()) return nullptr;
  if (v.is_bool()) return v.as_bool();
  if (v.is_int()) return v.as_int();
  if (v.is_double()) {
    const double d = v.as_double();
    if (!std::isfinite(d)) return nullptr;  // JSON has no NaN or infinity
    return d;
  }
  if (v.is_string()) return v.as_string();
  if (v.is_array()) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const auto& item : v.as_array()) out.push_back(to_library(item));
    return out;
  }
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (const auto& [k, item] : v.as_object()) out[k] = to_library(item);
  return out;
}

// The line and column of the bracket that opens the first container deeper than the limit.
std::pair<int, int> place_of_too_deep(std::string_view text) {
  std::size_t depth = 0, line = 1, column = 0;
  bool in_string = false, escaped = false;
  for (char c : text) {
    ++column;
    if (c == '\n') {
      ++line;
      column = 0;
    } else if (in_string) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) break;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return {static_cast<int>(line), static_cast<int>(column)};
}

}  // namespace

std::optional<Value> parse_json(std::string_view text, JsonError* error) {
  ValueBuilder builder(error);
  bool ok = false;
  try {
    ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json, true,
                                   false);
  } catch (const std::exception& e) {
    if (error) *error = JsonError{e.what(), 0, 0, e.what()};
    ok = false;
  }
  if (!ok) {
    if (error && builder.too_deep()) {
      std::tie(error->line, error->column) = place_of_too_deep(text);
      error->reason = (builder.too_deep()->empty() ? "/" : *builder.too_deep()) + ": nested deeper than " +
                      std::to_string(kMaxJsonDepth) + " levels";
      error->message =
          "line " + std::to_string(error->line) + ", column " + std::to_string(error->column) + ": " + error->reason;
    }
    return std::nullopt;
  }
  return builder.take();
}

// Doubles print in their shortest round-trip form and always keep a fraction or exponent
// (1.0 stays "1.0"), so a value read back has the type it was written with; integers print as
// integers ({"failCount":0}).
std::string to_json(const Value& value) {
  return to_library(value).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string to_json_pretty(const Value& value) {
  return to_library(value).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string json_pointer_token(std::string_view token) {
  std::string out;
  out.reserve(token.size());
  for (char c : token) {
    if (c == '~') out += "~0";
    else if (c == '/') out += "~1";
    else out += c;
  }
  return out;
}

}  // namespace eng
