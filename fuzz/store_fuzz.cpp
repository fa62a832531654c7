// The preference store's file reader: the text as the store file (and, past a 0xFF byte, the rest
// as the previous copy) on a simulated disk. Opening never crashes, keeps what it can read, and
// what it keeps is written back readable.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/prefs/PreferenceStore.h"
#include "platform/prefs/SimulatedDisk.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const auto cut = all.find('\xff');
  prefs_test::SimulatedDisk disk;
  disk.put("/data/prefs.json", std::string(all.substr(0, cut)));
  if (cut != std::string_view::npos) disk.put("/data/prefs.json.bak", std::string(all.substr(cut + 1)));
  std::size_t kept = 0;
  {
    eng::PreferenceStore store("/data", disk);
    kept = store.entries().size();
  }
  eng::PreferenceStore again("/data", disk);
  if (!again.open_report().empty() || again.entries().size() != kept) __builtin_trap();
  return 0;
}
