/*
 * Feeds sprite descriptions to the JSON reader and the file loader and checks what comes back: a
 * filled sprite, or null with the reason in a LoadError. Text cases pass through a helper that
 * turns the string into a JSON value first, while file cases write real bytes to the temp
 * directory and hand over the path. The last test walks the content directory named by a build
 * macro, so its outcome depends on files outside the test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "platform/data/Json.h"
#include "platform/render/Sprite.h"

namespace {

using eng::Sprite;
using eng::SpriteShape;

// Null comes back both for text that isn't JSON and for JSON the sprite reader refuses. The first
// also fails the running test, so a typo in a case's literal can't pass for a refused sprite.
std::shared_ptr<Sprite> parse(const std::string& text, eng::LoadError& error) {
  eng::JsonError json_error;
  auto json = eng::parse_json(text, &json_error);
  EXPECT_TRUE(json.has_value()) << json_error.message;
  if (!json) return nullptr;
  return eng::read_sprite_json(*json, error);
}

// The process id keeps test processes that run side by side from overwriting each other's files.
// Within one process the same name gives the same path, so each file alive at once needs its own
// name, and the caller removes it.
std::filesystem::path temp_file(const std::string& name, const std::string& bytes) {
  auto path =
      std::filesystem::temp_directory_path() / ("dravik_sprite_test_" + std::to_string(::getpid()) + "_" + name);
  // The stream is a temporary: it is flushed and closed at the end of this statement, before the
  // path is read by anyone.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

TEST(Sprite, ReadsEveryShapeKind) {
  eng::LoadError error;
  auto sprite = parse(R"({"size": [200, 100], "pixelsPerUnit": 50, "pivot": [0.5, 0],
    "shapes": [
      {"type": "rect", "rect": [0, 0, 200, 100], "color": "#ff000080"},
      {"type": "roundedRect", "rect": [10, 10, 50, 40], "radius": 8, "color": [0, 1, 0]},
      {"type": "ellipse", "center": [100, 50], "radius": [30, 20], "color": [0, 0, 1, 0.5]},
      {"type": "ellipse", "rect": [1, 2, 3, 4], "color": "#FFFFFF"},
      {"type": "polygon", "points": [[0, 100], [100, 0], [200, 100]], "color": "#000000"}
    ]})",
                      error);
  ASSERT_TRUE(sprite) << error.message;
  EXPECT_EQ(sprite->size, (eng::Vec2{200, 100}));
  // Pixels divided by pixelsPerUnit: 200 / 50 = 4 and 100 / 50 = 2.
  EXPECT_EQ(sprite->world_size(), (eng::Vec2{4, 2}));
  EXPECT_EQ(sprite->pivot, (eng::Vec2{0.5f, 0}));
  ASSERT_EQ(sprite->shapes.size(), 5u);
  EXPECT_EQ(sprite->shapes[0].kind, SpriteShape::Kind::Rect);
  EXPECT_FLOAT_EQ(sprite->shapes[0].color.r, 1);
  // The fourth hex pair is alpha: 80 is 128 out of 255.
  EXPECT_NEAR(sprite->shapes[0].color.a, 128.0 / 255, 1e-6);
  EXPECT_EQ(sprite->shapes[1].kind, SpriteShape::Kind::RoundedRect);
  EXPECT_FLOAT_EQ(sprite->shapes[1].radius, 8);
  // An array of three components leaves alpha at 1.
  EXPECT_EQ(sprite->shapes[1].color, (eng::Color{0, 1, 0, 1}));
  EXPECT_EQ(sprite->shapes[2].kind, SpriteShape::Kind::Ellipse);
  // Centre and radii are stored as a bounding rect: corner 100 - 30 = 70 and 50 - 20 = 30, size 2
  // * 30 = 60 and 2 * 20 = 40.
  EXPECT_EQ(sprite->shapes[2].rect, (eng::Rect{70, 30, 60, 40}));
  EXPECT_EQ(sprite->shapes[3].rect, (eng::Rect{1, 2, 3, 4}));
  EXPECT_EQ(sprite->shapes[4].kind, SpriteShape::Kind::Polygon);
  EXPECT_EQ(sprite->shapes[4].points.size(), 3u);
  // A polygon's rect is the bounds of its points, here x from 0 to 200 and y from 0 to 100.
  EXPECT_EQ(sprite->shapes[4].rect, (eng::Rect{0, 0, 200, 100}));
  EXPECT_FALSE(sprite->is_image());
}

TEST(Sprite, BadShapeFilesSayWhereAndWhat) {
  struct Case {
    const char* json;
    const char* where;  // the error starts with this pointer
    const char* what;   // and mentions this
  };
  const Case cases[] = {
      {R"({"shapes": []})", "/size", "size"},
      {R"({"size": [0, 10], "shapes": []})", "/size", "positive"},
      {R"({"size": [10, 10]})", "/shapes", "shapes"},
      {R"({"size": [10, 10], "pixelsPerUnit": 0, "shapes": []})", "/pixelsPerUnit", "positive"},
      {R"({"size": [10, 10], "shapes": [{"type": "star", "color": "#fff000"}]})", "/shapes/0/type", "star"},
      {R"({"size": [10, 10], "shapes": [{"type": "rect", "rect": [0, 0, 1, 1]}]})", "/shapes/0", "color"},
      {R"({"size": [10, 10], "shapes": [{"type": "rect", "rect": [0, 0, 1, 1], "color": "#ff00"}]})", "/shapes/0/color",
       "#ff00"},
      {R"({"size": [10, 10], "shapes": [{"type": "rect", "rect": [0, 0, 1, 1], "color": [2, 0, 0]}]})",
       "/shapes/0/color", "0..1"},
      {R"({"size": [10, 10], "shapes": [{"type": "rect", "rect": [0, 0, 1, 1], "colour": "#ffffff"}]})",
       "/shapes/0/colour", "unknown member"},
      {R"({"size": [10, 10], "shapes": [{"type": "rect", "rect": [0, 0, -1, 1], "color": "#ffffff"}]})",
       "/shapes/0/rect", "negative"},
      {R"({"size": [10, 10], "shapes": [{"type": "roundedRect", "rect": [0, 0, 1, 1], "color": "#ffffff"}]})",
       "/shapes/0/radius", "radius"},
      {R"({"size": [10, 10], "shapes": [{"type": "rect", "rect": [0,0,1,1], "color": "#ffffff"},
          {"type": "polygon", "points": [[0, 0], [1, 1]], "color": "#ffffff"}]})",
       "/shapes/1/points", "three"},
      {R"({"size": [10, 10], "shapes": [{"type": "polygon", "points": [[0, 0], [1, 1], [2]], "color": "#ffffff"}]})",
       "/shapes/0/points/2", "[x, y]"},
      {R"([1, 2])", "/", "sprite object"},
  };
  for (const Case& c : cases) {
    eng::LoadError error;
    EXPECT_FALSE(parse(c.json, error)) << c.json;
    // Searching backwards from position 0 can match only at the very start, so this is a
    // starts-with test. The added colon keeps a deeper pointer from passing for its parent:
    // "/shapes/0/color:" doesn't begin with "/shapes/0:".
    EXPECT_EQ(error.pointer_and_message().rfind(std::string(c.where) + ":", 0), 0u)
        << c.json << " -> " << error.pointer_and_message();
    EXPECT_NE(error.message.find(c.what), std::string::npos) << c.json << " -> " << error.pointer_and_message();
  }
}

TEST(Sprite, PngSizeComesFromTheHeader) {
  std::string png = "\x89PNG\r\n\x1a\n";
  // The explicit length keeps the zero bytes, which would otherwise end the string at once.
  // Numbers are big-endian: 0x0d announces the 13 data bytes appended next, 4 + 4 + 5.
  png += std::string("\0\0\0\x0dIHDR", 8);
  // 0x0140 is 256 + 64 = 320.
  png += std::string("\0\0\x01\x40", 4);  // width 320
  png += std::string("\0\0\0\x20", 4);    // height 32
  // The file ends here, at 29 bytes, without pixel data. Loading it succeeds only as long as the
  // image isn't decoded at this point.
  png += std::string("\x08\x06\0\0\0", 5);
  const auto file = temp_file("ok.png", png);
  eng::LoadError error;
  auto sprite = eng::load_sprite_file(file, error);
  ASSERT_TRUE(sprite) << error.message;
  EXPECT_EQ(sprite->size, (eng::Vec2{320, 32}));
  EXPECT_TRUE(sprite->is_image());

  // 20 bytes cover the signature (8), the chunk's length and name (8) and the width (4), but stop
  // before the height.
  const auto truncated = temp_file("short.png", png.substr(0, 20));
  EXPECT_FALSE(eng::load_sprite_file(truncated, error));
  EXPECT_NE(error.message.find("too short"), std::string::npos) << error.message;
  // At 33 bytes this is longer than the valid header above, so the signature is what gets refused
  // and not the length.
  const auto jpeg = temp_file("fake.png", "\xff\xd8\xff\xe0 not a png at all, really not");
  EXPECT_FALSE(eng::load_sprite_file(jpeg, error));
  EXPECT_NE(error.message.find("signature"), std::string::npos) << error.message;
  // The first 16 bytes stay as they were, and the eight zero bytes make both width and height 0.
  const auto zero = temp_file("zero.png", png.substr(0, 16) + std::string(8, '\0'));
  EXPECT_FALSE(eng::load_sprite_file(zero, error));
  for (const auto& f : {file, truncated, jpeg, zero}) std::filesystem::remove(f);
}

TEST(Sprite, BrokenJsonFileIsAnErrorNotACrash) {
  const auto file = temp_file("broken.json", R"({"size": [10, 10], "shapes": [)");
  eng::LoadError error;
  EXPECT_FALSE(eng::load_sprite_file(file, error));
  EXPECT_NE(error.message.find("invalid JSON"), std::string::npos) << error.message;
  std::filesystem::remove(file);
  EXPECT_FALSE(eng::load_sprite_file(file, error));  // now missing
}

TEST(Sprite, EveryContentSpriteLoads) {
  const std::filesystem::path root = std::filesystem::path(DRAVIK_CONTENT_DIR) / "Sprites";
  ASSERT_TRUE(std::filesystem::exists(root));
  int count = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    eng::LoadError error;
    EXPECT_TRUE(eng::load_sprite_file(entry.path(), error)) << entry.path() << ": " << error.message;
    ++count;
  }
  // An empty directory would pass the loop without loading anything; the count turns that into a
  // failure.
  EXPECT_GT(count, 0);
}

}  // namespace
