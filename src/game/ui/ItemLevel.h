// One level entry of the level browser: the level number in a locked, in-progress or done look;
// pressing it (after the button's press animation) starts that level.
#pragma once
#include "game/state/Level.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/data/Asset.h"
#include "platform/render/Sprite.h"

namespace eng {
class Image;
class Node;
class Text;
}  // namespace eng

namespace Quorvel::Dravik {

class Popup;

class ItemLevel : public eng::Component {
 public:
  void UpdateDisplay(const Level& data);
  // The entry was pressed: starts its level when it is unlocked, then lets the browser close; a
  // locked one only shakes.
  void OnItemPressed();

  eng::Ref<eng::Node> GOLock;
  eng::Ref<eng::Node> GOUnlock;
  eng::Ref<eng::Node> GODuring;
  eng::Ref<eng::Text> txtLevel;
  eng::Ref<eng::Text> txtLevelDuring;
  eng::Ref<eng::Text> txtLevelLock;
  eng::Ref<eng::Image> imageLevel;
  Level levelData;
  eng::Ref<Popup> popup;  // the browser that owns the entry
  eng::AssetPtr<eng::Sprite> coverLevel;

 protected:
  void start() override;

 private:
  void ShakeLocked();
};

}  // namespace Quorvel::Dravik
