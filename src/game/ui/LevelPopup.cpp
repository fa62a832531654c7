/*
 * Runs the level browser from opening to closing. OnOpen works out the first episode, connects to
 * the page-change signal and starts the entrance; InitData then fills the pages or refreshes them.
 * Each page change goes through changeEpisode, which updates the title and the cover and remembers
 * the page for the description panel. The cover fade and the typed description each keep a tween
 * id, so a new run can finish the old one first.
 */
#include "game/ui/LevelPopup.h"

#include <cmath>

#include "game/foundation/GameContext.h"
#include "game/foundation/Signals.h"
#include "game/state/GameConfigManager.h"
#include "game/state/GameManager.h"
#include "game/state/LevelManager.h"
#include "game/ui/ItemLevel.h"
#include "game/ui/ScrollSnap.h"
#include "game/ui/UiMotion.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"
#include "platform/data/Resources.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/PhraseTable.h"
#include "platform/ui/Text.h"

namespace Quorvel::Dravik {

namespace {

[[nodiscard]] std::string Trim(std::string_view text) {
  constexpr std::string_view space = " \t\r\n\f\v";
  const auto first = text.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(space);
  return std::string(text.substr(first, last - first + 1));
}

// Lets callers pass computed indexes unchecked, negative ones included, and treat a miss as
// "nothing authored".
template <class List>
[[nodiscard]] bool HasIndex(const List& list, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < list.size();
}

}  // namespace

int LevelPopup::LevelPerChapter() const {
  const int perChapter = Config::GameConfigManager::Current(world()).levelPerChapter;
  return perChapter > 0 ? perChapter : 1;  // a zero in the configuration must not divide
}

bool LevelPopup::CheckIndexEpisodeUnlock(int idepisode) const {
  const int last = GameManager::instance(world()) ? GameManager::instance(world())->levelData.LastProcessing : 0;
  // Whole-number division gives the page of the furthest level: with 10 per page, level 25 is on
  // page 2, so pages 0 to 2 are open and page 3 is locked.
  return last / LevelPerChapter() >= idepisode;
}

// An open while open replaces the connection, so the popup keeps one handler.
void LevelPopup::Subscribe() {
  chapterChange = Signals::Get<OnChangeValueNameChapterr>(world()).AddListener<&LevelPopup::changeEpisode>(this);
}

void LevelPopup::Unsubscribe() { chapterChange.release(); }

// Covers the node being switched off by some way other than OnClose, which would otherwise leave
// the handler connected.
void LevelPopup::on_disable() { Unsubscribe(); }

void LevelPopup::OnOpen() {
  // Set before subscribing, because the page-change handlers add it to the page number. With
  // levelStart 20 and 10 levels per page, page 0 is episode 2.
  startIndexEpisode = Config::GameConfigManager::Current(world()).levelStart / LevelPerChapter();
  Popup::OnOpen();
  Subscribe();
  eng::Tweens& t = eng::tweens(world());
  if (ContentGO) {
    // Start from nothing on each opening; the last close left the content at a scale of 0.8.
    ContentGO->transform().set_local_scale(detail::Uniform(0));
    detail::SetGroupAlpha(*ContentGO, 0);
    t.local_scale(*ContentGO, detail::Uniform(1), 0.75f).ease(eng::Ease::OutExpo);
  }
  detail::FadeGroup(node(), 1, 0.5f, *this);
  if (ContentGO) detail::FadeGroup(*ContentGO, 1, 0.5f, *this).delay(0.25f);
  detail::SetCanvasOrder(node(), 5);
}

void LevelPopup::Hide() {
  node().set_active(false);
  TracePopup(false);
}

void LevelPopup::OnClose() {
  Unsubscribe();
  if (ContentGO) eng::tweens(world()).local_scale(*ContentGO, detail::Uniform(0.8f), 0.25f).ease(eng::Ease::OutExpo);
  // The node is switched off only once the fade is done, since hiding it earlier would cut the
  // closing animation short.
  detail::FadeGroup(node(), 0, 0.25f, *this).on_complete([this] { Hide(); });
}

void LevelPopup::OnSelectLevelInLevelPopup() {
  Unsubscribe();
  Hide();
}

void LevelPopup::InitData(const std::vector<Level>& levels) {
  const int perChapter = LevelPerChapter();
  totalLevelNum = static_cast<int>(levels.size());
  // Divided as a double so that a part-filled page counts: 23 levels at 10 per page give 2.3,
  // hence 3 pages.
  const int pages = static_cast<int>(std::ceil(static_cast<double>(totalLevelNum) / perChapter));
  // An equal page count means the pages are already built, so entries are updated in place and
  // none is created.
  if (pages == static_cast<int>(itemGroupLevels.size())) {
    for (std::size_t i = 0; i < levels.size() && i < lstItemLevel.size(); ++i)
      if (lstItemLevel[i])
        if (auto* item = lstItemLevel[i]->get_component<ItemLevel>()) item->UpdateDisplay(levels[i]);
    if (scrollSnap) scrollSnap->StartLerping();
    return;
  }

  eng::Resources* resources = GameContext::Of(world()).resources;
  if (!resources || !goGroupLevel || !goItemLevel || !tranContentGrouplevel) {
    world().report_error(node().path(), "LevelPopup: page or entry template, or page parent, missing");
    return;
  }
  const int levelStart = Config::GameConfigManager::Current(world()).levelStart;
  for (int p = 0; p < pages; ++p) {
    eng::Node* page = resources->instantiate(*goGroupLevel, world(), tranContentGrouplevel.get());
    if (!page) {
      world().report_error(node().path(), "LevelPopup: the page template could not be built");
      return;
    }
    page->set_name("Page" + std::to_string(p + 1));  // scripts and QA find pages and entries by name
    if (auto* element = page->get_component<eng::LayoutElement>(); element && scrollSnap)
      scrollSnap->PushLayoutElement(*element);
    itemGroupLevels.emplace_back(page);
  }
  for (int p = 0; p < pages; ++p) {
    eng::Node* page = itemGroupLevels[static_cast<std::size_t>(p)].get();
    // Entries go under the page's first child, or straight under the page when it has no children.
    eng::Node* holder = page && page->child(0) ? page->child(0) : page;
    // The last page may be short: page 2 of 23 levels at 10 per page holds ids 20 to 22.
    for (int i = p * perChapter; i < totalLevelNum && i < (p + 1) * perChapter; ++i) {
      eng::Node* entry = holder ? resources->instantiate(*goItemLevel, world(), holder) : nullptr;
      ItemLevel* item = entry ? entry->get_component<ItemLevel>() : nullptr;
      if (!item) {
        world().report_error(node().path(), "LevelPopup: the entry template has no ItemLevel");
        return;
      }
      entry->set_name("Level" + std::to_string(i + 1));
      // With levelStart 1, entry 0 takes picture 0. With levelStart 0 it gets -1, which HasIndex
      // turns down, and the entry then keeps the sprite its image already has.
      const int picture = levelStart + i - 1;
      item->coverLevel =
          HasIndex(ListCoverLevel, picture) ? ListCoverLevel[static_cast<std::size_t>(picture)] : nullptr;
      item->popup = this;
      // Comes after coverLevel is set, because UpdateDisplay puts that sprite on an unlocked
      // entry.
      item->UpdateDisplay(levels[static_cast<std::size_t>(i)]);
      lstItemLevel.emplace_back(entry);
    }
  }
  const int current = GameManager::instance(world()) ? GameManager::instance(world())->levelData.Current : 0;
  // Open on the page of the current level: level 12 at 10 per page is page 1.
  if (scrollSnap) scrollSnap->SnapToIndex(current / perChapter);
}

void LevelPopup::changeEpisode(int p) {
  indexEpisode = p;
  NameEpisode(p);
  ImageCover(p);
}

void LevelPopup::NameEpisode(int p) {
  if (!TextEpisode) return;
  // Lists are indexed from 0 and phrases numbered from 1: start episode 2 and page 1 give list
  // entry 3 and the phrase "Episode_4".
  const int e = startIndexEpisode + p;
  if (!HasIndex(ListNameEpisode, e)) {
    TextEpisode->set_text("");
    return;
  }
  TextEpisode->set_text(eng::phrases(world()).translate(eng::format_phrase_name(TitleEpisodeFormat, e + 1),
                                                        Trim(ListNameEpisode[static_cast<std::size_t>(e)])));
}

eng::AssetPtr<eng::Sprite> LevelPopup::CoverOfPage(int p) const {
  if (!CheckIndexEpisodeUnlock(p)) return CoverEpisodeLock;
  const int e = startIndexEpisode + p;
  return HasIndex(ListCoverEpisode, e) ? ListCoverEpisode[static_cast<std::size_t>(e)] : nullptr;
}

void LevelPopup::ImageCover(int p) {
  if (CheckIndexEpisodeUnlock(p)) {
    CrossFadeCover(p);
    return;
  }
  if (ImgEpisodeCurrent) ImgEpisodeCurrent->set_sprite(CoverEpisodeLock);
  if (ImgEpisodeNew) ImgEpisodeNew->set_sprite(CoverEpisodeLock);
}

void LevelPopup::CrossFadeCover(int p) {
  eng::Tweens& t = eng::tweens(world());
  // Completing a running fade runs its last step, so ImgEpisodeNew already holds the previous
  // page's cover when this fade begins.
  if (t.is_playing(sequence)) t.complete(sequence);
  t.kill(sequence);
  sequence = {};
  if (!ImgEpisodeCurrent || !ImgEpisodeNew) return;
  // Despite the names, ImgEpisodeCurrent receives the cover of the page being entered and fades
  // in, while ImgEpisodeNew still shows the old cover and fades out on top of it.
  if (ImgEpisodeCurrent->node().active_in_hierarchy()) ImgEpisodeCurrent->set_sprite(CoverOfPage(p));
  ImgEpisodeNew->set_alpha(1);
  ImgEpisodeNew->node().set_active(true);
  ImgEpisodeCurrent->set_alpha(0);
  // The last step is the sequence's completion, so completing the fade early still runs it.
  eng::Tween seq = t.sequence();
  seq.append(t.fade(*ImgEpisodeNew, 0, 1.0f)).join(t.fade(*ImgEpisodeCurrent, 1, 1.0f)).on_complete([this, p] {
    if (ImgEpisodeNew) {
      // The hidden image takes this page's cover now, ready to be the outgoing picture of the next
      // change.
      ImgEpisodeNew->set_sprite(CoverOfPage(p));
      ImgEpisodeNew->node().set_active(false);
    }
    sequence = {};
  });
  seq.bind(*this);
  sequence = seq;
}

void LevelPopup::OnShowPopupDesEpisodeButtonClick() {
  if (!CheckIndexEpisodeUnlock(indexEpisode) || !DesEpisodeGO) return;
  eng::Tweens& t = eng::tweens(world());
  // Ends a description still being typed, so two runs do not write to the same label.
  if (t.is_playing(sequenceTextDes)) t.complete(sequenceTextDes);
  t.kill(sequenceTextDes);
  sequenceTextDes = {};
  DesEpisodeGO->set_active(true);
  DesEpisodeGO->transform().set_local_scale(detail::Uniform(0));
  detail::SetGroupAlpha(*DesEpisodeGO, 0);
  if (txtDesCriptionEpisode) txtDesCriptionEpisode->set_text("");
  t.local_scale(*DesEpisodeGO, detail::Uniform(1), 0.35f).ease(eng::Ease::OutExpo);
  detail::FadeGroup(*DesEpisodeGO, 1, 0.35f, *this).on_complete([this] {
    if (!txtDesCriptionEpisode) return;
    // The page is read when the panel has faded in, not when the button was pressed, so a page
    // change in between shows the newer episode's text.
    const int e = startIndexEpisode + indexEpisode;
    const std::string fallback = HasIndex(ListDesEpisode, e) ? Trim(ListDesEpisode[static_cast<std::size_t>(e)]) : "";
    const std::string text =
        eng::phrases(world()).translate(eng::format_phrase_name(DescriptionFormat, e + 1), fallback);
    eng::Tweens& tw = eng::tweens(world());
    eng::Text* label = txtDesCriptionEpisode.get();
    label->rich_text_ = true;
    eng::Tween seq = tw.sequence();
    // The setter holds a plain pointer to the label, which is why the typing tween is bound to the
    // label as well as the sequence to the popup.
    seq.append(tw.text([label](const std::string& s) { label->set_text(s); }, text, 2.0f)
                   .ease(eng::Ease::InSine)
                   .bind(*label))
        .on_complete([this] { sequenceTextDes = {}; });
    seq.bind(*this);
    sequenceTextDes = seq;
  });
}

void LevelPopup::OnClosePopupDesEpisodeButtonClick() {
  eng::Tweens& t = eng::tweens(world());
  if (t.is_playing(sequenceTextDes)) t.complete(sequenceTextDes);
  t.kill(sequenceTextDes);
  sequenceTextDes = {};
  if (!DesEpisodeGO) return;
  // The text is cleared after the fade, so it does not vanish while the panel can still be seen.
  detail::FadeGroup(*DesEpisodeGO, 0, 0.25f, *this).on_complete([this] {
    if (DesEpisodeGO) DesEpisodeGO->set_active(false);
    if (txtDesCriptionEpisode) txtDesCriptionEpisode->set_text("");
  });
}

}  // namespace Quorvel::Dravik
