/*
 * Drives the node's children as a burst whose pose is worked out afresh from the elapsed time on
 * each update. Enabling records each child's place and alpha, update adds up the time and hands it
 * to Place, and disabling puts the children back. Records are matched to children by index, so
 * children must not be added, removed or reordered while the node is active.
 */
#include "game/ui/FireworkBurst.h"

#include <algorithm>
#include <cmath>

#include "game/ui/UiMotion.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace Quorvel::Dravik {

namespace {

eng::Vec2 AnchoredPosition(const eng::Node& node) {
  if (const auto* rect = node.get_component<eng::RectTransform>()) return rect->anchored_position();
  const eng::Vec3 p = node.transform().local_position();
  return {p.x, p.y};
}

}  // namespace

void FireworkBurst::on_enable() {
  pieces_.clear();
  for (std::size_t i = 0; i < node().child_count(); ++i) {
    const eng::Node& child = *node().child(i);
    const auto* image = child.get_component<eng::Image>();
    pieces_.push_back({AnchoredPosition(child), image ? image->alpha() : 1.0f});
  }
  elapsed_ = 0;
  Place(0);
}

// Place and alpha come from the records, but scale and rotation simply go back to 1 and 0, so
// children should be authored with those.
void FireworkBurst::on_disable() {
  // Back where they were authored, for the next time and for whoever reads the prefab.
  for (std::size_t i = 0; i < pieces_.size() && i < node().child_count(); ++i) {
    eng::Node& child = *node().child(i);
    detail::SetAnchoredPosition(child, pieces_[i].target);
    child.transform().set_local_scale({1, 1, 1});
    child.transform().set_local_rotation({0, 0, 0});
    if (auto* image = child.get_component<eng::Image>()) image->set_alpha(pieces_[i].alpha);
  }
}

void FireworkBurst::update() {
  elapsed_ += static_cast<float>(world().delta_time());
  Place(elapsed_);
}

void FireworkBurst::Place(float seconds) {
  const float life = flySeconds + fadeSeconds;
  for (std::size_t i = 0; i < pieces_.size() && i < node().child_count(); ++i) {
    eng::Node& child = *node().child(i);
    const Piece& piece = pieces_[i];
    const float since = seconds - stagger * static_cast<float>(i);
    // A piece whose turn has not come gets -1 and stays invisible: piece 10 waits 0.3 s at the
    // default stagger. The cycle is at least as long as life, so a short period cannot cut a fade
    // off.
    float t = since < 0 ? -1 : std::fmod(since, std::max(period, life));
    // Holding the time at flySeconds keeps the fade at 0, so the piece rests where it landed.
    if (once && since >= 0) t = std::min(since, flySeconds);
    float alpha = 0, grow = 0, fly = 0, drop = 0;
    if (t >= 0 && t < life) {
      fly = std::min(1.0f, t / std::max(flySeconds, 0.001f));
      fly = 1 - (1 - fly) * (1 - fly);  // fast out, slowing down
      grow = fly;
      const float fading = std::max(0.0f, (t - flySeconds) / std::max(fadeSeconds, 0.001f));
      alpha = piece.alpha * (1 - fading);
      drop = fall * fading * fading;
    }
    detail::SetAnchoredPosition(child, {piece.target.x * fly, piece.target.y * fly - drop});
    child.transform().set_local_scale({grow, grow, 1});
    child.transform().set_local_rotation({0, 0, spin * fly * (i % 2 == 0 ? 1.0f : -1.0f)});
    if (auto* image = child.get_component<eng::Image>()) image->set_alpha(alpha);
  }
}

}  // namespace Quorvel::Dravik
