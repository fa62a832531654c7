#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "game/ads/AdManagerFactory.h"
#include "game/ads/MaxAdManager.h"
#include "game/ui/UiFixture.h"

namespace {

using Quorvel::Ads::MaxAdManager;

using MaxAdManagerTest = ui_test::UiFixture;

// A delayed ad call that throws is an error record of the ad manager, and the game goes on.
TEST_F(MaxAdManagerTest, AFailingDelayedCallIsReportedNotSwallowed) {
  Started();
  auto* ads = dynamic_cast<MaxAdManager*>(Quorvel::Ads::AdManagerFactory::GetAdManager(world()));
  ASSERT_NE(ads, nullptr);
  tracer_.records.clear();
  bool later = false;
  ads->Invoke([] { throw std::runtime_error("no fill"); }, 0);
  ads->Invoke([&later] { later = true; }, 0);
  Run(0.1);
  const auto errors = tracer_.of("error");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].find("where")->as_string(), "MaxAdManager");
  EXPECT_EQ(errors[0].find("message")->as_string(), "a delayed ad call failed: no fill");
  EXPECT_TRUE(later);
}

}  // namespace
