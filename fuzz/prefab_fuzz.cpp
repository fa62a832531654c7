// The prefab loader, as validation runs it: the text as one content file, every node and component
// built with the game's own types, nothing activated. The content folder is a temporary one per
// process (tools/fuzz.sh removes it afterwards).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/EngineSetup.h"
#include "platform/data/Registry.h"
#include "platform/data/Resources.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("dravik-fuzz-prefab-" + std::to_string(::getpid()));
  static const bool made = std::filesystem::create_directories(root / "Scenes") || true;
  (void)made;
  std::ofstream(root / "Scenes" / "Fuzz.json", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  eng::Registry registry;
  eng::Resources resources(root, registry);
  app::register_engine(resources, registry);
  (void)resources.validate_all();
  return 0;
}
