// Writes the automation trace: one JSON line per record, "t" (game seconds), "f" (frame), "k" (kind)
// first, then the record's own members.
#pragma once
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/core/Tracer.h"

namespace eng {
class World;
}

namespace app {

class TraceWriter : public eng::Tracer {
 public:
  // "-" writes to standard output. ok() is false when the file could not be opened.
  TraceWriter(const std::filesystem::path& file, const eng::World& world);
  ~TraceWriter() override;
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;

  [[nodiscard]] bool ok() const { return out_ != nullptr; }
  void record(std::string_view kind, eng::Value members) override;
  // Pushes what is buffered to the file; false once any record could not be written (a full disk).
  bool flush();
  // Why writing failed; empty while it has not.
  [[nodiscard]] const std::string& error() const { return error_; }

 private:
  const eng::World& world_;
  std::FILE* out_ = nullptr;
  bool owns_ = false;
  std::string line_;
  std::string error_;
};

}  // namespace app
