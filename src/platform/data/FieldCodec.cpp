/*
 * Turns authored values into vectors, colours, node references and callback lists, and carries the
 * context that says where a value stands. Readers step down with child(), so a message lands on
 * the exact member, while the context copies share one error list, one warning list and one
 * deferred list. Reading has two phases: plain values are written at once, but node and component
 * targets are queued with defer() and filled in later, when a RefResolver can find nodes by path.
 * Storage handed to a deferring reader must therefore stay at the same address until the queue has
 * run.
 */
#include "platform/data/FieldCodec.h"

#include <cmath>

#include "platform/core/Component.h"
#include "platform/data/Json.h"
#include "platform/data/Registry.h"
#include "platform/data/Resources.h"

namespace eng {

// The copy shares the error, warning and deferred lists through shared pointers, so a failure
// reported on a child also makes the parent's ok() false. Only the pointer text differs:
// child("pos") then child(1) extends an empty pointer to "/pos/1".
FieldContext FieldContext::child(std::string_view token) const {
  FieldContext c = *this;
  c.pointer_ += '/';
  c.pointer_ += json_pointer_token(token);
  return c;
}

FieldContext FieldContext::child(std::size_t index) const {
  FieldContext c = *this;
  c.pointer_ += '/';
  c.pointer_ += std::to_string(index);
  return c;
}

// The pointer restarts because it is relative to the new file. The fresh deferred list keeps this
// file's references apart from the outer file's, whose paths start from another root; whoever
// calls this has to run that list itself.
FieldContext FieldContext::nested(std::string file) const {
  FieldContext c = *this;
  c.file_ = std::move(file);
  c.pointer_.clear();
  c.deferred_ = std::make_shared<std::vector<std::function<void(const RefResolver&)>>>();
  return c;
}

bool FieldContext::fail(std::string_view message) {
  errors_->push_back(LoadError{file_, pointer_, std::string(message)});
  return false;
}

std::vector<std::string> FieldContext::lines() const {
  std::vector<std::string> out;
  out.reserve(errors_->size());
  for (const LoadError& e : *errors_) out.push_back(e.line());
  return out;
}

// Warnings go to their own list, so ok() stays true after one. A codec that returns this result
// reports false although no error was recorded.
bool FieldContext::warn(std::string_view message) {
  warnings_->push_back(LoadError{file_, pointer_, std::string(message)});
  return false;
}

// Matches the exact registered name, so naming a base type does not find a derived component. With
// several matches the first in the node's order wins; components awaiting destruction or without
// type information are passed over.
Component* find_component_by_type(Node& node, std::string_view type_name) {
  for (const auto& c : node.components())
    if (!c->is_destroy_pending() && c->type() && c->type()->name == type_name) return c.get();
  return nullptr;
}

std::shared_ptr<const Asset> load_asset_for_field(FieldContext& ctx, std::string_view kind, std::string_view path) {
  // A context without resources is an error, unlike a failed load below, which is only a warning.
  if (!ctx.resources())
    return ctx.fail("cannot load " + std::string(kind) + " '" + std::string(path) + "' here"), nullptr;
  // Collects the loader's own reason, which is folded into the warning at the field's position
  // instead of being recorded separately.
  LoadError error;
  auto asset = ctx.resources()->load(kind, path, error);
  if (!asset) ctx.warn("cannot load " + std::string(kind) + " '" + std::string(path) + "' (" + error.line() + ")");
  return asset;
}

namespace {

constexpr const char* kAxes[] = {"x", "y", "z", "w"};

bool read_number(const Value& v, float& out, FieldContext& ctx) {
  if (!v.is_number()) return ctx.fail("expected a number, found " + std::string(v.type_name()));
  const double d = v.as_double();
  if (!std::isfinite(d)) return ctx.fail("expected a finite number");
  out = static_cast<float>(d);
  return true;
}

bool read_unit(const Value& v, float& out, FieldContext& ctx) {
  // On a range failure out already holds the bad number, so callers pass a temporary, not the
  // field itself.
  if (!read_number(v, out, ctx)) return false;
  if (out < 0.0f || out > 1.0f) return ctx.fail("colour components go from 0 to 1");
  return true;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Missing trailing components (z of [x, y], members left out of an object) keep their value, so
// a scale written as [2, 2] keeps z = 1.
bool read_vec(const Value& v, float* out, int n, FieldContext& ctx) {
  // Work happens on a copy so that a failure halfway leaves the field untouched. Its size, like
  // kAxes, limits n to 4.
  float tmp[4] = {};
  for (int i = 0; i < n; ++i) tmp[i] = out[i];
  if (v.is_array()) {
    const auto& a = v.as_array();
    // A Vec3 takes two or three numbers, a Vec2 exactly two.
    const int min = n < 2 ? n : 2;
    if (static_cast<int>(a.size()) < min || static_cast<int>(a.size()) > n)
      return ctx.fail("expected a list of " +
                      (min == n ? std::to_string(n) : std::to_string(min) + " to " + std::to_string(n)) +
                      " numbers, found " + std::to_string(a.size()));
    for (std::size_t i = 0; i < a.size(); ++i) {
      FieldContext item = ctx.child(i);
      if (!read_number(a[i], tmp[i], item)) return false;
    }
  } else if (v.is_object()) {
    // Members may come in any order, and an empty object is accepted and changes nothing.
    for (const auto& [key, item] : v.as_object()) {
      int axis = -1;
      for (int i = 0; i < n; ++i)
        if (key == kAxes[i]) axis = i;
      FieldContext member = ctx.child(key);
      if (axis < 0) return member.fail("unknown vector component '" + key + "'");
      if (!read_number(item, tmp[axis], member)) return false;
    }
  } else {
    return ctx.fail("expected a vector [x, y" + std::string(n > 2 ? ", z" : "") + "], found " +
                    std::string(v.type_name()));
  }
  for (int i = 0; i < n; ++i) out[i] = tmp[i];
  return true;
}

bool read_color(const Value& v, Color& out, FieldContext& ctx) {
  // Red, green and blue start from the field's current value, but alpha starts at 1: a colour
  // written without alpha becomes opaque whatever the field held before.
  float c[4] = {out.r, out.g, out.b, 1.0f};
  if (v.is_string()) {
    const std::string& s = v.as_string();
    // The length is tested first, so s[0] is read only from a string that has characters.
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
      return ctx.fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found '" + s + "'");
    // Here i steps over digit pairs after the '#', and i / 2 is the channel. In "#FF8000", i = 2
    // reads '8' and '0', giving 128 / 255, about 0.502, for green. Seven characters stop after i =
    // 4, leaving alpha at 1; nine go on to i = 6.
    for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
      const int hi = hex_digit(s[i + 1]);
      const int lo = hex_digit(s[i + 2]);
      if (hi < 0 || lo < 0) return ctx.fail("'" + s + "' is not a hexadecimal colour");
      c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
  } else if (v.is_array()) {
    const auto& a = v.as_array();
    if (a.size() != 3 && a.size() != 4)
      return ctx.fail("expected a colour [r, g, b] or [r, g, b, a], found a list of " + std::to_string(a.size()));
    for (std::size_t i = 0; i < a.size(); ++i) {
      FieldContext item = ctx.child(i);
      if (!read_unit(a[i], c[i], item)) return false;
    }
  } else if (v.is_object()) {
    static constexpr const char* names[] = {"r", "g", "b", "a"};
    for (const auto& [key, item] : v.as_object()) {
      int k = -1;
      for (int i = 0; i < 4; ++i)
        if (key == names[i]) k = i;
      FieldContext member = ctx.child(key);
      if (k < 0) return member.fail("unknown colour component '" + key + "'");
      if (!read_unit(item, c[k], member)) return false;
    }
  } else {
    return ctx.fail("expected a colour, found " + std::string(v.type_name()));
  }
  out = Color{c[0], c[1], c[2], c[3]};
  return true;
}

// Returning true means only that the reference is well formed. A path that leads nowhere is
// reported later, when the deferred call runs, and the field then keeps the value it had.
bool FieldCodec<Ref<Node>>::read(const Value& v, Ref<Node>& out, FieldContext& ctx) {
  if (v.is_null()) return out = {}, true;
  const Value* node = v.is_object() ? v.find("node") : nullptr;
  if (!node || !node->is_string()) return ctx.fail("expected a node reference {\"node\": path}");
  for (const auto& [key, item] : v.as_object())
    if (key != "node") return ctx.child(key).fail("a node reference has only \"node\"");
  // The deferred call writes through this pointer, so the field must neither move nor be destroyed
  // before then.
  Ref<Node>* target = &out;
  std::string path = node->as_string();
  FieldContext where = ctx.child("node").for_errors();
  // The path is captured by value because the authored value may be gone by then; mutable is
  // needed since fail() is not const.
  ctx.defer([target, path, where](const RefResolver& resolver) mutable {
    Node* n = resolver.find_node(path);
    if (!n) return void(where.fail("no node at path '" + path + "'"));
    *target = Ref<Node>(n);
  });
  return true;
}

bool read_callback_list(const Value& v, CallbackList& out, FieldContext& ctx) {
  // Clearing comes before the null check, so null means an empty list. Only authored calls are
  // dropped; listeners added by code remain.
  out.calls().clear();
  if (v.is_null()) return true;
  if (!v.is_array()) return ctx.fail("expected a list of calls, found " + std::string(v.type_name()));
  const auto& items = v.as_array();
  // Once false it stays false, while the loop carries on so that one pass reports the problems of
  // every entry.
  bool ok = true;
  for (std::size_t i = 0; i < items.size(); ++i) {
    FieldContext item = ctx.child(i);
    const Value& call = items[i];
    if (!call.is_object()) {
      ok = item.fail("expected a call {\"node\", \"component\", \"method\", \"arg\"}");
      continue;
    }
    bool good = true;
    for (const auto& [key, member] : call.as_object())
      if (key != "node" && key != "component" && key != "method" && key != "arg")
        good = item.child(key).fail("unknown call member '" + key + "'");
    // Reports a missing or non-string member and clears good instead of leaving the loop, so an
    // entry lacking both "node" and "method" yields two errors. The returned pointers refer into
    // the authored value and may be dereferenced only while good is true.
    auto text = [&](const char* key) -> const std::string* {
      const Value* m = call.find(key);
      if (m && m->is_string()) return &m->as_string();
      item.child(key).fail(std::string("expected the call's \"") + key + "\" as a string");
      good = false;
      return nullptr;
    };
    const std::string* node = text("node");
    const std::string* component = text("component");
    const std::string* method = text("method");
    if (!good) {
      ok = false;
      continue;
    }
    // Without a registry no type can be found, so each otherwise well-formed call fails here as an
    // unknown component type.
    const TypeInfo* type = ctx.registry() ? ctx.registry()->find(*component) : nullptr;
    if (!type) {
      ok = item.child("component").fail("unknown component type '" + *component + "'");
      continue;
    }
    if (!type->find_method(*method)) {
      ok = item.child("method").fail(*component + " has no method '" + *method + "'");
      continue;
    }
    const Value* arg = call.find("arg");
    // The position in the output, not i, since rejected entries are not stored: if the second of
    // three calls is bad, the third gets index 1. An index also survives the reallocation a later
    // push_back may cause, which a pointer to the element would not.
    const std::size_t index = out.calls().size();
    // The call is stored at once with an empty target, which keeps the authored order; the target
    // is set by the deferred call.
    out.calls().push_back(AuthoredCall{{}, *method, arg ? *arg : Value()});
    CallbackList* list = &out;
    std::string path = *node;
    std::string type_name = *component;
    FieldContext where = item.child("node").for_errors();
    // The list must stay in place, with its calls neither removed nor reordered, until this runs.
    // If the node or component is not found, the error is recorded and the target stays empty, so
    // invoke() skips that call.
    ctx.defer([list, index, path, type_name, where](const RefResolver& resolver) mutable {
      Node* n = resolver.find_node(path);
      if (!n) return void(where.fail("no node at path '" + path + "'"));
      Component* c = find_component_by_type(*n, type_name);
      if (!c) return void(where.fail("node '" + path + "' has no component " + type_name));
      list->calls()[index].target = Ref<Component>(c);
    });
  }
  return ok;
}

}  // namespace eng
