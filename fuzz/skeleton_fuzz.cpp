// The skeleton reader: bones, slots, skins and animations from any JSON value.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/Json.h"
#include "platform/skeleton/SkeletonData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto json = eng::parse_json(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!json) return 0;
  eng::SpriteLookup no_sprites = [](std::string_view, eng::LoadError& error) -> eng::AssetPtr<eng::Sprite> {
    error.message = "no sprites here";
    return nullptr;
  };
  eng::LoadError error;
  std::vector<eng::LoadError> warnings;
  auto skeleton = eng::read_skeleton_json(*json, no_sprites, error, &warnings);
  if (!skeleton && error.message.empty()) __builtin_trap();  // a refusal always says why
  return 0;
}
