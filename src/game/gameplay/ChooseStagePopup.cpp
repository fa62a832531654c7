/*
 * Lays out the options of a stage as a row of buttons, pops the row in, and closes it some time
 * after an option's outcome is announced. A layout drops the old buttons, shuffles the caller's
 * list and asks MakeButton for one button per entry. MakeButton uses up the trees that
 * AdvanceButtons has built over earlier frames, and builds on the spot when the queue is empty.
 * Each button carries its clip's id, which is how a later outcome signal finds the button to mark.
 */
#include "game/gameplay/ChooseStagePopup.h"

#include <algorithm>

#include "game/foundation/GameContext.h"
#include "game/foundation/Signals.h"
#include "game/foundation/TaskUtil.h"
#include "game/foundation/Utils.h"
#include "game/foundation/ZintEvents.h"
#include "game/gameplay/ClipController.h"
#include "game/gameplay/ItemChooseButton.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"
#include "platform/data/Resources.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTree.h"

namespace Quorvel::Dravik {

namespace {
constexpr float kPopInSeconds = 0.5f;
constexpr double kCloseAfterMarkSeconds = 1.0;
}  // namespace

ChooseStagePopup::ChooseStagePopup() = default;
ChooseStagePopup::~ChooseStagePopup() = default;

void ChooseStagePopup::on_enable() {
  subscriptions().add(Signals::Get<ChooseFailItem>(world()).AddListener<&ChooseStagePopup::OnChooseFail>(this));
  subscriptions().add(Signals::Get<ChooseSuccessItem>(world()).AddListener<&ChooseStagePopup::OnChooseSuccess>(this));
}

void ChooseStagePopup::OnInitListItemButton(std::vector<ChooseItem>& lstItem) {
  OnOpen();
  node().transform().set_local_scale({0, 0, 0});
  isShow = true;
  isClick = false;
  firstChoiceTaken = false;
  // Counted before the early return below, so a layout without a prefab counts too.
  // ClipController::NextStageStep compares this count before and after starting a stage to see
  // whether options came up meanwhile.
  ++layoutCount;
  for (std::size_t i = node().child_count(); i-- > 0;)
    if (eng::Node* child = node().child(i); child && !child->is_destroy_pending()) world().destroy(*child);
  // The stage's own list is reordered, so a stage shown again starts from its last order.
  if (!Utils::IsTestAutoRun(world())) Utils::Shuffle(lstItem, world().random());
  lstItemChoose.clear();
  eng::Resources* resources = GameContext::Of(world()).resources;
  const auto popIn = [this](float scale) {
    eng::tweens(world()).local_scale(node(), eng::Vec3{scale, scale, 1}, kPopInSeconds).ease(eng::Ease::OutBack);
  };
  if (!itemButton || !resources) return popIn(1);
  for (const ChooseItem& item : lstItem)
    if (ItemChooseButton* button = MakeButton(item)) lstItemChoose.emplace_back(button);
  // A stage shown again (or one no level start announced) finds its buttons ready next time.
  buttonsWanted = std::max(buttonsWanted, lstItem.size());
  // A row wider than the popup's own rectangle (four options) shrinks as a whole to fit it.
  popIn(RowFit());
  // What the player sees, in screen order, so a trace says which option a tap picked.
  eng::Value::Array shown;
  for (const auto& ref : lstItemChoose)
    if (const ItemChooseButton* button = ref.get()) {
      const auto& picture = button->chooseItem.spriteItem;
      shown.push_back(eng::Value::object(
          {{"id", eng::Value(button->ID)}, {"picture", picture ? eng::Value(picture->path) : eng::Value{}}}));
    }
  world().trace("options", eng::Value::object({{"options", eng::Value(std::move(shown))}}));
}

ItemChooseButton* ChooseStagePopup::MakeButton(const ChooseItem& item) {
  eng::Resources* resources = GameContext::Of(world()).resources;
  // A tree built ahead is attached and activated here, so its awake and first frame fall where a
  // tree built now would have them.
  std::erase_if(buttonsAhead, [this](const auto& build) { return build->prefab() != itemButton; });
  eng::Node* made = nullptr;
  if (!buttonsAhead.empty()) {
    // Moving the build into a local keeps it alive through instantiate after its slot is erased.
    // The front tree is taken even if it is not finished.
    const std::unique_ptr<eng::PrefabBuild> ahead = std::move(buttonsAhead.front());
    buttonsAhead.erase(buttonsAhead.begin());
    made = resources->instantiate(*ahead, &node());
  } else {
    made = resources->instantiate(*itemButton, world(), &node());
  }
  ItemChooseButton* button = made ? made->get_component<ItemChooseButton>() : nullptr;
  if (!button) {
    // The tree already hangs under the popup, so it has to be destroyed or it would stay in the
    // row as a dead entry.
    if (made) world().destroy(*made);
    world().report_error(itemButton->path, "the option button needs an ItemChooseButton");
    return nullptr;
  }
  button->chooseItem = item;
  button->currentPopup = this;
  const ClipController* clip = item.clipControl.get();
  // The id comes from the clip, not from the screen position: clips 0, 1, 2 shuffled to 2, 0, 1
  // keep their own ids. An option without a clip gets -1, which is no list index.
  button->ID = clip ? clip->id : -1;
  return button;
}

void ChooseStagePopup::PrepareButtons(std::size_t count) { buttonsWanted = count; }

bool ChooseStagePopup::AdvanceButtons(double seconds) {
  eng::Resources* resources = GameContext::Of(world()).resources;
  if (!itemButton || !resources) return false;
  std::erase_if(buttonsAhead, [this](const auto& build) { return build->prefab() != itemButton; });
  // An unfinished tree gets the whole budget before another is begun, so at most one is in
  // progress at a time.
  for (const auto& build : buttonsAhead)
    if (!build->done()) {
      build->advance(seconds);
      return true;
    }
  if (buttonsAhead.size() >= buttonsWanted) return false;
  std::unique_ptr<eng::PrefabBuild> build = resources->begin_build(itemButton, world());
  if (!build) return false;
  build->advance(seconds);
  buttonsAhead.push_back(std::move(build));
  return true;
}

// Sums the button widths and the gaps between them. Four buttons 300 wide with spacing 20 need
// 1260; in a popup 1080 wide the scale is 1080 / 1260, about 0.86.
float ChooseStagePopup::RowFit() {
  const auto* group = node().get_component<eng::HorizontalLayoutGroup>();
  // The empty check also keeps size() - 1 below from wrapping around.
  if (!group || !node().get_component<eng::RectTransform>() || lstItemChoose.empty()) return 1;
  float row = group->spacing_ * static_cast<float>(lstItemChoose.size() - 1);
  for (const auto& ref : lstItemChoose)
    if (const ItemChooseButton* button = ref.get())
      if (const auto* rect = button->node().get_component<eng::RectTransform>()) row += rect->size_delta().x;
  const float room = eng::resolve_frame(node()).size.x;
  // A popup with no width yet gives 1, since dividing would scale the row to nothing.
  return row > room && room > 0 ? room / row : 1;
}

void ChooseStagePopup::OnClose() {
  Popup::OnClose();
  isShow = false;
}

void ChooseStagePopup::HandleOnItemClicked(int itemId) {
  for (const auto& ref : lstItemChoose) {
    ItemChooseButton* button = ref.get();
    if (!button) continue;
    if (button->ID != itemId) button->OnItemUnSelected();
    else if (Utils::IsTestAutoRun(world())) button->Test_ActiveItem();
  }
}

void ChooseStagePopup::OnChooseFail(int id) { MarkAndClose(id, false); }
void ChooseStagePopup::OnChooseSuccess(int id) { MarkAndClose(id, true); }

void ChooseStagePopup::MarkAndClose(int id, bool success) {
  for (const auto& ref : lstItemChoose) {
    ItemChooseButton* button = ref.get();
    if (!button || button->ID != id) continue;
    if (success) button->OnChooseSuccess();
    else button->OnChooseFail();
    break;
  }
  // Scheduled even when no button matched the id, so the popup closes either way.
  TaskUtil::Schedule(
      this, [this] { OnClose(); }, kCloseAfterMarkSeconds);
}

}  // namespace Quorvel::Dravik
