// The easing and loop type an action stores: the tween library's curves (0..37) and loop types
// (0..2), authored by number or by name. Values outside the range are refused when the level loads
// instead of silently turning into another curve.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/data/FieldCodec.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tweens.h"

namespace Quorvel::Dravik {

struct StoredEase {
  eng::Ease value = eng::Ease::Linear;
  friend constexpr bool operator==(StoredEase, StoredEase) = default;
};

struct StoredLoopType {
  eng::LoopType value = eng::LoopType::Restart;
  friend constexpr bool operator==(StoredLoopType, StoredLoopType) = default;
};

namespace detail {

inline constexpr std::string_view kEaseNames[] = {
    "Unset",      "Linear",        "InSine",         "OutSine",     "InOutSine",    "InQuad",    "OutQuad",
    "InOutQuad",  "InCubic",       "OutCubic",       "InOutCubic",  "InQuart",      "OutQuart",  "InOutQuart",
    "InQuint",    "OutQuint",      "InOutQuint",     "InExpo",      "OutExpo",      "InOutExpo", "InCirc",
    "OutCirc",    "InOutCirc",     "InElastic",      "OutElastic",  "InOutElastic", "InBack",    "OutBack",
    "InOutBack",  "InBounce",      "OutBounce",      "InOutBounce", "Flash",        "InFlash",   "OutFlash",
    "InOutFlash", "INTERNAL_Zero", "INTERNAL_Custom"};
static_assert(std::size(kEaseNames) == eng::kEaseCount);

inline constexpr std::string_view kLoopTypeNames[] = {"Restart", "Yoyo", "Incremental"};

// The index of an authored number or name in `names`; false (reported) when it names none.
template <std::size_t N>
bool ReadIndexed(const eng::Value& v, const std::string_view (&names)[N], std::string_view what, int& out,
                 eng::FieldContext& ctx) {
  if (v.is_int()) {
    if (v.as_int() < 0 || v.as_int() >= static_cast<std::int64_t>(N))
      return ctx.fail(std::string(what) + " value " + std::to_string(v.as_int()) + " is out of range 0.." +
                      std::to_string(N - 1));
    out = static_cast<int>(v.as_int());
    return true;
  }
  if (v.is_string()) {
    for (std::size_t i = 0; i < N; ++i)
      if (names[i] == v.as_string()) return out = static_cast<int>(i), true;
    return ctx.fail("unknown " + std::string(what) + " '" + v.as_string() + "'");
  }
  return ctx.fail("expected " + std::string(what) + " as a number or a name, found " + std::string(v.type_name()));
}

}  // namespace detail

}  // namespace Quorvel::Dravik

template <>
struct eng::FieldCodec<Quorvel::Dravik::StoredEase> {
  static bool read(const eng::Value& v, Quorvel::Dravik::StoredEase& out, eng::FieldContext& ctx) {
    int i = 0;
    if (!Quorvel::Dravik::detail::ReadIndexed(v, Quorvel::Dravik::detail::kEaseNames, "easing", i, ctx)) return false;
    out.value = eng::ease_from_int(i);
    return true;
  }
};

template <>
struct eng::FieldCodec<Quorvel::Dravik::StoredLoopType> {
  static bool read(const eng::Value& v, Quorvel::Dravik::StoredLoopType& out, eng::FieldContext& ctx) {
    int i = 0;
    if (!Quorvel::Dravik::detail::ReadIndexed(v, Quorvel::Dravik::detail::kLoopTypeNames, "loop type", i, ctx))
      return false;
    out.value = eng::loop_type_from_int(i);
    return true;
  }
};
