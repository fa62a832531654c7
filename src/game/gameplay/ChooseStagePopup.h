// The option popup: one picture button per option of the stage in play; the first choice locks
// every button until the next layout, and the outcome is marked on the chosen button.
#pragma once
#include <vector>

#include "game/foundation/Popup.h"
#include "game/gameplay/ChooseItem.h"
#include "platform/core/Ref.h"
#include "platform/data/Asset.h"

namespace eng {
struct Prefab;
class Registry;
}  // namespace eng

namespace Quorvel::Dravik {

class ItemChooseButton;

class ChooseStagePopup : public Popup {
 public:
  // Opens the popup and lays out one button per option (shuffled unless auto-running).
  void OnInitListItemButton(std::vector<ChooseItem>& lstItem);
  // Closes the popup (its node is deactivated) and clears isShow.
  void OnClose() override;
  // The button with `itemId` was chosen: every other button dims and shrinks.
  void HandleOnItemClicked(int itemId);

  [[nodiscard]] const std::vector<eng::Ref<ItemChooseButton>>& Items() const { return lstItemChoose; }
  // How many layouts the popup has made, so a caller can tell whether options came up during a call.
  [[nodiscard]] int LayoutCount() const { return layoutCount; }

  bool isShow = false;   // options laid out and the popup not closed since
  bool isClick = false;  // an option was chosen; every button ignores the pointer

 protected:
  void on_enable() override;

 private:
  friend void RegisterGameplay(eng::Registry& registry);
  friend class ItemChooseButton;

  void OnChooseFail(int id);
  void OnChooseSuccess(int id);
  void MarkAndClose(int id, bool success);
  // The scale at which the laid-out row of buttons fits the popup's width (1 when it fits as it is).
  float RowFit();

  eng::AssetPtr<eng::Prefab> itemButton;  // authored: the option button, with an ItemChooseButton
  std::vector<eng::Ref<ItemChooseButton>> lstItemChoose;
  bool firstChoiceTaken = false;
  int layoutCount = 0;  // a choice started since the layout (closes the 0.1 s window)
};

}  // namespace Quorvel::Dravik
