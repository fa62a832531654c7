// The option popup: one picture button per option of the stage in play; the first choice locks
// every button until the next layout, and the outcome is marked on the chosen button.
#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "game/foundation/Popup.h"
#include "game/gameplay/ChooseItem.h"
#include "platform/core/Ref.h"
#include "platform/data/Asset.h"

namespace eng {
struct Prefab;
class PrefabBuild;
class Registry;
}  // namespace eng

namespace Quorvel::Dravik {

class ItemChooseButton;

class ChooseStagePopup : public Popup {
 public:
  ChooseStagePopup();
  ~ChooseStagePopup() override;
  ChooseStagePopup(const ChooseStagePopup&) = delete;
  ChooseStagePopup& operator=(const ChooseStagePopup&) = delete;

  // Opens the popup and lays out one button per option (shuffled unless auto-running).
  void OnInitListItemButton(std::vector<ChooseItem>& lstItem);
  // From now on keeps `count` fresh button trees built ahead, out of the scene, so that a layout of
  // up to that many options builds none in its frame; each tree is laid out once.
  void PrepareButtons(std::size_t count);
  // Builds on the buttons to come for about `seconds` of real time; false when none is left to build.
  bool AdvanceButtons(double seconds);
  // Button trees built ahead (finished or not) that no layout has used yet.
  [[nodiscard]] std::size_t ButtonsAhead() const { return buttonsAhead.size(); }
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

  // A new button for `item`, from a tree built ahead when one is ready, else from the prefab now.
  ItemChooseButton* MakeButton(const ChooseItem& item);

  eng::AssetPtr<eng::Prefab> itemButton;  // authored: the option button, with an ItemChooseButton
  // Fresh trees of itemButton, oldest first; a layout takes them from the front and none comes back.
  std::vector<std::unique_ptr<eng::PrefabBuild>> buttonsAhead;
  std::size_t buttonsWanted = 0;  // how many trees to keep built ahead
  std::vector<eng::Ref<ItemChooseButton>> lstItemChoose;
  bool firstChoiceTaken = false;
  int layoutCount = 0;  // a choice started since the layout (closes the 0.1 s window)
};

}  // namespace Quorvel::Dravik
