/*
 * Checks how authored JSON values become typed component fields, and how callback lists read from
 * such data are run. The scalar, vector, colour and list tests go through one helper that parses a
 * text, runs the codec and hands back its error line, so a table row is just input, result and
 * message. References and callbacks need more set-up: a registry that knows the Probe types, a
 * world with nodes, and a second step that resolves what reading only recorded. Probe methods
 * append to a shared log, which the callback tests clear after building their components, so that
 * it holds only what followed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Probe.h"
#include "platform/core/World.h"
#include "platform/data/Json.h"
#include "platform/data/Registry.h"

namespace {

using eng::FieldCodec;
using eng::FieldContext;
using eng::Value;
using probe::Mood;
using probe::Probe;

// A text that does not parse is recorded as a test failure and comes back as a default Value, so
// the caller carries on instead of dereferencing an empty optional.
Value json(std::string_view text) {
  auto v = eng::parse_json(text);
  EXPECT_TRUE(v) << text;
  return v ? *v : Value();
}

// Reads `text` into a T and returns "" or the one error line.
template <class T>
std::string read(std::string_view text, T& out) {
  // The file name and the starting pointer given here are what put "f.json: /x" in front of the
  // expected messages. No registry is passed, so codecs that look up component types or methods
  // need their own context.
  FieldContext ctx("f.json", "/x", nullptr, nullptr);
  const bool ok = FieldCodec<T>::read(json(text), out, ctx);
  // The codec reports failure twice, by its return value and by an error in the context. Callers
  // may look at either one, so the two must agree.
  EXPECT_EQ(ok, ctx.ok()) << text;
  if (ctx.errors().size() > 1) ADD_FAILURE() << "more than one error for " << text;
  return ctx.ok() ? std::string() : ctx.errors().front().line();
}

TEST(FieldCodec, Scalars) {
  int i = 0;
  EXPECT_EQ(read("42", i), "");
  EXPECT_EQ(i, 42);
  EXPECT_EQ(read("3.0", i), "");  // a whole number written with a fraction
  EXPECT_EQ(i, 3);
  EXPECT_EQ(read("3.5", i), "f.json: /x: expected an integer, found number");
  EXPECT_EQ(read("\"3\"", i), "f.json: /x: expected an integer, found string");
  float f = 0;
  EXPECT_EQ(read("2", f), "");
  EXPECT_EQ(f, 2.0f);
  EXPECT_EQ(read("true", f), "f.json: /x: expected a number, found bool");
  bool b = false;
  // The integer 1 is taken as true, while 2 just below is refused rather than treated as "not
  // zero".
  EXPECT_EQ(read("1", b), "");
  EXPECT_TRUE(b);
  EXPECT_EQ(read("2", b), "f.json: /x: expected a boolean, found integer");
  std::string s;
  EXPECT_EQ(read("\"hi\"", s), "");
  EXPECT_EQ(s, "hi");
  EXPECT_EQ(read("null", s), "f.json: /x: expected a string, found null");
}

// A number outside the field's type is refused, never wrapped (1e10 once became 1410065408).
TEST(FieldCodec, IntegersOutsideTheirTypeAreRefused) {
  // The bounds are those of a 32-bit int, and the refused value follows them. 1e10 is a whole
  // number that fits 64 bits, so it prints as 10000000000; the twenty nines do not fit and print
  // as the double 1e+20.
  const char* const int_range = "f.json: /x: expected an integer from -2147483648 to 2147483647, found ";
  const struct {
    const char* text;
    std::string error;  // empty: read as `value`
    // Compared only when `error` is empty; the zeros in the refused rows are fillers. The lowest
    // int is spelled -2147483647 - 1 because 2147483648 is not an int literal, and the minus sign
    // would be applied to it afterwards.
    int value;
  } cases[] = {
      {"2147483647", "", 2147483647},
      {"-2147483648", "", -2147483647 - 1},
      {"2147483648", std::string(int_range) + "2147483648", 0},
      {"4294967297", std::string(int_range) + "4294967297", 0},
      {"-2147483649", std::string(int_range) + "-2147483649", 0},
      {"1e10", std::string(int_range) + "10000000000", 0},
      {"1e300", std::string(int_range) + "1.0000000000000001e+300", 0},
      {"-1e300", std::string(int_range) + "-1.0000000000000001e+300", 0},
      {"99999999999999999999", std::string(int_range) + "1e+20", 0},
  };
  for (const auto& c : cases) {
    // 7 is no row's expected value, so a stray write shows. 4294967297 is 2^32 + 1, for example,
    // and would leave 1 here if it were cut to 32 bits.
    int i = 7;
    EXPECT_EQ(read(c.text, i), c.error) << c.text;
    EXPECT_EQ(i, c.error.empty() ? c.value : 7) << c.text << ": a refused value leaves the field as it was";
  }
  float f = 0;
  // 1e300 is a finite double but lies beyond the largest float, so it has to be refused before it
  // is narrowed.
  EXPECT_EQ(read("1e300", f),
            "f.json: /x: expected a number of at most 3.4028234663852886e+38 in size, found 1.0000000000000001e+300");
  // This enum has no EnumNames, so there is no list of names to bound it and the limit comes from
  // its 32-bit underlying type. Cut to 32 bits, 4294967297 would pass as 1.
  enum class Plain : std::int32_t { A };
  Plain e = Plain::A;
  EXPECT_EQ(read("4294967297", e), "f.json: /x: enumeration value 4294967297 is out of range");
}

TEST(FieldCodec, EnumsByNumberOrName) {
  Mood m = Mood::Calm;
  EXPECT_EQ(read("\"Sleepy\"", m), "");
  EXPECT_EQ(m, Mood::Sleepy);
  EXPECT_EQ(read("1", m), "");
  EXPECT_EQ(m, Mood::Angry);
  EXPECT_EQ(read("\"Grumpy\"", m), "f.json: /x: unknown enumeration value 'Grumpy' (one of: Calm, Angry, Sleepy)");
  // 7 fits the underlying integer, but Mood has three names, so only 0 to 2 are in range.
  EXPECT_EQ(read("7", m), "f.json: /x: enumeration value 7 is out of range");
  EXPECT_EQ(read("[]", m), "f.json: /x: expected an enumeration value, found array");
}

TEST(FieldCodec, Vectors) {
  struct Case {
    const char* text;
    // The start value shows which components were written: a two-item list leaves z at 9, and an
    // object with x and z leaves y at 9.
    eng::Vec3 expect;  // from a start of {9, 9, 9}
    const char* error;
  };
  const Case cases[] = {
      {"[1, 2, 3]", {1, 2, 3}, ""},
      {"[1, 2]", {1, 2, 9}, ""},  // z keeps its value
      {R"({"x": 4, "z": 5})", {4, 9, 5}, ""},
      {"[1]", {9, 9, 9}, "f.json: /x: expected a list of 2 to 3 numbers, found 1"},
      {"[1, 2, 3, 4]", {9, 9, 9}, "f.json: /x: expected a list of 2 to 3 numbers, found 4"},
      {"[1, \"2\"]", {9, 9, 9}, "f.json: /x/1: expected a number, found string"},
      {R"({"x": 1, "w": 2})", {9, 9, 9}, "f.json: /x/w: unknown vector component 'w'"},
      {"\"up\"", {9, 9, 9}, "f.json: /x: expected a vector [x, y, z], found string"},
  };
  for (const auto& c : cases) {
    eng::Vec3 v{9, 9, 9};
    EXPECT_EQ(read(c.text, v), c.error) << c.text;
    // The row [1, "2"] is the telling one: its first item is good, yet x must still be 9. The
    // components therefore cannot be stored one by one as they are read.
    EXPECT_EQ(v, c.expect) << c.text;  // nothing changes on an error
  }
  eng::Vec2 v2;
  EXPECT_EQ(read("[1, 2, 3]", v2), "f.json: /x: expected a list of 2 numbers, found 3");
}

TEST(FieldCodec, Colours) {
  struct Case {
    const char* text;
    eng::Color expect;
    const char* error;
  };
  // The default colour has all four components at 1. That is why {"r": 0, "a": 0.5} gives {0, 1,
  // 1, 0.5}: green and blue are not named and keep their 1. Refused rows expect this same
  // untouched default.
  const eng::Color white{};
  const Case cases[] = {
      {"[1, 0, 0.5]", {1, 0, 0.5f, 1}, ""},
      {"[0, 0, 0, 0.25]", {0, 0, 0, 0.25f}, ""},
      {"\"#FF0000\"", {1, 0, 0, 1}, ""},
      {"\"#00ff0080\"", {0, 1, 0, 128 / 255.0f}, ""},
      {R"({"r": 0, "a": 0.5})", {0, 1, 1, 0.5f}, ""},
      {"[1, 0]", white, "f.json: /x: expected a colour [r, g, b] or [r, g, b, a], found a list of 2"},
      {"[1, 0, 255]", white, "f.json: /x/2: colour components go from 0 to 1"},
      {"\"#FF00\"", white, "f.json: /x: expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found '#FF00'"},
      {"\"#GG0000\"", white, "f.json: /x: '#GG0000' is not a hexadecimal colour"},
      {"\"red\"", white, "f.json: /x: expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found 'red'"},
      {"5", white, "f.json: /x: expected a colour, found integer"},
  };
  for (const auto& c : cases) {
    // A fresh colour for each row, so no row can pass on what an earlier one left behind. In the
    // eight-digit form the last pair is alpha: 80 in hexadecimal is 128, giving 128/255.
    eng::Color col;
    EXPECT_EQ(read(c.text, col), c.error) << c.text;
    EXPECT_EQ(col, c.expect) << c.text;
  }
}

TEST(FieldCodec, ListsReportTheFailingItem) {
  std::vector<int> numbers;
  EXPECT_EQ(read("[1, 2, 3]", numbers), "");
  EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3}));
  // The pointer gains the item's zero-based index, so the second item is /x/1.
  EXPECT_EQ(read("[1, \"two\", 3]", numbers), "f.json: /x/1: expected an integer, found string");
  EXPECT_EQ(read("{}", numbers), "f.json: /x: expected a list, found object");
}

TEST(FieldCodec, ContextPointersEscapeTokens) {
  FieldContext ctx("f.json", "", nullptr, nullptr);
  // A slash inside a key is written as ~1, otherwise "a/b" would read as two levels. The index 2
  // is added as a plain token.
  FieldContext deep = ctx.child("a/b").child(std::size_t{2});
  EXPECT_EQ(deep.pointer(), "/a~1b/2");
  deep.fail("bad");
  EXPECT_EQ(ctx.lines(), (std::vector<std::string>{"f.json: /a~1b/2: bad"}));  // shared with the parent
  FieldContext root("g.json", "", nullptr, nullptr);
  // An empty pointer means the whole document and is printed as "/".
  root.fail("whole file");
  EXPECT_EQ(root.errors().front().line(), "g.json: /: whole file");
}

// References against a hand-built tree, through the deferred resolution a loader runs.
class Resolver : public eng::RefResolver {
 public:
  // Keeps only a reference, so the root node must outlive the resolver. Paths start below the
  // root: "Late/Child" does not mention "Root".
  explicit Resolver(eng::Node& root) : root_(root) {}
  eng::Node* find_node(std::string_view path) const override { return root_.find(path); }

 private:
  eng::Node& root_;
};

TEST(FieldCodec, ReferencesResolveAfterTheTreeExists) {
  eng::Registry registry;
  probe::register_probe(registry);
  eng::World world;
  eng::Node& root = world.create_node("Root");
  FieldContext ctx("f.json", "", nullptr, &registry);

  eng::Ref<eng::Node> node_ref;
  eng::Ref<Probe> typed;
  eng::Ref<eng::Component> named;
  eng::Ref<Probe> missing;
  eng::Ref<Probe> wrong_type;
  // The child contexts differ only in their pointer. Errors and deferred look-ups made through
  // them arrive in `ctx`, where the test later runs and reads them.
  FieldContext a = ctx.child("a"), b = ctx.child("b"), c = ctx.child("c"), d = ctx.child("d"), e = ctx.child("e");
  EXPECT_TRUE(FieldCodec<eng::Ref<eng::Node>>::read(json(R"({"node": "Late/Child"})"), node_ref, a));
  EXPECT_TRUE(FieldCodec<eng::Ref<Probe>>::read(json(R"({"node": "Late"})"), typed, b));
  EXPECT_TRUE(FieldCodec<eng::Ref<eng::Component>>::read(json(R"({"node": "Late", "component": "Other"})"), named, c));
  // Reading succeeds even though no node "Gone" will ever exist, because only the shape of the
  // reference is checked here. The missing node and the wrong component type surface when the
  // deferred functions run.
  EXPECT_TRUE(FieldCodec<eng::Ref<Probe>>::read(json(R"({"node": "Gone"})"), missing, d));
  EXPECT_TRUE(FieldCodec<eng::Ref<Probe>>::read(json(R"({"node": "Late/Child"})"), wrong_type, e));
  EXPECT_FALSE(node_ref);  // nothing is looked up before the tree is complete

  // The nodes come "later in the file".
  eng::Node& late = root.create_child("Late");
  late.create_child("Child");
  auto other = registry.create("Other");
  // Taken before the pointer is moved into attach, since `other` no longer owns the component
  // afterwards.
  eng::Component* other_ptr = other.get();
  late.attach(registry.create("Probe"));
  late.attach(std::move(other));
  const Resolver resolver(root);
  // Must come after the nodes and components are in place. The functions fill the Ref variables
  // read above, so those have to be still alive, and failures are added to `ctx` in reading order,
  // /d before /e.
  for (auto& fn : ctx.deferred()) fn(resolver);

  EXPECT_EQ(node_ref.get(), root.find("Late/Child"));
  EXPECT_EQ(typed.get(), late.get_component<Probe>());
  EXPECT_EQ(named.get(), other_ptr);
  EXPECT_EQ(ctx.lines(), (std::vector<std::string>{
                             "f.json: /d: no node at path 'Gone'",
                             "f.json: /e: node 'Late/Child' has no component of the field's type",
                         }));

  eng::Ref<eng::Node> bad;
  FieldContext f("f.json", "/f", nullptr, nullptr);
  // A wrong member name is a fault of shape, so it fails at once and needs neither a tree nor a
  // resolver.
  EXPECT_FALSE(FieldCodec<eng::Ref<eng::Node>>::read(json(R"({"path": "A"})"), bad, f));
  EXPECT_EQ(f.errors().front().line(), "f.json: /f: expected a node reference {\"node\": path}");
}

TEST(FieldCodec, CallbackListsCheckMethodsWhenRead) {
  eng::Registry registry;
  probe::register_probe(registry);
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {R"([{"node": "", "component": "Probe", "method": "Hit"}, {"node": "", "component": "Probe", "method": "Add", "arg": 2}])",
       ""},
      {R"([{"node": "", "component": "Probe", "method": "Fly"}])", "f.json: /x/0/method: Probe has no method 'Fly'"},
      {R"([{"node": "", "component": "Ghost", "method": "Hit"}])",
       "f.json: /x/0/component: unknown component type 'Ghost'"},
      {R"([{"node": "", "method": "Hit"}])", "f.json: /x/0/component: expected the call's \"component\" as a string"},
      {R"([{"node": "", "component": "Probe", "method": "Hit", "delay": 1}])",
       "f.json: /x/0/delay: unknown call member 'delay'"},
      {R"([5])", "f.json: /x/0: expected a call {\"node\", \"component\", \"method\", \"arg\"}"},
      {R"({"node": ""})", "f.json: /x: expected a list of calls, found object"},
  };
  for (const auto& c : cases) {
    // The registry is what lets component and method names be checked while reading. The deferred
    // functions are not run here, so the node paths are never looked up.
    FieldContext ctx("f.json", "/x", nullptr, &registry);
    eng::CallbackList list;
    eng::read_callback_list(json(c.text), list, ctx);
    EXPECT_EQ(ctx.ok() ? std::string() : ctx.errors().front().line(), c.error) << c.text;
    EXPECT_LE(ctx.errors().size(), 1u) << c.text;
  }
}

TEST(CallbackList, InvokesInOrderAndSkipsDeadTargets) {
  eng::Registry registry;
  probe::register_probe(registry);
  eng::World world;
  probe::g_log.clear();
  eng::Node& root = world.create_node("Root");
  auto make = [&](const char* name) {
    eng::Node& n = root.create_child(name);
    // The cast holds because register_probe ties the name "Probe" to this class. The label is set
    // only after attach, so the awake and enable entries are logged without a name; the log is
    // cleared once the three exist.
    auto& p = static_cast<Probe&>(n.attach(registry.create("Probe")));
    p.label = name;
    return &p;
  };
  Probe* a = make("a");
  Probe* b = make("b");
  Probe* c = make("c");
  probe::g_log.clear();

  eng::CallbackList list;
  // The order b, a, c differs from the order of creation, so the log proves that the list's own
  // order counts. Code listeners run after the authored calls.
  list.calls().push_back({eng::Ref<eng::Component>(b), "Hit", {}});
  list.calls().push_back({eng::Ref<eng::Component>(a), "Add", Value(3)});
  list.calls().push_back({eng::Ref<eng::Component>(c), "Hit", {}});
  list.add_listener([] { probe::g_log.push_back("listener"); });
  list.invoke();
  EXPECT_EQ(probe::g_log, (std::vector<std::string>{"b.Hit", "a.Add(3)", "c.Hit", "listener"}));

  // Marked for destruction this frame, then gone after it: skipped both times, no error.
  probe::g_log.clear();
  world.destroy(*a);
  list.invoke();
  world.step();
  list.invoke();
  // The first three entries come from the invoke right after destroy, where `a` is already
  // skipped. The step then starts b and c, but not a, and destroys a; the last three entries are
  // the second invoke.
  EXPECT_EQ(probe::g_log, (std::vector<std::string>{"b.Hit", "c.Hit", "listener", "b.start", "c.start", "a.destroy",
                                                    "b.Hit", "c.Hit", "listener"}));
  EXPECT_EQ(world.error_count(), 0u);
}

TEST(CallbackList, ACallThatDestroysTheListOwnerDoesNotBreakTheRun) {
  eng::World world;
  struct Owner : eng::Component {
    eng::CallbackList list;
  };
  eng::Registry registry;
  probe::register_probe(registry);
  eng::Node& root = world.create_node("Root");
  auto* owner = &root.create_child("Owner").add_component<Owner>();
  auto& p = static_cast<Probe&>(root.attach(registry.create("Probe")));
  p.label = "p";
  int after = 0;
  // The first listener destroys the node holding the list, and with it the stored listeners. The
  // second must still run, so invoke cannot rely on the list's own storage by then. `owner`
  // dangles from that point on.
  owner->list.add_listener([&] { world.destroy_immediate(owner->node()); });
  owner->list.add_listener([&] { ++after; });
  // The target sits on the root and not on the owner's node, so it outlives the destruction.
  owner->list.calls().push_back({eng::Ref<eng::Component>(&p), "Hit", {}});
  probe::g_log.clear();
  owner->list.invoke();  // frees the list while it runs
  EXPECT_EQ(after, 1);
  EXPECT_EQ(probe::g_log, (std::vector<std::string>{"p.Hit"}));
}

// An argument that does not convert is refused, naming the method, the argument and what it
// expected; it used to be dropped and the method called with the parameter's default.
TEST(CallbackList, AnArgumentThatDoesNotConvertIsReportedAndTheMethodIsNotCalled) {
  eng::World world;
  std::vector<std::string> errors;
  world.set_error_listener([&](std::string_view where, std::string_view message) {
    errors.push_back(std::string(where) + " | " + std::string(message));
  });
  eng::Registry registry;
  probe::register_probe(registry);
  eng::Node& root = world.create_node("Root");
  auto& p = static_cast<Probe&>(root.attach(registry.create("Probe")));
  p.label = "p";
  struct Case {
    const char* method;
    eng::Value arg;
    const char* error;  // empty: called
  };
  const Case cases[] = {
      {"Flag", eng::Value("definitely not a bool"),
       R"(Probe.Flag: the argument "definitely not a bool" does not fit: expected a boolean, found string)"},
      {"Flag", eng::Value(2), "Probe.Flag: the argument 2 does not fit: expected a boolean, found integer"},
      {"Flag", eng::Value(true), ""},
      {"Add", eng::Value(1e300),
       "Probe.Add: the argument 1e+300 does not fit: expected an integer from -2147483648 to 2147483647, found "
       "1.0000000000000001e+300"},
      {"Add", eng::Value(-1e300),
       "Probe.Add: the argument -1e+300 does not fit: expected an integer from -2147483648 to 2147483647, found "
       "-1.0000000000000001e+300"},
      {"Add", eng::Value(std::int64_t{4294967297}),
       "Probe.Add: the argument 4294967297 does not fit: expected an integer from -2147483648 to 2147483647, found "
       "4294967297"},
      {"Flag", eng::Value(), ""},  // no argument: the parameter's default
      {"Nope", eng::Value(), "Probe has no method 'Nope'"},
  };
  probe::g_log.clear();
  // A direct call hands its error back to the caller and does not send it to the world's listener,
  // which is why `errors` holds a single entry at the end.
  for (const Case& c : cases) EXPECT_EQ(p.call_method(c.method, c.arg).error, c.error) << c.method;
  // Two of the eight rows reach the method: the one passing true, and the one with an empty Value,
  // which calls Flag with false.
  EXPECT_EQ(probe::g_log, (std::vector<std::string>{"p.Flag(true)", "p.Flag(false)"}));

  eng::CallbackList list;
  list.calls().push_back({eng::Ref<eng::Component>(&p), "Flag", eng::Value("definitely not a bool")});
  list.calls().push_back({eng::Ref<eng::Component>(&p), "Hit", {}});
  probe::g_log.clear();
  list.invoke();
  EXPECT_EQ(probe::g_log, (std::vector<std::string>{"p.Hit"})) << "the rest of the list still runs";
  // Through invoke there is no caller to take the error, so it goes to the world's listener, with
  // the node's name as the place and "callback: " before the message.
  EXPECT_EQ(
      errors,
      (std::vector<std::string>{
          R"(Root | callback: Probe.Flag: the argument "definitely not a bool" does not fit: expected a boolean, found string)"}));
}

}  // namespace
