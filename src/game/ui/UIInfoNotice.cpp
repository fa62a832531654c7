/*
 * Plays one notice at a time as a tween sequence: a vertical move, then a fade, then hiding the
 * node. Init() must have found the label, or ShowNotice() reports an error and shows nothing. The
 * sequence id is the shared state: IsFlying() asks about it, and a new notice or destruction
 * completes whatever it still names.
 */
#include "game/ui/UIInfoNotice.h"

#include "platform/core/Node.h"
#include "platform/core/World.h"
#include "platform/render/Screen.h"
#include "platform/ui/Text.h"

namespace Quorvel::Dravik {

// Takes the first text in child order. The reference is cleared first because the loop runs only
// while it is empty, so a second call searches afresh.
void UIInfoNotice::Init() {
  notice = nullptr;
  for (std::size_t i = 0; i < node().child_count() && !notice; ++i)
    notice = node().child(i)->get_component_in_children<eng::Text>(true);
}

void UIInfoNotice::ShowNotice(const std::string& noticeText) {
  const eng::Screen& screen = world().service<eng::Screen>();
  ShowNotice(static_cast<float>(screen.width) * 0.5f, static_cast<float>(screen.height) * 0.5f, noticeText,
             NoticeFlyingDirection::Up, LONG_MOVE_DURATION_TIME);
}

bool UIInfoNotice::IsFlying() const { return eng::tweens(world()).alive(sequence); }

void UIInfoNotice::ShowNotice(float startX, float startY, const std::string& noticeText,
                              NoticeFlyingDirection direction, float movingTime) {
  eng::Tweens& t = eng::tweens(world());
  if (t.is_playing(sequence)) {
    // Completing runs the old notice's callback, which hides the node; that has to happen before
    // the node is activated again below.
    t.complete(sequence);
    t.kill(sequence);
  }
  sequence = {};
  if (!notice) {
    world().report_error(node().path(), "UIInfoNotice: no text label among the children (Init not run?)");
    return;
  }
  notice->set_text(noticeText);
  node().transform().set_position({startX, startY, 0});
  // Back to opaque black, since the previous fade left the alpha at 0.
  notice->set_color({0, 0, 0, 1});
  node().set_active(true);

  // The distance is a tenth of the start height: from 960 the text flies up to 1056 or down to
  // 864, and from 0 it does not move.
  const float endY = startY * (direction == NoticeFlyingDirection::Up ? 1 + END_Y_MULTIPLIER : 1 - END_Y_MULTIPLIER);
  eng::Node* self = &node();
  eng::Tween move = t.to([self] { return self->transform().position().y; },
                         [self](float y) {
                           // The position is read again at each step, so only y is driven by the
                           // tween.
                           eng::Vec3 p = self->transform().position();
                           p.y = y;
                           self->transform().set_position(p);
                         },
                         endY, movingTime)
                        .bind(*this);
  eng::Tween fade = t.fade(*notice, 0, FADE_DURATION_TIME);
  eng::Tween seq = t.sequence();
  // The hiding is the sequence's completion: a notice completed early still hides.
  seq.append(move).append(fade).on_complete([this] {
    node().set_active(false);
    sequence = {};
  });
  seq.bind(*this);
  sequence = seq;
}

void UIInfoNotice::on_destroy() {
  eng::Tweens& t = eng::tweens(world());
  if (t.is_playing(sequence)) {
    t.complete(sequence);
    t.kill(sequence);
  }
  sequence = {};
}

}  // namespace Quorvel::Dravik
