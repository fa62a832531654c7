// How authored values become field values. FieldCodec<T>::read(value, out, ctx) returns false and
// reports through ctx when the value does not fit; references are resolved after the whole tree
// is built (ctx.defer), so they may point at nodes that come later in the file.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/NameSuggest.h"
#include "platform/core/Node.h"
#include "platform/core/Value.h"
#include "platform/data/Asset.h"
#include "platform/data/CallbackList.h"
#include "platform/data/LoadError.h"

namespace eng {

class Resources;
class Registry;

// Resolves node references by path from the prefab root.
class RefResolver {
 public:
  virtual ~RefResolver() = default;
  [[nodiscard]] virtual Node* find_node(std::string_view path) const = 0;
};

// Where a value is being read (file and JSON pointer) and what the reader can reach.
class FieldContext {
 public:
  FieldContext() = default;
  FieldContext(std::string file, std::string pointer, Resources* resources, const Registry* registry)
      : file_(std::move(file)), pointer_(std::move(pointer)), resources_(resources), registry_(registry) {}

  [[nodiscard]] const std::string& file() const { return file_; }
  [[nodiscard]] const std::string& pointer() const { return pointer_; }
  [[nodiscard]] Resources* resources() const { return resources_; }
  [[nodiscard]] const Registry* registry() const { return registry_; }

  // A context for a member or element below this one.
  [[nodiscard]] FieldContext child(std::string_view token) const;
  [[nodiscard]] FieldContext child(std::size_t index) const;
  // A context for another file (a nested prefab) that shares this one's errors but resolves its
  // own references.
  [[nodiscard]] FieldContext nested(std::string file) const;

  // Records the message at this file and pointer; returns false so codecs can `return ctx.fail(...)`.
  bool fail(std::string_view message);
  // Records a problem the tree survives (an asset that loads as nothing); returns false like fail().
  bool warn(std::string_view message);
  [[nodiscard]] const std::vector<LoadError>& warnings() const { return *warnings_; }
  [[nodiscard]] const std::vector<LoadError>& errors() const { return *errors_; }
  // The errors as "file: /pointer: message" lines.
  [[nodiscard]] std::vector<std::string> lines() const;
  [[nodiscard]] bool ok() const { return errors_->empty(); }

  // A copy that reports where this one does but holds no deferred list: deferred calls keep one
  // of these, since a copy of the context inside its own list would keep that list alive forever.
  [[nodiscard]] FieldContext for_errors() const {
    FieldContext c = *this;
    c.deferred_.reset();
    return c;
  }

  // Runs `fn` once every node of the prefab exists.
  void defer(std::function<void(const RefResolver&)> fn) { deferred().push_back(std::move(fn)); }
  [[nodiscard]] std::vector<std::function<void(const RefResolver&)>>& deferred() {
    if (!deferred_) deferred_ = std::make_shared<std::vector<std::function<void(const RefResolver&)>>>();
    return *deferred_;
  }

 private:
  std::string file_;
  std::string pointer_;
  Resources* resources_ = nullptr;
  const Registry* registry_ = nullptr;
  std::shared_ptr<std::vector<LoadError>> errors_ = std::make_shared<std::vector<LoadError>>();
  std::shared_ptr<std::vector<LoadError>> warnings_ = std::make_shared<std::vector<LoadError>>();
  std::shared_ptr<std::vector<std::function<void(const RefResolver&)>>> deferred_ =
      std::make_shared<std::vector<std::function<void(const RefResolver&)>>>();
};

// Names of an enumeration's values, for authoring enums by name: specialise with
// `static constexpr std::string_view names[] = {...}` indexed by value (values 0..n-1). Add
// `static constexpr bool keeps_unknown = true;` where a 32-bit number outside the table is a value
// the type's user handles (it is kept, with a warning) rather than an error.
template <class E>
struct EnumNames;

template <class T, class = void>
struct FieldCodec;  // no codec: a compile error names the field type

// Looks up a component of the given type name on a node (used by component references).
Component* find_component_by_type(Node& node, std::string_view type_name);
// Loads an asset of `kind` at `path` through the resources; nullptr and a warning when it is missing
// or unreadable: the field holds nothing and the tree is built all the same.
std::shared_ptr<const Asset> load_asset_for_field(FieldContext& ctx, std::string_view kind, std::string_view path);
// Builds an authored callback list ([{"node","component","method","arg"?}, ...]).
bool read_callback_list(const Value& v, CallbackList& out, FieldContext& ctx);

template <>
struct FieldCodec<bool> {
  static bool read(const Value& v, bool& out, FieldContext& ctx) {
    if (v.is_bool()) return out = v.as_bool(), true;
    if (v.is_int() && (v.as_int() == 0 || v.as_int() == 1)) return out = v.as_int() == 1, true;
    return ctx.fail("expected a boolean, found " + std::string(v.type_name()));
  }
};

namespace detail {
// Whether a whole number fits T; a number outside it is refused, never wrapped.
template <class T>
bool integer_fits(std::int64_t n) {
  if constexpr (std::is_signed_v<T>)
    return n >= static_cast<std::int64_t>(std::numeric_limits<T>::min()) &&
           n <= static_cast<std::int64_t>(std::numeric_limits<T>::max());
  else return n >= 0 && static_cast<std::uint64_t>(n) <= static_cast<std::uint64_t>(std::numeric_limits<T>::max());
}
template <class T>
std::string integer_range() {
  return "an integer from " + std::to_string(std::numeric_limits<T>::min()) + " to " +
         std::to_string(std::numeric_limits<T>::max());
}
inline std::string number_text(double d) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", d);
  return text;
}
// A double that is a whole number inside the 64-bit range, as that number.
inline bool whole_number(double d, std::int64_t& out) {
  if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0) ||
      d != static_cast<double>(static_cast<std::int64_t>(d)))
    return false;
  out = static_cast<std::int64_t>(d);
  return true;
}
}  // namespace detail

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static bool read(const Value& v, T& out, FieldContext& ctx) {
    std::int64_t n = 0;
    if (v.is_int()) n = v.as_int();
    else if (v.is_double() && detail::whole_number(v.as_double(), n)) {
    } else if (v.is_double() && std::isfinite(v.as_double()) && v.as_double() == std::trunc(v.as_double()))
      return ctx.fail("expected " + detail::integer_range<T>() + ", found " + detail::number_text(v.as_double()));
    else return ctx.fail("expected an integer, found " + std::string(v.type_name()));
    if (!detail::integer_fits<T>(n))
      return ctx.fail("expected " + detail::integer_range<T>() + ", found " + std::to_string(n));
    return out = static_cast<T>(n), true;
  }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static bool read(const Value& v, T& out, FieldContext& ctx) {
    if (!v.is_number()) return ctx.fail("expected a number, found " + std::string(v.type_name()));
    const double d = v.as_double();
    if (!(std::abs(d) <= static_cast<double>(std::numeric_limits<T>::max())))
      return ctx.fail("expected a number of at most " + detail::number_text(std::numeric_limits<T>::max()) +
                      " in size, found " + detail::number_text(d));
    return out = static_cast<T>(d), true;
  }
};

template <>
struct FieldCodec<std::string> {
  static bool read(const Value& v, std::string& out, FieldContext& ctx) {
    if (v.is_string()) return out = v.as_string(), true;
    return ctx.fail("expected a string, found " + std::string(v.type_name()));
  }
};

// Enumerations: by number, or by name when EnumNames<E> is specialised.
template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static bool read(const Value& v, E& out, FieldContext& ctx) {
    if constexpr (requires { EnumNames<E>::names; }) {
      if (v.is_int()) {
        const std::int64_t n = v.as_int();
        if (n >= 0 && n < static_cast<std::int64_t>(std::size(EnumNames<E>::names)))
          return out = static_cast<E>(n), true;
        if constexpr (requires { EnumNames<E>::keeps_unknown; }) {
          if (n >= INT32_MIN && n <= INT32_MAX) {
            ctx.warn("enumeration value " + std::to_string(n) + " is outside its table; kept as it is");
            return out = static_cast<E>(n), true;
          }
        }
        return ctx.fail("enumeration value " + std::to_string(n) + " is out of range");
      }
      if (v.is_string()) {
        int i = 0;
        for (std::string_view n : EnumNames<E>::names) {
          if (n == v.as_string()) return out = static_cast<E>(i), true;
          ++i;
        }
        return ctx.fail(
            unknown_name("enumeration value", v.as_string(),
                         std::vector<std::string>(std::begin(EnumNames<E>::names), std::end(EnumNames<E>::names))));
      }
    } else {
      if (v.is_int()) {
        if (!detail::integer_fits<std::underlying_type_t<E>>(v.as_int()))
          return ctx.fail("enumeration value " + std::to_string(v.as_int()) + " is out of range");
        return out = static_cast<E>(v.as_int()), true;
      }
    }
    return ctx.fail("expected an enumeration value, found " + std::string(v.type_name()));
  }
};

bool read_vec(const Value& v, float* out, int n, FieldContext& ctx);  // [x, y(, z)] or {"x":..}
bool read_color(const Value& v, Color& out, FieldContext& ctx);       // [r,g,b(,a)], {"r":..}, "#rrggbb(aa)"

template <>
struct FieldCodec<Vec2> {
  static bool read(const Value& v, Vec2& out, FieldContext& ctx) { return read_vec(v, &out.x, 2, ctx); }
};
template <>
struct FieldCodec<Vec3> {
  static bool read(const Value& v, Vec3& out, FieldContext& ctx) { return read_vec(v, &out.x, 3, ctx); }
};
template <>
struct FieldCodec<Color> {
  static bool read(const Value& v, Color& out, FieldContext& ctx) { return read_color(v, out, ctx); }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static bool read(const Value& v, std::vector<T>& out, FieldContext& ctx) {
    if (!v.is_array()) return ctx.fail("expected a list, found " + std::string(v.type_name()));
    out.clear();
    out.resize(v.as_array().size());
    bool ok = true;
    for (std::size_t i = 0; i < out.size(); ++i) {
      FieldContext item = ctx.child(i);
      ok = FieldCodec<T>::read(v.as_array()[i], out[i], item) && ok;
    }
    return ok;
  }
};

// {"node": "Stage1/Intro"} (path from the prefab root) or null.
template <>
struct FieldCodec<Ref<Node>> {
  static bool read(const Value& v, Ref<Node>& out, FieldContext& ctx);
};

// {"node": PATH, "component": "ClipController"} (the component may be left out: the first
// component of the field's type on that node).
template <class T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static bool read(const Value& v, Ref<T>& out, FieldContext& ctx) {
    if (v.is_null()) return out = {}, true;
    const Value* node = v.find("node");
    if (!node || !node->is_string())
      return ctx.fail("expected a component reference {\"node\": ..., \"component\": ...}");
    const Value* comp = v.find("component");
    if (comp && !comp->is_string()) return ctx.child("component").fail("expected a component type name");
    std::string path = node->as_string();
    std::string type = comp && comp->is_string() ? comp->as_string() : std::string();
    Ref<T>* target = &out;
    FieldContext where = ctx.for_errors();
    ctx.defer([target, path, type, where](const RefResolver& resolver) mutable {
      Node* n = resolver.find_node(path);
      if (!n) return void(where.fail("no node at path '" + path + "'"));
      T* found = type.empty() ? n->get_component<T>() : dynamic_cast<T*>(find_component_by_type(*n, type));
      if (!found)
        return void(
            where.fail("node '" + path + "' has no component " + (type.empty() ? "of the field's type" : type)));
      *target = Ref<T>(found);
    });
    return true;
  }
};

// Assets: {"<kind>": "path"}, e.g. {"sprite": "Sprites/Hero"}; null for none.
template <class T>
struct FieldCodec<AssetPtr<T>, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
  static bool read(const Value& v, AssetPtr<T>& out, FieldContext& ctx) {
    if (v.is_null()) return out = nullptr, true;
    const Value* p = v.find(T::kAssetKind);
    if (!p || !p->is_string())
      return ctx.fail("expected an asset reference {\"" + std::string(T::kAssetKind) + "\": path}");
    auto asset = load_asset_for_field(ctx, T::kAssetKind, p->as_string());
    if (!asset) return false;
    out = std::dynamic_pointer_cast<const T>(asset);
    if (!out) return ctx.fail("asset '" + p->as_string() + "' is not a " + std::string(T::kAssetKind));
    return true;
  }
};

template <>
struct FieldCodec<CallbackList> {
  static bool read(const Value& v, CallbackList& out, FieldContext& ctx) { return read_callback_list(v, out, ctx); }
};

}  // namespace eng
