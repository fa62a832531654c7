// The shipped screens over the first level of every shipped episode: the main menu (logo and level
// title), the game view and every popup. Every text can be read: each label's colour has a contrast
// of at least 4.5:1 with the pixels behind its letters (where the letters are is found by drawing
// the screen twice, with and without the texts; what is behind them is the second picture). The
// menu's level title crosses no prop, and the progress bar's numbers stand on its line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/AdOverlayTracker.h"
#include "app/AppRun.h"
#include "app/PlaySession.h"
#include "game/ui/ComingSoonPopup.h"
#include "game/ui/FailPopup.h"
#include "game/ui/LevelPopup.h"
#include "game/ui/Menu.h"
#include "game/ui/NoAdsPopup.h"
#include "game/ui/RatingPopup.h"
#include "game/ui/SettingPopup.h"
#include "game/ui/WinPopup.h"
#include "platform/backend/Snapshot.h"
#include "platform/backend/TextFont.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"
#include "platform/data/Json.h"
#include "platform/render/DrawList.h"
#include "platform/render/Screen.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTree.h"

namespace app_test {
namespace {

using namespace Quorvel::Dravik;

constexpr double kMinContrast = 4.5;
// Letters are the pixels that change this much when the texts are drawn.
constexpr int kLetterDifference = 40;
// Share of a label's letter pixels that may sit on something else (an anti-aliased edge of its plate).
constexpr double kAllowedBelow = 0.03;
// The drawing order of a level's background (its props and characters are drawn above it).
constexpr int kBackgroundOrder = -20;
// Screen pixels a prop's box may reach into the title's plate.
constexpr float kTouch = 16;

double Linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double Luminance(double r, double g, double b) { return 0.2126 * Linear(r) + 0.7152 * Linear(g) + 0.0722 * Linear(b); }
double Contrast(double l1, double l2) { return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05); }

// The first level (0-based id) of every episode the configuration plans and the content ships.
std::vector<int> EpisodeFirstLevels() {
  const fs::path content = DRAVIK_CONTENT_DIR;
  const auto config = eng::parse_json(read_text(content / "0GameConfig" / "GameConfig.json"));
  EXPECT_TRUE(config.has_value());
  const auto member = [&](const char* name, int fallback) {
    const eng::Value* v = config ? config->find(name) : nullptr;
    return v && v->is_number() ? static_cast<int>(v->as_int()) : fallback;
  };
  const int count = member("levelCount", 0), per = std::max(1, member("levelPerChapter", 5));
  const int start = member("levelStart", 1);
  std::vector<int> firsts;
  for (int id = 0; id < count; id += per)
    if (fs::exists(content / "LevelNormal" / ("Level" + std::to_string(id + start) + ".json"))) firsts.push_back(id);
  return firsts;
}

class ShippedScreensTest : public AppRunTest {
 protected:
  // The session on a data folder where level `id` is the one in progress, its story already seen,
  // so the game opens on the main menu over that level.
  void Open(int id) {
    const std::string data = path("data-" + std::to_string(id)).string();
    ASSERT_TRUE(seed_level_in_progress(data, id)) << err_;
    ASSERT_EQ(run("prefs --data-dir \"" + data + "\" set RateKey int 1"), 0) << err_;
    app::PlayOptions o;
    o.headless = true;
    o.data_dir = data;
    o.content_dir = DRAVIK_CONTENT_DIR;
    app::SessionProblem problem;
    session_ = app::PlaySession::open(o, problem);
    ASSERT_TRUE(session_) << problem.message;
    ads_ = std::make_unique<app::AdOverlayTracker>(*session_);
    // Past the loading screen and the app-open ad, the menu's entrance played.
    Run(4);
    while (ads_->covered() && session_->world().time() < 30) Run(0.5);
    Run(1.5);
  }
  void Close() {
    ads_.reset();
    session_.reset();
  }
  void Run(double seconds) {
    eng::World& world = session_->world();
    const double end = world.time() + seconds;
    while (world.time() + 1e-9 < end) {
      session_->advance_frame();
      ads_->update();
    }
  }

  // Every visible label of the screen as drawn now, measured; problems go to `failures_`.
  void Measure(const std::string& screen) {
    eng::World& world = session_->world();
    std::string error;
    if (!target_) target_ = eng::OffscreenTarget::open(540, 1140, eng::TextFont::find().file, error);
    ASSERT_TRUE(target_) << error;
    ASSERT_EQ(target_->renderer().font_error(), "");
    const eng::AdOverlay nothing;  // the game's own texts; the simulated banner is not the game's
    // The labels a player can see: shown, and not under a picture drawn over them (a popup's
    // backdrop over the menu, the description card over the browser).
    const std::vector<eng::UiElement> all = eng::collect_ui(world);
    std::vector<eng::UiElement> labels;
    for (std::size_t i = 0; i < all.size(); ++i) {
      const eng::UiElement& e = all[i];
      if (!e.text || e.text->text().empty() || e.text->color().a * e.group_alpha <= 0.5f) continue;
      const eng::Rect r = e.frame.canvas_bounds();
      const eng::Vec2 middle{r.x + r.width / 2, r.y + r.height / 2};
      bool covered = false;
      for (std::size_t j = i + 1; j < all.size() && !covered; ++j) {
        const eng::UiElement& over = all[j];
        covered = over.image && over.image->color().a * over.group_alpha >= 0.5f &&
                  (!over.clipped || over.clip.contains(middle)) && over.frame.contains_canvas_point(middle);
      }
      if (!covered) labels.push_back(e);
    }
    target_->draw(world, nothing);
    const eng::Snapshot with = target_->snapshot();
    std::vector<float> alphas;
    for (const auto& e : labels) {
      alphas.push_back(e.text->alpha());
      e.text->set_alpha(0);
    }
    target_->draw(world, nothing);
    const eng::Snapshot without = target_->snapshot();
    for (std::size_t i = 0; i < labels.size(); ++i) labels[i].text->set_alpha(alphas[i]);

    const float screen_h = static_cast<float>(world.service<eng::Screen>().height);
    for (std::size_t i = labels.size(); i-- > 0;) {  // top-most first: a letter pixel is its label's
      const eng::UiElement& e = labels[i];
      eng::Rect r = e.frame.canvas_bounds();
      if (e.clipped) {
        const float x0 = std::max(r.x, e.clip.x), y0 = std::max(r.y, e.clip.y);
        const float x1 = std::min(r.x + r.width, e.clip.x + e.clip.width),
                    y1 = std::min(r.y + r.height, e.clip.y + e.clip.height);
        r = {x0, y0, x1 - x0, y1 - y0};
      }
      if (r.width <= 0 || r.height <= 0) continue;  // masked away (another page of the browser)
      // Canvas space (y up) -> screen pixels (y down) -> picture pixels.
      const float k = e.frame.scale_factor;
      const eng::Vec2 a = with.letterbox.to_output({r.x * k, screen_h - (r.y + r.height) * k});
      const eng::Vec2 b = with.letterbox.to_output({(r.x + r.width) * k, screen_h - r.y * k});
      const eng::Color c = e.text->color();
      const double alpha = std::clamp(static_cast<double>(c.a * e.group_alpha), 0.0, 1.0);
      int letters = 0, below = 0;
      double worst = 100;
      for (int y = std::max(0, static_cast<int>(a.y)); y < std::min(with.height, static_cast<int>(std::ceil(b.y))); ++y)
        for (int x = std::max(0, static_cast<int>(a.x)); x < std::min(with.width, static_cast<int>(std::ceil(b.x)));
             ++x) {
          const eng::Rgba8 p = with.at(x, y), q = without.at(x, y);
          if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) < kLetterDifference) continue;
          ++letters;
          const double br = q.r / 255.0, bg = q.g / 255.0, bb = q.b / 255.0;
          // The label's colour as it lands on that pixel.
          const double fr = c.r * alpha + br * (1 - alpha), fg = c.g * alpha + bg * (1 - alpha),
                       fb = c.b * alpha + bb * (1 - alpha);
          const double ratio = Contrast(Luminance(fr, fg, fb), Luminance(br, bg, bb));
          worst = std::min(worst, ratio);
          below += ratio < kMinContrast;
        }
      const std::string where = screen + ": " + e.node->path() + " \"" + e.text->text() + "\"";
      ++measured_;
      if (letters == 0) {
        failures_ << where << ": nothing of it can be seen\n";
      } else if (below > kAllowedBelow * letters) {
        failures_ << where << ": " << (100 * below / letters) << "% of its letters below " << kMinContrast
                  << ":1 (worst " << worst << ":1)\n";
      }
    }
  }

  // Nothing of the level but its background is drawn under the menu's title: the props and the
  // characters stay clear of it, on whatever level the menu shows.
  void ExpectNothingUnderTheTitle(const std::string& screen, eng::Node& title) {
    eng::World& world = session_->world();
    const eng::DrawList& list = eng::draw_list(world);
    ASSERT_FALSE(list.cameras().empty());
    const eng::CameraView& cam = list.cameras().front();
    const auto& size = world.service<eng::Screen>();
    const float sw = static_cast<float>(size.width), sh = static_cast<float>(size.height);
    const float vh = cam.orthographic_size * 2, vw = vh * cam.aspect;
    // World -> screen pixels, y up (as the UI's canvas space times its scale).
    auto to_screen = [&](eng::Vec2 p) {
      return eng::Vec2{(p.x - cam.position.x + vw / 2) * sw / vw, (p.y - cam.position.y + vh / 2) * sh / vh};
    };
    const eng::UiFrame f = eng::resolve_frame(title);
    const eng::Rect t = f.canvas_bounds();
    const float k = f.scale_factor;
    const eng::Rect plate{t.x * k, t.y * k, t.width * k, t.height * k};
    for (const eng::DrawQuad& q : list.quads()) {
      if (!q.sprite || q.color.a <= 0.05f || q.sorting_order <= kBackgroundOrder) continue;
      float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
      for (const eng::Vec2& c : q.corners) {
        const eng::Vec2 p = to_screen(c);
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
      }
      // A veil over the whole scene (the lights going out) is no prop the title could cross.
      if (x1 - x0 >= 0.8f * sw && y1 - y0 >= 0.8f * sh) continue;
      // A sprite's box is a little larger than its drawing: a touch at the plate's edge is no crossing.
      const float across = std::min(x1, plate.x + plate.width) - std::max(x0, plate.x);
      const float up = std::min(y1, plate.y + plate.height) - std::max(y0, plate.y);
      if (across > kTouch && up > kTouch)
        failures_ << screen << ": " << q.sprite->path << " (order " << q.sorting_order << ") reaches " << up
                  << " px into the title\n";
    }
  }

  // The progress bar's level numbers stand on the line of its dots, at its two ends.
  void ExpectTheNumbersOnTheBar(const std::string& screen, Menu& menu) {
    ASSERT_TRUE(menu.progressBarParentTransform && menu.goLastLevel && menu.goCurrentLevel);
    eng::Node& bar = *menu.progressBarParentTransform;
    ASSERT_GT(bar.child_count(), 0u) << screen << ": the bar has its dots";
    auto bounds = [](eng::Node& n) { return eng::resolve_frame(n).canvas_bounds(); };
    float dots_left = 1e9f, dots_right = -1e9f, dots_y = 0;
    for (std::size_t i = 0; i < bar.child_count(); ++i) {
      const eng::Rect d = bounds(*bar.child(i));
      dots_left = std::min(dots_left, d.x), dots_right = std::max(dots_right, d.x + d.width);
      dots_y = d.y + d.height / 2;
    }
    const eng::Rect last = bounds(*menu.goLastLevel), next = bounds(*menu.goCurrentLevel);
    for (const eng::Rect& label : {last, next})
      if (std::fabs(label.y + label.height / 2 - dots_y) > 10)
        failures_ << screen << ": a level number stands " << (dots_y - label.y - label.height / 2)
                  << " px off the line of the bar's dots\n";
    if (last.x + last.width > dots_left || next.x < dots_right)
      failures_ << screen << ": the level numbers overlap the bar's dots\n";
  }

  Menu& TheMenu() { return *Menu::instance(session_->world()); }

  std::unique_ptr<app::PlaySession> session_;
  std::unique_ptr<app::AdOverlayTracker> ads_;
  std::unique_ptr<eng::OffscreenTarget> target_;
  std::ostringstream failures_;
  int measured_ = 0;
};

TEST_F(ShippedScreensTest, OverEveryEpisodeTextsReadTheTitleCrossesNoPropAndTheNumbersSitOnTheBar) {
  const std::vector<int> firsts = EpisodeFirstLevels();
  ASSERT_FALSE(firsts.empty());
  for (int id : firsts) {
    SCOPED_TRACE("level " + std::to_string(id + 1));
    Open(id);
    if (HasFatalFailure()) return;
    Menu& menu = TheMenu();
    const std::string level = "level " + std::to_string(id + 1);
    Measure(level + " menu");
    // The menu once a level has been played: the level title instead of the logo.
    menu.OnShowGame();
    Run(0.5);
    Measure(level + " game view");
    ExpectTheNumbersOnTheBar(level + " game view", menu);
    menu.OnShowMain();
    Run(1.5);
    Measure(level + " menu with the level title");
    ASSERT_TRUE(menu.levelText);
    ExpectNothingUnderTheTitle(level + " menu", menu.levelText->node());

    // Each popup over the level, opened as the game opens it, settled, measured and closed.
    const std::vector<std::pair<std::string, std::function<void()>>> popups = {
        {"win popup", [&] { menu.OpenWinPopup(id, true); }},
        {"fail popup", [&] { menu.failPopup->OnOpen(); }},
        {"fail popup with the continue offer", [&] { menu.failPopup->OnOpenContinue(false); }},
        {"rating popup", [&] { menu.ratingPopup->OnOpen(); }},
        {"coming-soon popup", [&] { menu.comingSoonPopup->OnOpen(); }},
        {"settings popup", [&] { menu.OnSettingButtonClick(); }},
        {"level browser", [&] { menu.OnLevelButtonClick(); }},
    };
    for (const auto& [name, open] : popups) {
      menu.OnShowMain();
      Run(1.5);
      open();
      Run(2.6);
      Measure(level + " " + name);
      if (name == "level browser" && menu.levelPopup) {
        menu.levelPopup->OnShowPopupDesEpisodeButtonClick();
        Run(3);
        Measure(level + " episode description");
        menu.levelPopup->OnClosePopupDesEpisodeButtonClick();
        Run(0.5);
        menu.levelPopup->OnClose();
      }
      if (name == "fail popup with the continue offer") {
        menu.failPopup->noAdsPopup->Show();
        Run(0.5);
        Measure(level + " no-video message");
      }
      for (Popup* p : std::initializer_list<Popup*>{menu.winPopup.get(), menu.failPopup.get(), menu.ratingPopup.get(),
                                                    menu.comingSoonPopup.get(), menu.settingPopup.get()})
        if (p && p->IsOpening()) p->OnClose();
      Run(0.6);
    }
    Close();
  }
  EXPECT_GT(measured_, 20 * static_cast<int>(firsts.size())) << "the screens hold labels to measure";
  const std::string failures = failures_.str();
  EXPECT_TRUE(failures.empty()) << failures;
}

}  // namespace
}  // namespace app_test
