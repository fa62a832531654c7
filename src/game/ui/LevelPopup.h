// The level browser: one snapping page per episode of levelPerChapter levels, the page's title and
// cover above (the cover cross-fades on a page change), and an episode description typed out.
//
// Page p holds level ids i with i / levelPerChapter == p. Its episode, which indexes the authored
// title, description and cover lists and names the phrases, is startIndexEpisode + p. Whether a
// page is unlocked is decided by its level ids alone (CheckIndexEpisodeUnlock(p)), so both rules
// hold whatever the first level number is.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "game/foundation/Popup.h"
#include "game/state/Level.h"
#include "platform/core/Connection.h"
#include "platform/core/Ref.h"
#include "platform/data/Asset.h"
#include "platform/render/Sprite.h"
#include "platform/tween/Tweens.h"

namespace eng {
class Image;
class Node;
struct Prefab;
class Registry;
class Text;
}  // namespace eng

namespace Quorvel::Dravik {

class ScrollSnap;

class LevelPopup : public Popup {
 public:
  static constexpr std::string_view DescriptionFormat = "ep_{0}";
  static constexpr std::string_view TitleEpisodeFormat = "Episode_{0}";

  void OnOpen() override;
  // Fades out, then hides.
  void OnClose() override;
  // A level entry chose a level: hides at once.
  void OnSelectLevelInLevelPopup() override;
  // Builds the pages and entries on the first fill; later fills refresh the entries' looks.
  void InitData(const std::vector<Level>& levels);
  // Whether the page `idepisode` holds a level up to the furthest unlocked one.
  [[nodiscard]] bool CheckIndexEpisodeUnlock(int idepisode) const;
  void OnShowPopupDesEpisodeButtonClick();
  void OnClosePopupDesEpisodeButtonClick();

  [[nodiscard]] int IndexEpisode() const { return indexEpisode; }
  [[nodiscard]] int StartIndexEpisode() const { return startIndexEpisode; }
  [[nodiscard]] const std::vector<eng::Ref<eng::Node>>& ItemGroupLevels() const { return itemGroupLevels; }
  [[nodiscard]] const std::vector<eng::Ref<eng::Node>>& LstItemLevel() const { return lstItemLevel; }

  eng::Ref<ScrollSnap> scrollSnap;
  eng::Ref<eng::Node> ContentGO;
  eng::Ref<eng::Node> tranContentGrouplevel;
  eng::AssetPtr<eng::Prefab> goGroupLevel;  // page template; its first child holds the entries
  eng::AssetPtr<eng::Prefab> goItemLevel;   // entry template with an ItemLevel
  eng::Ref<eng::Node> DesEpisodeGO;
  eng::Ref<eng::Text> txtDesCriptionEpisode;
  eng::Ref<eng::Text> TextEpisode;
  eng::Ref<eng::Image> ImgEpisodeCurrent;
  eng::Ref<eng::Image> ImgEpisodeNew;
  eng::AssetPtr<eng::Sprite> CoverEpisodeLock;
  std::vector<std::string> ListNameEpisode;
  std::vector<std::string> ListDesEpisode;
  std::vector<eng::AssetPtr<eng::Sprite>> ListCoverEpisode;
  std::vector<eng::AssetPtr<eng::Sprite>> ListCoverLevel;

 protected:
  void on_disable() override;

 private:
  friend void RegisterUi(eng::Registry& registry);

  void changeEpisode(int p);
  void NameEpisode(int p);
  void ImageCover(int p);
  void CrossFadeCover(int p);
  // The cover of page p: the lock cover unless the page is unlocked.
  [[nodiscard]] eng::AssetPtr<eng::Sprite> CoverOfPage(int p) const;
  [[nodiscard]] int LevelPerChapter() const;
  void Subscribe();
  void Unsubscribe();
  void Hide();

  std::vector<eng::Ref<eng::Node>> itemGroupLevels;
  std::vector<eng::Ref<eng::Node>> lstItemLevel;
  int totalLevelNum = 0;
  int indexEpisode = 0;
  int startIndexEpisode = 0;
  eng::TweenId sequence;
  eng::TweenId sequenceTextDes;
  eng::Connection chapterChange;  // held while the popup is open
};

}  // namespace Quorvel::Dravik
