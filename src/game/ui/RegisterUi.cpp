/*
 * Describes the UI components to the registry: each type is entered under a string name, and
 * chained calls pair further strings with pointers to its fields and methods. No component is
 * opened here and no field gets a value; defaults stay in the classes, such as 2.5 seconds for
 * NoAdsPopup::timeShowed. The compiler checks the member pointers but not the strings, so a
 * misspelt name still compiles. Each string repeats its C++ identifier, and a rename has to change
 * both to keep that true.
 */
#include "game/Register.h"
#include "game/foundation/Popup.h"
#include "game/gameplay/ChooseStagePopup.h"
#include "game/ui/BaseButton.h"
#include "game/ui/ComingSoonPopup.h"
#include "game/ui/FailPopup.h"
#include "game/ui/FireworkBurst.h"
#include "game/ui/ItemLevel.h"
#include "game/ui/LevelPopup.h"
#include "game/ui/LoadingIcon.h"
#include "game/ui/Menu.h"
#include "game/ui/NoAdsPopup.h"
#include "game/ui/RatingPopup.h"
#include "game/ui/ScrollSnap.h"
#include "game/ui/SettingPopup.h"
#include "game/ui/UIInfoNotice.h"
#include "game/ui/UILoading.h"
#include "game/ui/ViewAdsButton.h"
#include "game/ui/WinPopup.h"
#include "platform/data/Registry.h"
#include "platform/data/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/PageView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace Quorvel::Dravik {

// Menu is entered before the popups its fields refer to, so the entries do not follow dependency
// order. Member pointers need complete classes, which is why the component headers are included
// above although Menu.h gets by with forward declarations.
void RegisterUi(eng::Registry& registry) {
  // A plain popup (the loading cover) is a Popup with nothing of its own.
  registry.add<Popup>("Popup").method("OnOpen", &Popup::OnOpen).method("OnClose", &Popup::OnClose);

  // Only failPopup and winPopup carry eng::required. levelPopup has no entry, unlike
  // parentLevelPopup and the template levelPopupGO. OpenWinPopup, OpenFailPopup and the progress
  // bar handlers are not entered either, so this entry gives no way to reach them by string.
  registry.add<Menu>("Menu")
      .field("canvasScaler", &Menu::canvasScaler)
      .field("UIMenu", &Menu::UIMenu)
      .field("ButtonSettingGO", &Menu::ButtonSettingGO)
      .field("ButtonLstLevelGO", &Menu::ButtonLstLevelGO)
      .field("startTextGO", &Menu::startTextGO)
      .field("ContentBuildStage", &Menu::ContentBuildStage)
      .field("LogoGO", &Menu::LogoGO)
      .field("levelText", &Menu::levelText)
      .field("UIGamePlay", &Menu::UIGamePlay)
      .field("failPopup", &Menu::failPopup, eng::required)
      .field("winPopup", &Menu::winPopup, eng::required)
      .field("selectStagePopup", &Menu::selectStagePopup)
      .field("comingSoonPopup", &Menu::comingSoonPopup)
      .field("ratingPopup", &Menu::ratingPopup)
      .field("settingPopup", &Menu::settingPopup)
      .field("parentLevelPopup", &Menu::parentLevelPopup)
      .field("levelPopupGO", &Menu::levelPopupGO)
      .field("panel", &Menu::panel)
      .field("loadingPanel", &Menu::loadingPanel)
      .field("infoNotice", &Menu::infoNotice)
      .field("gameLoadingPopup", &Menu::gameLoadingPopup)
      .field("progressBarItemTemplate", &Menu::progressBarItemTemplate)
      .field("progressBarParentTransform", &Menu::progressBarParentTransform)
      .field("goLastLevel", &Menu::goLastLevel)
      .field("goCurrentLevel", &Menu::goCurrentLevel)
      .field("LastLevelText", &Menu::LastLevelText)
      .field("CurrentLevelText", &Menu::CurrentLevelText)
      .field("goSkipIntroButton", &Menu::goSkipIntroButton)
      .method("OnShowGame", &Menu::OnShowGame)
      .method("OnShowMain", &Menu::OnShowMain)
      .method("HideAllUI", &Menu::HideAllUI)
      .method("FadeInPanel", &Menu::FadeInPanel)
      .method("FadeOutPanel", &Menu::FadeOutPanel)
      .method("SetActiveSkipIntroEpButton", &Menu::SetActiveSkipIntroEpButton)
      .method("OnSkipIntroButtonClick", &Menu::OnSkipIntroButtonClick)
      .method("DisplayNotice", &Menu::DisplayNotice)
      .method("ShowLoadingPanel", &Menu::ShowLoadingPanel)
      .method("HideLoadingPanel", &Menu::HideLoadingPanel)
      .method("RestartCurrentLevel", &Menu::RestartCurrentLevel)
      .method("ReloadCurrentLevel", &Menu::ReloadCurrentLevel)
      .method("ShowBannerAd", &Menu::ShowBannerAd)
      .method("HandleTapToStartLevel", &Menu::HandleTapToStartLevel)
      .method("LoadTheFirstLevel", &Menu::LoadTheFirstLevel)
      .method("OnLevelButtonClick", &Menu::OnLevelButtonClick)
      .method("OnSettingButtonClick", &Menu::OnSettingButtonClick);

  // Nothing in the chain links this entry to the one for Popup, so OnOpen and OnClose are listed
  // again for WinPopup itself.
  registry.add<WinPopup>("WinPopup")
      .field("btnNextGO", &WinPopup::btnNextGO)
      .field("btnRestartGO", &WinPopup::btnRestartGO)
      .field("txtThankyou", &WinPopup::txtThankyou)
      .field("txtComingSoon", &WinPopup::txtComingSoon)
      .field("fireWork", &WinPopup::fireWork)
      .field("canvasGroupCurrent", &WinPopup::canvasGroupCurrent)
      .field("canvasGroupParentContinue", &WinPopup::canvasGroupParentContinue)
      .field("txtLevel", &WinPopup::txtLevel)
      .method("OnOpen", &WinPopup::OnOpen)
      .method("OnClose", &WinPopup::OnClose)
      .method("OnNextLevelButtonClick", &WinPopup::OnNextLevelButtonClick)
      .method("OnRestartGameButtonClick", &WinPopup::OnRestartGameButtonClick);

  // Two opening methods are entered, OnOpen and OnOpenContinue, so a binding has to name the one
  // it wants.
  registry.add<FailPopup>("FailPopup")
      .field("canvasGroupParentContinue", &FailPopup::canvasGroupParentContinue)
      .field("ParentFailLoadAds", &FailPopup::ParentFailLoadAds)
      .field("iconLoading", &FailPopup::iconLoading)
      .field("iconWatchvideo", &FailPopup::iconWatchvideo)
      .field("ContinueImage", &FailPopup::ContinueImage)
      .field("ContinueText", &FailPopup::ContinueText)
      .field("continueButton", &FailPopup::continueButton)
      .field("noButton", &FailPopup::noButton)
      .field("videoText", &FailPopup::videoText)
      .field("noAdsPopup", &FailPopup::noAdsPopup)
      .method("OnOpen", &FailPopup::OnOpen)
      .method("OnOpenContinue", &FailPopup::OnOpenContinue)
      .method("OnClose", &FailPopup::OnClose)
      .method("OnWatchVideoContinueButtonClick", &FailPopup::OnWatchVideoContinueButtonClick)
      .method("OnNoButtonClicked", &FailPopup::OnNoButtonClicked);

  // Show takes a C++ callback and is not entered. timeShowed counts from the start of the 0.3 s
  // fade-in, not from its end: with 2.5 and a background image, the message hides after about 2.7
  // s, the last 0.2 s being the closing dim.
  registry.add<NoAdsPopup>("NoAdsPopup")
      .field("imageBg", &NoAdsPopup::imageBg)
      .field("textContent", &NoAdsPopup::textContent)
      .field("timeShowed", &NoAdsPopup::timeShowed);

  // Sprites and panels come in has-ads and no-ads pairs, each side under its own name, so both
  // sides need a value.
  registry.add<ViewAdsButton>("ViewAdsButton")
      .field("imageBut", &ViewAdsButton::imageBut)
      .field("spriteHasAds", &ViewAdsButton::spriteHasAds)
      .field("spriteNoAds", &ViewAdsButton::spriteNoAds)
      .field("panelHasAds", &ViewAdsButton::panelHasAds)
      .field("panelNoAds", &ViewAdsButton::panelNoAds)
      .field("timeStep", &ViewAdsButton::timeStep);

  // The episode names, descriptions and covers are separate list fields; registering them does not
  // check that their lengths agree. The DesEpisode methods have names of their own, apart from the
  // popup's OnOpen and OnClose.
  registry.add<LevelPopup>("LevelPopup")
      .field("scrollSnap", &LevelPopup::scrollSnap)
      .field("ContentGO", &LevelPopup::ContentGO)
      .field("tranContentGrouplevel", &LevelPopup::tranContentGrouplevel)
      .field("goGroupLevel", &LevelPopup::goGroupLevel)
      .field("goItemLevel", &LevelPopup::goItemLevel)
      .field("DesEpisodeGO", &LevelPopup::DesEpisodeGO)
      .field("txtDesCriptionEpisode", &LevelPopup::txtDesCriptionEpisode)
      .field("TextEpisode", &LevelPopup::TextEpisode)
      .field("ImgEpisodeCurrent", &LevelPopup::ImgEpisodeCurrent)
      .field("ImgEpisodeNew", &LevelPopup::ImgEpisodeNew)
      .field("CoverEpisodeLock", &LevelPopup::CoverEpisodeLock)
      .field("ListNameEpisode", &LevelPopup::ListNameEpisode)
      .field("ListDesEpisode", &LevelPopup::ListDesEpisode)
      .field("ListCoverEpisode", &LevelPopup::ListCoverEpisode)
      .field("ListCoverLevel", &LevelPopup::ListCoverLevel)
      .method("OnOpen", &LevelPopup::OnOpen)
      .method("OnClose", &LevelPopup::OnClose)
      .method("OnShowPopupDesEpisodeButtonClick", &LevelPopup::OnShowPopupDesEpisodeButtonClick)
      .method("OnClosePopupDesEpisodeButtonClick", &LevelPopup::OnClosePopupDesEpisodeButtonClick);

  // OnItemPressed is the one method entered, so a press bound by name depends on this string.
  registry.add<ItemLevel>("ItemLevel")
      .field("GOLock", &ItemLevel::GOLock)
      .field("GOUnlock", &ItemLevel::GOUnlock)
      .field("GODuring", &ItemLevel::GODuring)
      .field("txtLevel", &ItemLevel::txtLevel)
      .field("txtLevelDuring", &ItemLevel::txtLevelDuring)
      .field("txtLevelLock", &ItemLevel::txtLevelLock)
      .field("imageLevel", &ItemLevel::imageLevel)
      .method("OnItemPressed", &ItemLevel::OnItemPressed);

  // Both methods are passed without a cast, which compiles only while neither name is overloaded;
  // adding an overload means spelling out the signature, as for ShowNotice below.
  registry.add<ScrollSnap>("ScrollSnap")
      .field("pageView", &ScrollSnap::pageView)
      .method("SnapToIndex", &ScrollSnap::SnapToIndex)
      .method("StartLerping", &ScrollSnap::StartLerping);

  // The order of ListButton is the star order: OnRating(2) lights entries 0, 1 and 2. OnClose is
  // not entered; the named way out is OnCloseButtonClick, which plays the exit first when there is
  // a star panel. The two thank-you methods also run on their own after a rating.
  registry.add<RatingPopup>("RatingPopup")
      .field("ContentGO", &RatingPopup::ContentGO)
      .field("ContentGoThankyou", &RatingPopup::ContentGoThankyou)
      .field("ListButton", &RatingPopup::ListButton)
      .method("OnOpen", &RatingPopup::OnOpen)
      .method("OnRating", &RatingPopup::OnRating)
      .method("OnCloseButtonClick", &RatingPopup::OnCloseButtonClick)
      .method("OnOpenThankyou", &RatingPopup::OnOpenThankyou)
      .method("OnCloseThankyou", &RatingPopup::OnCloseThankyou);

  // Sound and music have one click method each, with no separate on and off names to bind.
  registry.add<SettingPopup>("SettingPopup")
      .field("soundEnableObj", &SettingPopup::soundEnableObj)
      .field("musicEnableObj", &SettingPopup::musicEnableObj)
      .field("content", &SettingPopup::content)
      .method("OnOpen", &SettingPopup::OnOpen)
      .method("OnClose", &SettingPopup::OnClose)
      .method("OnSoundButtonClick", &SettingPopup::OnSoundButtonClick)
      .method("OnMusicButtonClick", &SettingPopup::OnMusicButtonClick);

  // ContentGO is what this entry adds to a plain Popup; a popup with no fields of its own can use
  // the "Popup" entry instead.
  registry.add<ComingSoonPopup>("ComingSoonPopup")
      .field("ContentGO", &ComingSoonPopup::ContentGO)
      .method("OnOpen", &ComingSoonPopup::OnOpen)
      .method("OnClose", &ComingSoonPopup::OnClose);

  // The cast spells out the signature and so picks the string version; with several overloads, a
  // bare &UIInfoNotice::ShowNotice would leave the template unable to deduce its type.
  registry.add<UIInfoNotice>("UIInfoNotice")
      .method("Init", &UIInfoNotice::Init)
      .method("ShowNotice", static_cast<void (UIInfoNotice::*)(const std::string&)>(&UIInfoNotice::ShowNotice));

  // Menu holds this component as gameLoadingPopup, a typed reference, so C++ can call it without a
  // method name entered here.
  registry.add<UILoading>("UILoading")
      .field("loadingBar", &UILoading::loadingBar)
      .field("gameTitle", &UILoading::gameTitle);

  // Settings only: there is no method here to start a burst by name.
  registry.add<FireworkBurst>("FireworkBurst")
      .field("flySeconds", &FireworkBurst::flySeconds)
      .field("fadeSeconds", &FireworkBurst::fadeSeconds)
      .field("period", &FireworkBurst::period)
      .field("stagger", &FireworkBurst::stagger)
      .field("fall", &FireworkBurst::fall)
      .field("spin", &FireworkBurst::spin)
      .field("once", &FireworkBurst::once);

  // Both icons are entered without conditional compilation, so the same names exist on Android and
  // iOS.
  registry.add<LoadingIcon>("LoadingIcon")
      .field("androidLoadingIcon", &LoadingIcon::androidLoadingIcon)
      .field("iOSLoadingIcon", &LoadingIcon::iOSLoadingIcon);

  // completedAnimCallback is entered as a field, something the button holds, whereas ButtonClick
  // is what can be called by name.
  registry.add<BaseButton>("BaseButton")
      .field("completedAnimCallback", &BaseButton::completedAnimCallback)
      .field("percentScale", &BaseButton::percentScale)
      .field("isbtnSound", &BaseButton::isbtnSound)
      .method("ButtonClick", &BaseButton::ButtonClick);
}

}  // namespace Quorvel::Dravik
