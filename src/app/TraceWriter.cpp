/*
 * Builds each record as one JSON line, stamped with the world's time and frame at the moment of
 * the call, and hands it to a buffered C stream. Without an open stream, records are dropped. The
 * first write or flush error is kept, so every later flush() returns false too.
 */
#include "app/TraceWriter.h"

#include <cerrno>
#include <cstring>

#include "platform/core/World.h"
#include "platform/data/Json.h"

namespace app {

TraceWriter::TraceWriter(const std::filesystem::path& file, const eng::World& world) : world_(world) {
  if (file == "-") {
    out_ = stdout;
  } else {
    out_ = std::fopen(file.c_str(), "w");
    // Stays false for standard output, which the destructor must leave open.
    owns_ = out_ != nullptr;
  }
}

TraceWriter::~TraceWriter() {
  // Standard output is not closed below, so its buffered lines are pushed out here.
  flush();
  if (owns_) std::fclose(out_);
}

// GCC 12 reports the moved-from alternatives of the value variant as maybe-uninitialized here; they
// are not read.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
void TraceWriter::record(std::string_view kind, eng::Value members) {
  if (!out_) return;
  eng::Value::Object record;
  record.reserve(3 + (members.is_object() ? members.as_object().size() : 0));
  record.emplace_back("t", eng::Value(world_.time()));
  record.emplace_back("f", eng::Value(static_cast<std::int64_t>(world_.frame_count())));
  record.emplace_back("k", eng::Value(kind));
  if (members.is_object()) {
    for (auto& member : members.as_object()) record.push_back(std::move(member));
  } else if (!members.is_null()) {
    // A bare 5 is written as "value": 5; null adds no member.
    record.emplace_back("value", std::move(members));
  }
  line_ = eng::to_json(eng::Value(std::move(record)));
  line_.push_back('\n');
  // A full disk may show only at a later flush, since this write can end in the buffer.
  if (std::fwrite(line_.data(), 1, line_.size(), out_) != line_.size() && error_.empty()) error_ = std::strerror(errno);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

bool TraceWriter::flush() {
  if (out_ && std::fflush(out_) != 0 && error_.empty()) error_ = std::strerror(errno);
  return error_.empty();
}

}  // namespace app
