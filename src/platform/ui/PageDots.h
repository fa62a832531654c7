// A row of dots under a page view, one a page, the current one marked: the player sees how many
// pages there are and which one shows. The dots are children made and kept in step by this
// component (as many as the view has pages), centred in its rectangle.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/data/Asset.h"
#include "platform/render/Sprite.h"

namespace eng {

class PageView;

class PageDots : public Component {
 public:
  // The dots shown now (their count follows the view's pages on every update).
  [[nodiscard]] int dot_count() const;

  Ref<PageView> page_view_;
  AssetPtr<Sprite> sprite_;    // the dot's picture (a plain square when none)
  Vec2 dot_size_{22, 22};      // reference pixels
  Vec2 current_size_{30, 30};  // the current page's dot
  float spacing_ = 18;         // between two dots
  Color color_{1, 1, 1, 0.45f};
  Color current_color_{1, 1, 1, 1};

 protected:
  void update() override;

 private:
  void rebuild(int count);
};

}  // namespace eng
