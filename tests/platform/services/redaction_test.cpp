/*
 * Gives a ServiceHub a build setting, sends events that carry its value and checks that the
 * recorded trace hides it. Events run from the hub's analytics and attribution services to the
 * tracer set on the world, and are read back by channel name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/data/Json.h"
#include "platform/services/ServiceHub.h"
#include "support/RecordingTracer.h"

namespace {

// Every text anywhere in `v`.
void Texts(const eng::Value& v, std::vector<std::string>& out) {
  // Only values are collected; object keys are walked past. A scalar that isn't a string adds
  // nothing.
  if (v.is_string()) out.push_back(v.as_string());
  if (v.is_array())
    for (const auto& item : v.as_array()) Texts(item, out);
  if (v.is_object())
    for (const auto& [k, item] : v.as_object()) Texts(item, out);
}

TEST(ServiceTrace, BuildSettingsNeverReachTheTrace) {
  eng::World world;
  test_support::RecordingTracer tracer;
  world.set_tracer(&tracer);
  eng::ServiceHub hub(world);
  ASSERT_EQ(hub.apply_settings(eng::parse_json(R"({"build":{"MAX_REWARDED_AD_UNIT_ID":"a1b2c3d4e5f60718"}})").value()),
            std::nullopt);

  hub.analytics().log_event("ad_impression_mediation", {{"ad_unit_name", eng::Value("a1b2c3d4e5f60718")},
                                                        {"ad_source", eng::Value("SimNetwork")},
                                                        {"ad_format", eng::Value("video_reward")}});
  // Here the value also sits inside a longer sentence, so replacing only whole matching values
  // wouldn't be enough.
  hub.attribution().log_event("af_note", {{"unit", "a1b2c3d4e5f60718"}, {"about", "unit a1b2c3d4e5f60718 failed"}});

  const auto analytics = tracer.of("analytics");
  ASSERT_EQ(analytics.size(), 1u);
  const eng::Value* params = analytics[0].find("params");
  EXPECT_EQ(params->find("ad_unit_name")->as_string(), eng::ServiceHub::kRedacted)
      << "the parameter is sent, its value hidden";
  EXPECT_EQ(params->find("ad_source")->as_string(), "SimNetwork");
  const auto attr = tracer.of("attr");
  ASSERT_EQ(attr.size(), 1u);
  std::vector<std::string> texts;
  // Searching the whole event catches the value under any key, including ones the service adds
  // itself.
  Texts(attr[0], texts);
  for (const auto& text : texts) EXPECT_EQ(text.find("a1b2c3d4e5f60718"), std::string::npos) << text;
  EXPECT_EQ(attr[0].find("params")->find("about")->as_string(), "unit <redacted> failed");
}

}  // namespace
