// The win popup's fireworks: every child (a spark, a star, a scrap of confetti) shoots out from the
// node's middle to where it is authored, spinning, then falls a little and fades; the bursts repeat
// while the node is active, each piece a little after the one before. With `once` the pieces fly
// out a single time and stay where they land (the rating stars).
#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace Quorvel::Dravik {

class FireworkBurst : public eng::Component {
 public:
  float flySeconds = 0.55f;  // from the middle to the authored place
  float fadeSeconds = 0.6f;  // then falling and fading out
  float period = 1.6f;       // one burst to the next
  float stagger = 0.03f;     // each piece after the one before
  float fall = 70;           // reference pixels dropped while fading
  float spin = 240;          // degrees turned on the way out
  bool once = false;         // one burst, and the pieces stay

 protected:
  void on_enable() override;
  void on_disable() override;
  void update() override;

 private:
  struct Piece {
    eng::Vec2 target;
    float alpha = 1;
  };
  void Place(float seconds);

  std::vector<Piece> pieces_;  // the children's authored places and alphas
  float elapsed_ = 0;
};

}  // namespace Quorvel::Dravik
