// A plain JSON-like value tree: authored data, trace records and stored texts travel as Value,
// so that only the data layer needs the JSON library.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace eng {

// The double nearest to the shortest decimal that reads back as `f`.
double float_as_written(float f);

class Value {
 public:
  using Array = std::vector<Value>;
  using Member = std::pair<std::string, Value>;
  using Object = std::vector<Member>;  // keeps authored member order

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : v_(b) {}
  Value(int i) : v_(static_cast<std::int64_t>(i)) {}
  Value(std::int64_t i) : v_(i) {}
  Value(double d) : v_(d) {}
  // A float keeps the decimal it was written as: 0.7f becomes 0.7, not 0.699999988.
  Value(float f) : v_(float_as_written(f)) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(Array a) : v_(std::move(a)) {}
  Value(Object o) : v_(std::move(o)) {}

  static Value object(std::initializer_list<Member> members) { return Value(Object(members)); }
  static Value array(std::initializer_list<Value> items) { return Value(Array(items)); }

  [[nodiscard]] bool is_null() const { return std::holds_alternative<std::monostate>(v_); }
  [[nodiscard]] bool is_bool() const { return std::holds_alternative<bool>(v_); }
  [[nodiscard]] bool is_int() const { return std::holds_alternative<std::int64_t>(v_); }
  [[nodiscard]] bool is_double() const { return std::holds_alternative<double>(v_); }
  [[nodiscard]] bool is_number() const { return is_int() || is_double(); }
  [[nodiscard]] bool is_string() const { return std::holds_alternative<std::string>(v_); }
  [[nodiscard]] bool is_array() const { return std::holds_alternative<Array>(v_); }
  [[nodiscard]] bool is_object() const { return std::holds_alternative<Object>(v_); }

  [[nodiscard]] bool as_bool() const { return std::get<bool>(v_); }
  // A double is truncated, and held to the 64-bit range (NaN: 0): converting one outside it is undefined.
  [[nodiscard]] std::int64_t as_int() const {
    if (is_int()) return std::get<std::int64_t>(v_);
    const double d = std::get<double>(v_);
    if (!(d == d)) return 0;
    if (d <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    if (d >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(d);
  }
  [[nodiscard]] double as_double() const {
    return is_double() ? std::get<double>(v_) : static_cast<double>(std::get<std::int64_t>(v_));
  }
  [[nodiscard]] const std::string& as_string() const { return std::get<std::string>(v_); }
  [[nodiscard]] const Array& as_array() const { return std::get<Array>(v_); }
  [[nodiscard]] Array& as_array() { return std::get<Array>(v_); }
  [[nodiscard]] const Object& as_object() const { return std::get<Object>(v_); }
  [[nodiscard]] Object& as_object() { return std::get<Object>(v_); }

  // Member lookup on an object; nullptr when this is not an object or has no such member.
  [[nodiscard]] const Value* find(std::string_view key) const {
    if (!is_object()) return nullptr;
    for (const auto& [k, v] : as_object())
      if (k == key) return &v;
    return nullptr;
  }
  // Appends or replaces a member, turning a null value into an object first.
  Value& set(std::string_view key, Value value) {
    if (is_null()) v_ = Object{};
    for (auto& [k, v] : as_object())
      if (k == key) return v = std::move(value);
    as_object().emplace_back(std::string(key), std::move(value));
    return as_object().back().second;
  }
  void push_back(Value value) {
    if (is_null()) v_ = Array{};
    as_array().push_back(std::move(value));
  }
  [[nodiscard]] std::string_view type_name() const {
    static constexpr std::string_view names[] = {"null", "bool", "integer", "number", "string", "array", "object"};
    return names[v_.index()];
  }

  friend bool operator==(const Value&, const Value&) = default;

 private:
  std::variant<std::monostate, bool, std::int64_t, double, std::string, Array, Object> v_;
};

}  // namespace eng
