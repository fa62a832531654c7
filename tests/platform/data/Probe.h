// A small component for the data tests: authored fields of every codec kind, two registered
// methods, and a shared log of its life-cycle calls.
#pragma once
#include <string>
#include <vector>

#include "platform/core/Node.h"
#include "platform/data/Registry.h"

namespace probe {

enum class Mood { Calm, Angry, Sleepy };
}  // namespace probe

// Declared before any codec for Mood is used, so names are accepted.
template <>
struct eng::EnumNames<probe::Mood> {
  static constexpr std::string_view names[] = {"Calm", "Angry", "Sleepy"};
};

namespace probe {

inline std::vector<std::string> g_log;  // cleared by each test

class Probe : public eng::Component {
 public:
  int speed = 1;
  float ratio = 0.5f;
  std::string label;
  eng::Vec3 offset{};
  eng::Color tint{};
  Mood mood = Mood::Calm;
  std::vector<int> numbers;
  eng::Ref<eng::Node> target;
  eng::Ref<Probe> peer;
  eng::CallbackList onDone;

  void Hit() { g_log.push_back(label + ".Hit"); }
  void Add(int n) { g_log.push_back(label + ".Add(" + std::to_string(n) + ")"); }
  void Flag(bool on) { g_log.push_back(label + ".Flag(" + (on ? "true" : "false") + ")"); }

 protected:
  void awake() override {
    // References are already resolved when the tree wakes up.
    g_log.push_back(label + ".awake" + (target ? " target=" + target->name() : std::string()) +
                    (peer ? " peer=" + peer->label : std::string()));
  }
  void on_enable() override { g_log.push_back(label + ".enable"); }
  void start() override { g_log.push_back(label + ".start"); }
  void on_destroy() override { g_log.push_back(label + ".destroy"); }
};

// Another type, for references that name a component type explicitly.
class Other : public eng::Component {};

inline void register_probe(eng::Registry& registry) {
  registry.add<Probe>("Probe")
      .field("speed", &Probe::speed)
      .field("ratio", &Probe::ratio)
      .field("label", &Probe::label)
      .field("offset", &Probe::offset)
      .field("tint", &Probe::tint)
      .field("mood", &Probe::mood)
      .field("numbers", &Probe::numbers)
      .field("target", &Probe::target)
      .field("peer", &Probe::peer)
      .field("onDone", &Probe::onDone)
      .method("Hit", &Probe::Hit)
      .method("Add", &Probe::Add)
      .method("Flag", &Probe::Flag);
  registry.add<Other>("Other");
}

}  // namespace probe
