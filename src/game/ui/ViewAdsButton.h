// Keeps the continue button's look in step with whether a rewarded video can be played.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/data/Asset.h"
#include "platform/render/Sprite.h"

namespace eng {
class Image;
class Node;
}  // namespace eng

namespace Quorvel::Dravik {

class ViewAdsButton : public eng::Component {
 public:
  // Sets the look for the given availability.
  void Init(bool adsAvaiable);

  eng::Ref<eng::Image> imageBut;
  eng::AssetPtr<eng::Sprite> spriteHasAds;
  eng::AssetPtr<eng::Sprite> spriteNoAds;
  eng::Ref<eng::Node> panelHasAds;
  eng::Ref<eng::Node> panelNoAds;
  float timeCounter = 0;
  float timeStep = 0.5f;  // seconds between availability checks

 protected:
  void fixed_update() override;
};

}  // namespace Quorvel::Dravik
