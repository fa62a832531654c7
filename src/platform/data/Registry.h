// The component registry: component types by name, their authored fields (read from prefab data
// through FieldCodec) and their registered methods (for invokes, callback lists and scripts).
//
//   registry.add<ClipController>("ClipController")
//       .field("isSaveHim", &ClipController::isSaveHim)
//       .field("actions", &ClipController::actions)          // a CallbackList
//       .field("stageIntroClip", &StageController::stageIntroClip, eng::required)
//       .method("OnNextStage", &ClipController::OnNextStage);  // void(int) takes "arg"
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/ComponentType.h"
#include "platform/data/FieldCodec.h"
#include "platform/data/FieldSchema.h"

namespace eng {

struct FieldInfo {
  std::string name;
  Value schema;  // the JSON Schema of its authored value (`dravik schema`)
  // Reads the authored value into the component; false (with an error in ctx) when it does not fit.
  std::function<bool(Component&, const Value&, FieldContext&)> read;
  // The prefab must give it (not left out, not null): the loader and validate report it otherwise.
  bool required = false;
  // For an authored callback list: the list on a component (empty for other fields), so tools can
  // see which methods a component's callbacks reach.
  std::function<const CallbackList*(const Component&)> callbacks;
};

struct TypeInfo : ComponentType {
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  [[nodiscard]] const FieldInfo* find_field(std::string_view field) const {
    for (const auto& f : fields)
      if (f.name == field) return &f;
    return nullptr;
  }
};

// Marks a field as one the prefab must give: .field("failPopup", &Menu::failPopup, eng::required).
struct RequiredField {};
inline constexpr RequiredField required{};

// "Type.Method: the argument <json> does not fit: <what the codec expected>".
std::string refused_argument(std::string_view type, std::string_view method, const Value& arg, const FieldContext& ctx);

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class M>
  TypeBuilder& field(std::string name, M T::*member) {
    info_.fields.push_back(FieldInfo{std::move(name),
                                     field_schema<M>(),
                                     [member](Component& c, const Value& v, FieldContext& ctx) {
                                       return FieldCodec<M>::read(v, static_cast<T&>(c).*member, ctx);
                                     },
                                     {}});
    if constexpr (std::is_same_v<M, CallbackList>)
      info_.fields.back().callbacks = [member](const Component& c) { return &(static_cast<const T&>(c).*member); };
    return *this;
  }
  // A field every prefab must give, e.g. a reference the component cannot do its work without.
  template <class M>
  TypeBuilder& field(std::string name, M T::*member, RequiredField) {
    field(std::move(name), member);
    info_.fields.back().required = true;
    return *this;
  }
  TypeBuilder& method(std::string name, void (T::*fn)()) {
    info_.methods[std::move(name)] = [fn](Component& c, const Value&) {
      (static_cast<T&>(c).*fn)();
      return CallResult{};
    };
    return *this;
  }
  // A method with one argument, converted from the authored "arg" (or the script's "arg"); no
  // argument passes the parameter type's default, one that does not convert is refused.
  template <class A>
  TypeBuilder& method(std::string name, void (T::*fn)(A)) {
    info_.methods[name] = [fn, name](Component& c, const Value& arg) {
      std::remove_cvref_t<A> value{};
      if (!arg.is_null()) {
        FieldContext ctx;
        if (!FieldCodec<std::remove_cvref_t<A>>::read(arg, value, ctx))
          return CallResult{refused_argument(c.type_name(), name, arg, ctx)};
      }
      (static_cast<T&>(c).*fn)(value);
      return CallResult{};
    };
    return *this;
  }

 private:
  TypeInfo& info_;
};

class Registry {
 public:
  template <class T>
  TypeBuilder<T> add(std::string name) {
    static_assert(std::is_base_of_v<Component, T>, "only components can be registered");
    auto& info = types_[name];
    if (!info) info = std::make_unique<TypeInfo>();
    info->name = name;
    info->create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    return TypeBuilder<T>(*info);
  }
  [[nodiscard]] const TypeInfo* find(std::string_view name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second.get();
  }
  // A new component of that type with its type info set; nullptr for an unknown type.
  [[nodiscard]] std::unique_ptr<Component> create(std::string_view name) const;
  [[nodiscard]] std::vector<std::string> type_names() const;

 private:
  std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> types_;
};

}  // namespace eng
