// Assets loaded by path from the content tree and shared: sprites, clips, skeletons, prefabs, configs.
#pragma once
#include <memory>
#include <string>

namespace eng {

// Base of every asset kind. A kind declares `static constexpr std::string_view kAssetKind`, the
// member name used for references in authored data ({"sprite": "Sprites/Hero"}).
struct Asset {
  virtual ~Asset() = default;
  std::string path;  // resource path, without extension
};

template <class T>
using AssetPtr = std::shared_ptr<const T>;

}  // namespace eng
