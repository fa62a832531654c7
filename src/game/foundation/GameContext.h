// The one place of a World's game state. Each World carries one GameContext (Of(world)): what the
// app built for that World (the preference store, the resources and the outside services), the
// game's singletons and switches, the objects the game makes once per World, and the bus. Two
// Worlds therefore run side by side in one process, interleaved or on their own threads, sharing
// nothing. The singletons keep their design names as facades (GameManager::instance(world()), see
// InContext) that read a member here. Nothing here is process-wide or per thread: code reaches a
// World's state only through the World it names.
//
// It sits in foundation, below the folders whose types it names, so it knows them by forward
// declaration only: plain pointers for the components that register themselves, shared_ptr for
// what it owns (the deleter is made where the type is complete, so this header needs no include).
#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace eng {
class World;
class PreferenceStore;
class Resources;
class ServiceHub;
}  // namespace eng

namespace Quorvel::Config {
struct GameConfig;
class GameConfigManager;
}  // namespace Quorvel::Config

namespace Quorvel::Analytics {
class GameFacts;
class LoadingFacts;
}  // namespace Quorvel::Analytics

namespace Quorvel::Ads {
class AAdManager;
class AppOpenAdManager;
}  // namespace Quorvel::Ads

namespace Quorvel::Dravik {

class GameManager;
class GamePlayController;
class GameScreens;
class LevelManager;
class LevelPaths;
class Menu;
class RewardedAdSource;
class ScreenPanel;
class SoundController;
class TestAutoRun;

class GameContext {
 public:
  // --- What the app built for this World; any of them may be null (a tool or a test). ---
  eng::World* world = nullptr;
  eng::PreferenceStore* prefs = nullptr;
  eng::Resources* resources = nullptr;
  eng::ServiceHub* services = nullptr;

  // --- The scene's singletons. Each registers itself when it wakes and clears its slot when it is
  // destroyed, so a slot is null before the scene holds one and after it goes. ---
  Config::GameConfigManager* gameConfigManager = nullptr;  // GameConfigManager::instance
  GameManager* gameManager = nullptr;                      // GameManager::instance
  LevelManager* levelManager = nullptr;                    // LevelManager::instance
  SoundController* soundController = nullptr;              // SoundController::instance (the primary one)
  GamePlayController* gamePlayController = nullptr;        // GamePlayController::instance
  Menu* menu = nullptr;                                    // Menu::instance
  TestAutoRun* testAutoRun = nullptr;                      // TestAutoRun::instance (the autorun scene only)

  // --- Seams through which a lower folder reaches a higher one (set by the implementer). ---
  const LevelPaths* levelPaths = nullptr;           // LevelPaths::current: the configuration manager
  RewardedAdSource* rewardedAdSource = nullptr;     // RewardedAdSource::current: the ad manager
  ScreenPanel* screenPanel = nullptr;               // ScreenPanel::current: the menu hub, for the actions
  GameScreens* gameScreens = nullptr;               // GameScreens::current: the menu hub, for gameplay
  Analytics::GameFacts* gameFacts = nullptr;        // the game manager, for analytics and ads
  Analytics::LoadingFacts* loadingFacts = nullptr;  // the menu, for the app-open ad

  // --- Objects the game makes once per World on first use; this World owns them. ---
  std::shared_ptr<Ads::AAdManager> adManager;               // AdManagerFactory::GetAdManager
  std::shared_ptr<Ads::AppOpenAdManager> appOpenAdManager;  // AppOpenAdManager::Instance
  // The configuration asset as read once before a configuration manager woke (or after it went);
  // GameConfigManager::Current answers from it and never reads the file again.
  std::shared_ptr<const Config::GameConfig> readEarly;  // GameConfigManager::readEarly

  // --- Switches. ---
  bool isSound = true;                  // SoundController::isSound: sound effects play
  bool isMusic = true;                  // SoundController::isMusic: music plays
  bool soundMutedForRun = false;        // --mute / --no-sound: off for this run, the setting kept
  bool musicMutedForRun = false;        // --mute / --no-music
  bool IsTestAutoRun = false;           // Utils::IsTestAutoRun: the play-through recorder runs
  bool IsTestTimer = false;             // Utils::IsTestTimer: the clip timer runs
  bool IsTestRepeat = false;            // Utils::IsTestRepeat: the recorder repeats one level or stage
  bool IsTestRepeatStoryIntro = false;  // Utils::IsTestRepeatStoryIntro: ... and its story intro
  bool ConfigOpenApp = true;            // AppOpenAdManager::ConfigOpenApp: an app-open ad at a cold start
  bool ConfigResumeApp = true;          // AppOpenAdManager::ConfigResumeApp: ... and on coming back
  bool ResumeFromAds = false;           // AppOpenAdManager::ResumeFromAds: a fullscreen ad is up

  // --- What the outside services told this World, asked once. ---
  std::string AppsflyerID;                            // AnalyticsRevenueAds::AppsflyerID
  std::string FirebaseID;                             // AnalyticsRevenueAds::FirebaseID
  std::optional<std::string> deviceUniqueIdentifier;  // FirebaseGateway::deviceUniqueIdentifier

  // The context a World carries (empty until Attach).
  [[nodiscard]] static GameContext& Of(eng::World& world);
  // Gives a World's context what the app built for that World; any of them may be null.
  static GameContext& Attach(eng::World& world, eng::PreferenceStore* prefs, eng::Resources* resources,
                             eng::ServiceHub* services);

  // --- The bus: one event of each type (Signals::Get), kept by a dense number per event type. ---
  // The event of slot `id` in this context, made from `args` on first use.
  template <class T, class... Args>
  [[nodiscard]] T& Slot(std::size_t id, Args&&... args) {
    if (id < slots_.size() && slots_[id]) return static_cast<Holder<T>*>(slots_[id].get())->value;
    if (id >= slots_.size()) slots_.resize(id + 1);
    auto holder = std::make_unique<Holder<T>>(std::forward<Args>(args)...);
    T& value = holder->value;
    slots_[id] = std::move(holder);
    return value;
  }
  // A new slot id, one per event type of the program.
  [[nodiscard]] static std::size_t NewSlotId() noexcept;

 private:
  struct HolderBase {
    virtual ~HolderBase() = default;
  };
  template <class T>
  struct Holder final : HolderBase {
    template <class... Args>
    explicit Holder(Args&&... args) : value(std::forward<Args>(args)...) {}
    T value;
  };

  std::vector<std::unique_ptr<HolderBase>> slots_;
};

namespace detail {
template <class T>
struct ContextMemberType;
template <class T>
struct ContextMemberType<T GameContext::*> {
  using type = T;
};
}  // namespace detail

// A static facade of the game for one member of the GameContext, named as the design names the
// singleton: `Menu::instance(world())` reads and writes `menu` of that World. A facade has no World
// of its own, so every use names one.
template <auto Member>
class InContext {
 public:
  using T = typename detail::ContextMemberType<decltype(Member)>::type;

  constexpr InContext() = default;
  InContext(const InContext&) = delete;
  InContext& operator=(const InContext&) = delete;

  // The member in the GameContext of `world`, or in a given context.
  [[nodiscard]] T& operator()(eng::World& world) const { return GameContext::Of(world).*Member; }
  [[nodiscard]] T& operator()(GameContext& context) const { return context.*Member; }
};

}  // namespace Quorvel::Dravik
