/*
 * Plays levels unattended in a test app and writes clip timings and sound names to two text files.
 * A run either goes from a start level to an end level or replays one chosen stage. Signals drive
 * it: a stage start sets the order of options, an intro's end schedules the next choice, and a win
 * or loss resumes the stage or loads a level. Most steps wait on a timer, so flags such as
 * stageStarted, hasNewStage and onClipStarted decide which events still count. Stage lines gather
 * in strStage and move to strWrite when closed.
 */
#include "game/tooling/TestAutoRun.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "game/actions/ActionController.h"
#include "game/foundation/GameContext.h"
#include "game/foundation/Signals.h"
#include "game/foundation/TaskUtil.h"
#include "game/foundation/Utils.h"
#include "game/foundation/ZintEvents.h"
#include "game/gameplay/ChooseStagePopup.h"
#include "game/gameplay/GamePlayController.h"
#include "game/gameplay/LevelController.h"
#include "game/gameplay/StageController.h"
#include "game/state/GameConfigManager.h"
#include "game/state/GameManager.h"
#include "game/state/LevelManager.h"
#include "game/ui/FailPopup.h"
#include "game/ui/Menu.h"
#include "game/ui/WinPopup.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"
#include "platform/data/Resources.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/ServiceHub.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"

namespace Quorvel::Dravik {

namespace {

// Two decimals with a point, whatever the locale.
std::string F2(float seconds) {
  // A decimal comma would split one time into two columns: 1.254 has to come out as 1.25, not
  // 1,25.
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(seconds));
  for (char* c = text; *c; ++c)
    if (*c == ',') *c = '.';
  return text;
}

// Levels a chapter, as the game configuration says (one when it says none, so nothing divides by 0).
int LevelsPerChapter(eng::World& world) {
  const int perChapter = Config::GameConfigManager::Current(world).levelPerChapter;
  return perChapter > 0 ? perChapter : 1;
}

// A level's number stands on a line of its own and its stage lines leave that column empty, as in
// ",0,1.25,2.10": stage id 0, the intro, then one time for each option played.
constexpr std::string_view kTimingHeader = "level,stage,stageIntro,clip1,clip2,clip3\n";
constexpr std::string_view kSoundHeader = "level,soundused\n";

}  // namespace

float TestAutoRun::Now() { return static_cast<float>(world().time()); }
// Counts from 1, unlike the timing lines, which write the id itself.
int TestAutoRun::StageNumber(const StageController& stage) { return stage.id + 1; }

void TestAutoRun::awake() { instance(world()) = this; }

void TestAutoRun::on_destroy() {
  if (instance(world()) == this) instance(world()) = nullptr;
}

void TestAutoRun::on_enable() {
  // Outside a test app nothing is subscribed, so no signal reaches the handlers below.
  if (!GameManager::InTestApp(world())) return;
  subscriptions().add(Signals::Get<FinishLoadingEvent>(world()).AddListener<&TestAutoRun::OnLoadingFinished>(this));
  subscriptions().add(Signals::Get<TestClipStartEvent>(world()).AddListener<&TestAutoRun::OnClipStart>(this));
  subscriptions().add(Signals::Get<TestClipEndEvent>(world()).AddListener<&TestAutoRun::OnClipEnd>(this));
  subscriptions().add(Signals::Get<TestStageStartEvent>(world()).AddListener<&TestAutoRun::OnStageStart>(this));
  subscriptions().add(Signals::Get<TestLevelWinEvent>(world()).AddListener<&TestAutoRun::OnLevelWin>(this));
  subscriptions().add(Signals::Get<TestLevelLoseEvent>(world()).AddListener<&TestAutoRun::OnLevelLose>(this));
  subscriptions().add(Signals::Get<StartNextStageEvent>(world()).AddListener<&TestAutoRun::OnNextStage>(this));
}

// This has to run before loading finishes: OnLoadingFinished starts the run only if the flag set
// here is already on. Both texts begin again with just their headers.
void TestAutoRun::start() {
  if (!GameManager::InTestApp(world()) || !onEnableTest) return;
  stageStarted = false;
  Utils::IsTestAutoRun(world()) = true;
  Utils::IsTestRepeat(world()) = hasRepeatLevelOrStage;
  if (goFullscreenTransparent) goFullscreenTransparent->set_active(true);
  strWrite = std::string(kTimingHeader);
  strSound = std::string(kSoundHeader);
  if (butNextStage) butNextStage->node().set_active(hasRepeatLevelOrStage);
}

void TestAutoRun::OnLoadingFinished() {
  if (!Utils::IsTestAutoRun(world())) return;
  // The authored numbers count from 1, so start level 5 becomes index 4; a 0 would give -1 and is
  // raised to 0.
  currentLevelId = hasRepeatLevelOrStage ? repeatLevelId - 1 : numOfStartLevel - 1;
  if (currentLevelId < 0) currentLevelId = 0;
  LoadLevel(currentLevelId, 1.0);
  timeToolStart = Now();
}

// The index is captured now, but currentLevelId is read again when the wait is over, so callers
// pass currentLevelId and leave it alone until then.
void TestAutoRun::LoadLevel(int levelIndex, double wait) {
  // With 5 levels a chapter, indexes 0, 5 and 10 open a chapter; their story is replayed only when
  // the replay starts at stage 1.
  Utils::IsTestRepeatStoryIntro(world()) =
      hasRepeatLevelOrStage && currentLevelId % LevelsPerChapter(world()) == 0 && repeatStageId == 1;
  TaskUtil::Schedule(
      this,
      [this, levelIndex] {
        const auto resource = Utils::LoadLevelResource(world(), levelIndex);
        if (!resource) {
          Finish(RunEnd::LevelMissing, "level " + std::to_string(levelIndex + 1) + ": no level resource");
          return;
        }
        // The open stage line belongs to the level being left, so it must be written before the
        // new level's number.
        CloseStageLine();
        strWrite += std::to_string(levelIndex + 1);
        // A story level's line ends with its story's time; a replay from a later stage plays no story.
        const bool storyPlays = hasRepeatLevelOrStage ? Utils::IsTestRepeatStoryIntro(world())
                                                      : (levelIndex + 1) % LevelsPerChapter(world()) == 1;
        // For a story level the line stays open, and the StoryAction case in OnClipEnd adds the
        // time and the line break.
        if (!storyPlays) strWrite += "\n";
        // Clips of the level being replaced may still report their end; only those started from
        // here on are timed.
        storyTimed = false;
        optionTimed = false;
        if (GamePlayController::instance(world()))
          GamePlayController::instance(world())->StartLevelWithResource(resource, currentLevelId);
        // This also saves the level as the current one in the player's record.
        if (LevelManager::instance(world())) LevelManager::instance(world())->UpdateCurrentLevel(currentLevelId);
        if (hasRepeatLevelOrStage) PlayRepeat();
        else PlayNormal();
      },
      wait);
}

// The start tap comes a second after the level is loaded, and levelController is fetched only
// then.
void TestAutoRun::PlayNormal() {
  hasNewStage = true;
  onPlay = true;
  hasStageContinued = false;
  TaskUtil::Schedule(
      this,
      [this] {
        levelController =
            GamePlayController::instance(world()) ? GamePlayController::instance(world())->CurrentLevel() : nullptr;
        if (Menu::instance(world())) Menu::instance(world())->HandleTapToStartLevel();
      },
      1.0);
}

void TestAutoRun::PlayRepeat() {
  // A replay from a later stage stops what the level's start set moving; a replayed story is left
  // to play to its end, since the end of its last tween is what ends it.
  if (!Utils::IsTestRepeatStoryIntro(world())) eng::tweens(world()).kill_all(false);
  hasNewStage = true;
  onPlay = true;
  hasStageContinued = false;
  levelController =
      GamePlayController::instance(world()) ? GamePlayController::instance(world())->CurrentLevel() : nullptr;
  // An empty stage list must stop here, because clamp needs an upper bound of at least 1.
  if (!levelController || levelController->lstStageController.empty()) return;
  const int count = static_cast<int>(levelController->lstStageController.size());
  // With 4 stages, a repeatStageId of 9 plays the fourth and 0 plays the first.
  const int s = std::clamp(repeatStageId, 1, count);
  currentStageId = s - 1;
  stageController = levelController->lstStageController[static_cast<std::size_t>(currentStageId)];
  TaskUtil::Schedule(
      this,
      [this] {
        // While a story is replayed the stage is not started from here, so the story is not cut
        // short.
        if (Utils::IsTestRepeatStoryIntro(world())) return;
        if (StageController* stage = stageController.get()) stage->OnStartStage();
        if (Menu::instance(world())) Menu::instance(world())->OnShowGame();
        if (GameManager::instance(world())) GameManager::instance(world())->SetCurrentState(GameState::GamePlay);
      },
      0.3);
}

// Further start signals are ignored until a timed option ends or the next stage begins, so a stage
// is not set up twice.
void TestAutoRun::OnStageStart(StageController* stage) {
  if (stageStarted || !stage) return;
  stageStarted = true;
  if (!hasRepeatLevelOrStage) {
    // The intro is timed from its start: marked a second later, as first designed, every intro
    // measured a second short, and one shorter than a second ended before it was marked.
    StageStartStep(stage);
    CollectSounds();
  } else {
    listStageClipIndex = OptionOrder(*stage);
    stageController = stage;
    timeStageIntro = Now();
    strStage = "," + std::to_string(stage->id);
    // A replay from a later stage counts as continued, which lets OnLevelLose resume it.
    hasStageContinued = currentStageId > 0;
  }
}

void TestAutoRun::StageStartStep(StageController* stage) {
  if (!onPlay) return;
  stageController = stage;
  // When the same stage starts again, its open line and the options still to be tried are kept.
  if (!hasNewStage) return;
  // The previous line has to be moved out before strStage is overwritten below.
  CloseStageLine();
  timeStageIntro = Now();
  strStage = "," + std::to_string(stage->id);
  listStageClipIndex = OptionOrder(*stage);
}

// Puts the failing options first so that their clips are played before a passing one ends the
// stage. Fail, Pass, Fail gives 0, 2, 1. Of several options that do not fail, only the last is
// used, unless none fails: then three passing options give 2, 0, 1. An option without a clip
// counts as not failing.
std::vector<int> TestAutoRun::OptionOrder(const StageController& stage) {
  std::vector<int> order;
  int lastPassing = -1;
  const int count = static_cast<int>(stage.lstChooseItem.size());
  for (int i = 0; i < count; ++i) {
    const ClipController* clip = stage.lstChooseItem[static_cast<std::size_t>(i)].clipControl.get();
    if (clip && clip->clipType == ClipType::Fail) order.push_back(i);
    else lastPassing = i;
  }
  // Every option fails: the list ends after them, with nothing outside the option list.
  if (lastPassing < 0) return order;
  order.push_back(lastPassing);
  if (order.size() == 1)
    for (int i = 0; i < count; ++i)
      if (i != lastPassing) order.push_back(i);
  return order;
}

void TestAutoRun::OnClipStart(int /*id*/, ClipType clipType) {
  onClipStarted = true;
  if (clipType == ClipType::Pass || clipType == ClipType::Fail) {
    // The field holds the start time until OnClipEnd replaces it with the duration; timeStoryIntro
    // works the same way.
    timeClipPlay = Now();
    optionTimed = true;
  }
  if (clipType == ClipType::StoryAction) {
    timeStoryIntro = Now();
    storyTimed = true;
  }
}

void TestAutoRun::OnClipEnd(int /*id*/, ClipType clipType) {
  if (!onClipStarted) return;
  switch (clipType) {
    case ClipType::ResetStage:
      if (levelController) {
        if (currentLevelId == levelController->levelId && !hasRepeatLevelOrStage && Menu::instance(world()))
          Menu::instance(world())->HandleTapToStartLevel();
        return;  // the clip-started flag stays set
      }
      onClipStarted = false;
      return;
    case ClipType::StageIntro:
      // Only the first intro of a stage is timed. A replay of it still leads to the next option
      // but adds no column.
      if (hasNewStage) {
        hasNewStage = false;
        timeStageIntro = Now() - timeStageIntro;
        strStage += "," + F2(timeStageIntro);
      }
      // OptionStep returns at once when onClipStarted is off, so the flag may only be cleared
      // after the call.
      OptionStep();
      onClipStarted = false;
      return;
    case ClipType::Pass:
    case ClipType::Fail:
      // An end without a timed start, such as that of a clip from a replaced level, must not touch
      // the line or the stage flags.
      if (!optionTimed) return;
      optionTimed = false;
      timeClipPlay = Now() - timeClipPlay;
      strStage += "," + F2(timeClipPlay);
      // A replayed stage that is passed starts over from here; for the last stage the reload is
      // left to OnLevelWin.
      if (hasRepeatLevelOrStage && clipType == ClipType::Pass && levelController &&
          currentStageId < static_cast<int>(levelController->lstStageController.size()) - 1) {
        ++repeatsDone;
        CloseStageLine();
        WriteTexts();
        LoadLevel(currentLevelId, 1.0);
      }
      stageStarted = false;
      onClipStarted = false;
      return;
    case ClipType::StoryAction:
      if (!storyTimed) return;
      storyTimed = false;
      timeStoryIntro = Now() - timeStoryIntro;
      // The two commas skip the stage column: a story of 12.3 seconds on level 6 completes the
      // line as "6,,12.30".
      strWrite += ",," + F2(timeStoryIntro) + "\n";
      onClipStarted = false;
      return;
    case ClipType::LastIntro:
      OptionStep();
      onClipStarted = false;
      return;
    default: onClipStarted = false; return;
  }
}

void TestAutoRun::OptionStep() {
  if (!onClipStarted) return;
  // The empty list is tested after 1.1 seconds and the choice follows a second later, so an option
  // is played about 2.1 seconds after the intro ends.
  TaskUtil::Schedule(
      this,
      [this] {
        if (listStageClipIndex.empty()) {
          // Every option of the stage was tried and none passed: the run cannot go on.
          const int stage = StageInPlay();
          Finish(RunEnd::NoOptionLeft, "level " + std::to_string(currentLevelId + 1) + ", stage " +
                                           std::to_string(stage) + ": every option fails");
          return;
        }
        TaskUtil::Schedule(
            this, [this] { ChooseNext(); }, 1.0);
      },
      1.1);
}

void TestAutoRun::ChooseNext() {
  StageController* stage = stageController.get();
  // Tested again because the list or the stage may have changed during the wait.
  if (listStageClipIndex.empty() || !stage) return;
  const auto index = static_cast<std::size_t>(listStageClipIndex.front());
  // The option is removed before it is checked or played, so it is not tried again when the stage
  // resumes.
  listStageClipIndex.erase(listStageClipIndex.begin());
  if (index >= stage->lstChooseItem.size()) return;
  ClipController* clip = stage->lstChooseItem[index].clipControl.get();
  if (!clip) return;
  if (ChooseStagePopup* popup = chooseStagePopup.get()) popup->HandleOnItemClicked(clip->id);
  clip->OnPlayClip();
}

// Clearing stageStarted lets the next start signal through, and hasNewStage makes that stage open
// a line of its own.
void TestAutoRun::OnNextStage(int /*id*/) {
  stageStarted = false;
  hasNewStage = true;
  hasStageContinued = true;
}

void TestAutoRun::CloseStageLine() {
  // A line that holds only its id, such as ",0" or ",12", has no times yet and is dropped;
  // ",0,1.25" is written.
  if (strStage.size() > 3) strWrite += strStage + "\n";
  strStage.clear();
}

// The end of the last intro that this starts comes back through OnClipEnd as LastIntro, and
// OptionStep then picks the next option.
void TestAutoRun::ResumeStage() {
  if (Menu::instance(world())) Menu::instance(world())->OnShowGame();
  Signals::Get<StartAnimationEvent>(world()).Dispatch();
  Signals::Get<StartLastIntroCurrentStageEvent>(world()).Dispatch();
}

void TestAutoRun::OnLevelWin() {
  // The end level is included: with numOfEndLevel 5, index 3 goes on to index 4, where 5 < 5 ends
  // the run.
  const bool goesOn = hasRepeatLevelOrStage || currentLevelId + 1 < numOfEndLevel;
  // A last stage with options left resumes at its last intro: its line stays open for them, so
  // every stage keeps one line.
  if (listStageClipIndex.empty() || !goesOn) {
    CloseStageLine();
    ++levelsDone;
  }
  WriteTexts();
  TaskUtil::Schedule(
      this,
      [this, goesOn] {
        if (goesOn) {
          if (listStageClipIndex.empty()) {
            // A replay keeps its level and loads it again.
            if (!hasRepeatLevelOrStage) currentLevelId += 1;
            LoadLevel(currentLevelId, 1.0);
          } else {
            ResumeStage();
          }
          if (WinPopup* popup = winPopup.get()) popup->OnClose();
        } else {
          // The field held the start of the run and now holds its length.
          timeToolStart = Now() - timeToolStart;
          Finish(RunEnd::Finished, {});
        }
      },
      3.5);
}

void TestAutoRun::OnLevelLose() {
  TaskUtil::Schedule(
      this,
      [this] {
        // A loss before any stage was continued is not resumed here; in a normal run OnClipEnd
        // taps the level's start again when a ResetStage clip ends.
        if (!hasStageContinued) return;
        ResumeStage();
        if (FailPopup* popup = failPopup.get()) popup->OnClose();
      },
      3.5);
}

// Writes lines such as "3 , name", with the level counted from 1, for the three sound action types
// when they have a clip.
void TestAutoRun::CollectSounds() {
  LevelController* level =
      GamePlayController::instance(world()) ? GamePlayController::instance(world())->CurrentLevel() : nullptr;
  if (!level) return;
  for (ActionController* action : level->node().get_components_in_children<ActionController>(true)) {
    const ActionType type = action->actionType;
    if (type != ActionType::SoundIfExist && type != ActionType::SoundRepeat && type != ActionType::PlaySoundBg)
      continue;
    if (!action->audioClip) continue;
    lvSounds.clear();
    lvSounds.insert(action->audioClip->name);
    for (const auto& name : lvSounds) strSound += std::to_string(currentLevelId + 1) + " , " + name + "\n";
  }
}

void TestAutoRun::OnNextStageButtonClick() {
  if (!hasRepeatLevelOrStage) return;
  LevelController* level = levelController.get();
  const int stages = level ? static_cast<int>(level->lstStageController.size()) : 0;
  // With 4 stages, stage 2 leads to stage 3 and stage 4 to stage 1 of the next level. Without a
  // level the stage count is 0, so the next level is taken.
  if (repeatStageId < stages) {
    repeatStageId += 1;
  } else {
    repeatLevelId += 1;
    repeatStageId = 1;
  }
  // What the replay had pending belongs to the target it leaves.
  stop_all_routines();
  cancel_invoke();
  CloseStageLine();
  // Emptied so that no option of the stage being left is chosen in the new one.
  listStageClipIndex.clear();
  stageStarted = false;
  onClipStarted = false;
  if (WinPopup* popup = winPopup.get(); popup && popup->IsOpening()) popup->OnClose();
  if (FailPopup* popup = failPopup.get(); popup && popup->IsOpening()) popup->OnClose();
  currentLevelId = std::max(0, repeatLevelId - 1);
  LoadLevel(currentLevelId, 1.0);
}

void TestAutoRun::Finish(RunEnd end, std::string reason) {
  // The first end stands: a later call changes neither the reason nor the files.
  if (runEnd != RunEnd::Running) return;
  runEnd = end;
  endReason = std::move(reason);
  // Closed first, so that the times of an unfinished stage still reach the file.
  CloseStageLine();
  if (auto error = WriteTexts(); !error.empty()) world().report_error(OutputFolder(), error);
  world().trace("autorun", eng::Value::object({{"end", end == RunEnd::Finished ? "finished" : "stopped"},
                                               {"reason", endReason},
                                               {"levels", levelsDone}}));
}

// An authored outputFolder is used as it is. Otherwise the named folder goes under the services'
// data folder, or beside the preference file when there is none; with neither, the path is
// relative to the working directory.
std::string TestAutoRun::OutputFolder() {
  if (!outputFolder.empty()) return outputFolder;
  const GameContext& context = GameContext::Of(world());
  std::filesystem::path base;
  if (context.services && !context.services->data_folder().empty()) base = context.services->data_folder();
  else if (context.prefs) base = context.prefs->file().parent_path();
  return (base / nameOfFolderSaveFile).string();
}

// Both files are rewritten whole from the gathered texts, so calling this again repeats no lines.
// The first failure ends it and is returned as text; an empty result means no failure was seen.
// Finish reports that text, while the calls made during the run ignore it.
std::string TestAutoRun::WriteTexts() {
  const std::filesystem::path folder = OutputFolder();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return "cannot create the output folder: " + ec.message();
  for (const auto& [name, text] : {std::pair{kTimingFile, &strWrite}, std::pair{kSoundFile, &strSound}}) {
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out << *text;
    if (!out) return "cannot write " + (folder / name).string();
  }
  return {};
}

}  // namespace Quorvel::Dravik
