// The JSON Schema of an authored field, from its C++ type: what `dravik schema` tells editors, so
// they complete and check content files by the same registry the loader reads them with. A codec
// with its own format says so with `static Value schema()`; a type nothing is known about takes any
// value ({}).
#pragma once
#include <iterator>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Value.h"
#include "platform/data/Asset.h"
#include "platform/data/CallbackList.h"
#include "platform/data/FieldCodec.h"

namespace eng {

namespace detail {
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {
  using Item = T;
};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using Target = T;
};
// An asset reference: a shared pointer to a type that names its asset kind.
template <class T>
struct IsAssetPtr : std::false_type {};
template <class T>
requires requires { T::kAssetKind; }
struct IsAssetPtr<std::shared_ptr<const T>> : std::true_type {
  using Kind = T;
};

inline Value type_schema(const char* type) { return Value::object({{"type", Value(type)}}); }
inline Value defs_ref(const char* name) { return Value::object({{"$ref", Value(std::string("#/$defs/") + name)}}); }
}  // namespace detail

template <class M>
Value field_schema() {
  using detail::defs_ref;
  using detail::type_schema;
  if constexpr (requires { FieldCodec<M>::schema(); }) {
    return FieldCodec<M>::schema();
  } else if constexpr (std::is_same_v<M, bool>) {
    return type_schema("boolean");
  } else if constexpr (std::is_integral_v<M>) {
    return type_schema("integer");
  } else if constexpr (std::is_floating_point_v<M>) {
    return type_schema("number");
  } else if constexpr (std::is_same_v<M, std::string>) {
    return type_schema("string");
  } else if constexpr (std::is_enum_v<M>) {
    if constexpr (requires { EnumNames<M>::names; }) {
      Value::Array names;
      for (std::string_view n : EnumNames<M>::names) names.emplace_back(n);
      const auto count = static_cast<std::int64_t>(std::size(EnumNames<M>::names));
      return Value::object({{"anyOf", Value::array({Value::object({{"enum", Value(std::move(names))}}),
                                                    Value::object({{"type", Value("integer")},
                                                                   {"minimum", Value(std::int64_t{0})},
                                                                   {"maximum", Value(count - 1)}})})}});
    } else {
      return type_schema("integer");
    }
  } else if constexpr (std::is_same_v<M, Vec2>) {
    return defs_ref("vec2");
  } else if constexpr (std::is_same_v<M, Vec3>) {
    return defs_ref("vec3");
  } else if constexpr (std::is_same_v<M, Color>) {
    return defs_ref("color");
  } else if constexpr (std::is_same_v<M, CallbackList>) {
    return defs_ref("callbacks");
  } else if constexpr (detail::IsVector<M>::value) {
    return Value::object({{"type", Value("array")}, {"items", field_schema<typename detail::IsVector<M>::Item>()}});
  } else if constexpr (detail::IsRef<M>::value) {
    return std::is_same_v<typename detail::IsRef<M>::Target, Node> ? defs_ref("nodeRef") : defs_ref("componentRef");
  } else if constexpr (detail::IsAssetPtr<M>::value) {
    const std::string kind(detail::IsAssetPtr<M>::Kind::kAssetKind);
    return Value::object({{"type", Value::array({Value("object"), Value("null")})},
                          {"properties", Value::object({{kind, detail::type_schema("string")}})},
                          {"required", Value::array({Value(kind)})},
                          {"additionalProperties", Value(false)}});
  } else {
    return Value(Value::Object{});
  }
}

}  // namespace eng
