// What a frame of skeletal animation costs per bone: 100 skeletons of 20 bones, each playing a
// looping animation that keys every bone's rotation and translation. The baseline is the same
// sampling and bone chain written as a bare loop over flat arrays.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Affine.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"
#include "platform/data/Json.h"
#include "platform/skeleton/SkeletonAnimation.h"
#include "platform/skeleton/SkeletonData.h"
#include "support/AllocationCount.h"

namespace {

constexpr int kSkeletons = 100;
constexpr int kBones = 20;
// Keys sit at 0, 0.25, 0.5, 0.75 and 1 second, since times are k / (kKeys - 1); it must stay above
// 1 or that divides by zero.
constexpr int kKeys = 5;  // per timeline, over one second
constexpr float kFrame = 1.0f / 60.0f;

// Degrees from -20 to 19, repeatable and shared by both sides: bone 3, key 2 gives 47 % 40 - 20 =
// -13.
float key_angle(int bone, int key) { return static_cast<float>((bone * 7 + key * 13) % 40) - 20; }
// From 0 to 19 in the JSON's units; bone 3, key 2 gives 31 % 20 = 11.
float key_x(int bone, int key) { return static_cast<float>((bone * 3 + key * 11) % 20); }

// Bone i hangs from bone (i - 1) / 2: a tree four levels deep, like a character's limbs.
std::string skeleton_json() {
  std::string bones, timelines;
  for (int b = 0; b < kBones; ++b) {
    const std::string name = "b" + std::to_string(b);
    // Bone 5 comes out with parent b2, x 15 and rotation 25. The root gets no parent entry, and a
    // parent is written before its children because (b - 1) / 2 is less than b. The baseline
    // repeats these rest values by formula, so change both together.
    bones += (b ? "," : "") + std::string("{\"name\":\"") + name + "\"" +
             (b ? ",\"parent\":\"b" + std::to_string((b - 1) / 2) + "\"" : std::string()) +
             ",\"x\":" + std::to_string(10 + b) + ",\"rotation\":" + std::to_string(b * 5) + "}";
    std::string rotate, translate;
    for (int k = 0; k < kKeys; ++k) {
      const std::string time = std::to_string(static_cast<float>(k) / (kKeys - 1));
      rotate +=
          (k ? "," : "") + std::string("{\"time\":") + time + ",\"angle\":" + std::to_string(key_angle(b, k)) + "}";
      translate += (k ? "," : "") + std::string("{\"time\":") + time + ",\"x\":" + std::to_string(key_x(b, k)) + "}";
    }
    timelines += (b ? "," : "") + std::string("\"") + name + "\":{\"rotate\":[" + rotate + "],\"translate\":[" +
                 translate + "]}";
  }
  return "{\"bones\":[" + bones + "],\"animations\":{\"walk\":{\"bones\":{" + timelines + "}}}}";
}

// A failed parse or read both end as null and abort the run, so no timing is reported for a
// skeleton that did not load.
std::shared_ptr<eng::SkeletonData> make_data() {
  auto json = eng::parse_json(skeleton_json());
  eng::LoadError error;
  auto data = json ? eng::read_skeleton_json(*json, nullptr, error) : nullptr;
  if (!data) std::abort();
  return data;
}

// Both sides report through this so their figures compare. The rate is bones per second and
// kInvert turns it into seconds per bone: a 100 microsecond iteration over 2000 bones shows as 50
// ns.
void PerBone(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * kSkeletons * kBones);
  state.counters["per_bone"] =
      benchmark::Counter(static_cast<double>(kSkeletons * kBones),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void SkeletonUpdate(benchmark::State& state) {
  const auto data = make_data();
  eng::World world;
  std::vector<eng::SkeletonAnimation*> skeletons;
  for (int i = 0; i < kSkeletons; ++i) {
    auto& anim = world.create_node("S").add_component<eng::SkeletonAnimation>();
    // All 100 components share one loaded skeleton.
    anim.skeleton_data_ = data;
    anim.animation_name_ = "walk";
    anim.loop_ = true;
    anim.initialize();
    anim.tick(0);
    // Offsets run from 0 to 1.287 seconds, so the last ones have already looped past the
    // one-second animation.
    anim.tick(static_cast<float>(i) * 0.013f);  // out of step with each other
    skeletons.push_back(&anim);
  }
  const auto before = bench::allocation_count();
  for (auto _ : state) {
    // Ticks the components directly instead of stepping the world, so the node and component walk
    // is not in the figure.
    for (auto* s : skeletons) s->tick(kFrame);
    benchmark::ClobberMemory();
  }
  // Per frame of all 100 skeletons together, not per skeleton.
  state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(bench::allocation_count() - before) /
                                                          static_cast<double>(state.iterations()));
  PerBone(state);
}

// The floor: per bone, find the keys around the time, interpolate, compose with the parent.
struct FlatKeys {
  float time[kKeys];
  float angle[kKeys];
  float x[kKeys];
};

void SkeletonUpdateBaseline(benchmark::State& state) {
  std::vector<FlatKeys> keys(kBones);
  std::vector<int> parent(kBones);
  for (int b = 0; b < kBones; ++b) {
    // -1 marks the root, which has no parent to compose with.
    parent[static_cast<std::size_t>(b)] = b ? (b - 1) / 2 : -1;
    for (int k = 0; k < kKeys; ++k) {
      keys[static_cast<std::size_t>(b)].time[k] = static_cast<float>(k) / (kKeys - 1);
      keys[static_cast<std::size_t>(b)].angle[k] = key_angle(b, k);
      // Hundredths of the JSON value, the same scale as the rest offset in the loop: 0.1 + 0.01 *
      // b is (10 + b) / 100, so 0.15 for bone 5.
      keys[static_cast<std::size_t>(b)].x[k] = key_x(b, k) / 100;
    }
  }
  // Clocks only grow and are wrapped on use; double keeps the small frame steps accurate as they
  // add up.
  std::vector<double> clock(kSkeletons);
  for (int i = 0; i < kSkeletons; ++i) clock[static_cast<std::size_t>(i)] = i * 0.013;
  std::vector<eng::Affine2> world(static_cast<std::size_t>(kSkeletons * kBones));
  for (auto _ : state) {
    for (std::size_t s = 0; s < clock.size(); ++s) {
      clock[s] += kFrame;
      const float t = static_cast<float>(std::fmod(clock[s], 1.0));
      // Each skeleton has its own run of 20 matrices: number 3 uses 60 to 79.
      eng::Affine2* bones = &world[s * kBones];
      for (int b = 0; b < kBones; ++b) {
        const FlatKeys& k = keys[static_cast<std::size_t>(b)];
        // Index of the first key later than t. For t = 0.3 that is 2, so a = 1, c = 2, the span is
        // 0.25 and f = 0.2.
        const int hi = static_cast<int>(std::upper_bound(k.time, k.time + kKeys, t) - k.time);
        // The narrowing to float can round t up to 1, which makes hi 5; both indices then land on
        // the last key, and the zero span gives f = 0 instead of a division by zero.
        const int a = std::clamp(hi - 1, 0, kKeys - 1), c = std::min(hi, kKeys - 1);
        const float span = k.time[c] - k.time[a];
        const float f = span > 0 ? (t - k.time[a]) / span : 0;
        // A plain blend with no wrap-around, enough because two keys differ by at most 39 degrees.
        const float angle = b * 5 + k.angle[a] + (k.angle[c] - k.angle[a]) * f;
        const float x = 0.1f + 0.01f * b + k.x[a] + (k.x[c] - k.x[a]) * f;
        const eng::Affine2 local = eng::Affine2::trs({x, 0}, angle, {1, 1});
        const int p = parent[static_cast<std::size_t>(b)];
        // Relies on bones being visited in ascending order: the parent's index is lower, so its
        // matrix is already this frame's.
        bones[b] = p < 0 ? local : bones[p] * local;
      }
    }
    benchmark::ClobberMemory();
  }
  PerBone(state);
  benchmark::DoNotOptimize(world.data());
}

const bool registered = [] {
  benchmark::RegisterBenchmark("Skeleton/Update", SkeletonUpdate)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Skeleton/Update/baseline", SkeletonUpdateBaseline)->Unit(benchmark::kMicrosecond);
  return true;
}();

}  // namespace
