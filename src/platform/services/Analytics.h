// The analytics service with the remote configuration it hosts.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Value.h"

namespace eng {

enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailableOther
};
enum class FetchStatus { Success, Failure, Pending };

struct FetchInfo {
  FetchStatus status = FetchStatus::Pending;
  std::string failure_reason;  // empty unless the last fetch failed
};

// Event parameters in the order they were given; values are numbers or texts.
using AnalyticsParams = std::vector<std::pair<std::string, Value>>;

class Analytics {
 public:
  virtual ~Analytics() = default;

  virtual void set_log_level(int level) = 0;
  // Checks (and fixes) the service's dependencies; `done` gets the status on a later frame.
  virtual void check_dependencies(std::function<void(DependencyStatus)> done) = 0;
  // Brings the default app instance up; analytics calls before it are dropped by the service.
  virtual void start_app() = 0;
  [[nodiscard]] virtual bool app_started() const = 0;
  virtual void set_collection_enabled(bool enabled) = 0;
  virtual void set_user_id(std::string_view id) = 0;
  virtual void log_event(std::string_view name, const AnalyticsParams& params) = 0;
  virtual void set_user_property(std::string_view name, std::string_view value) = 0;

  // --- remote configuration ---
  // Registers built-in values (an object key -> number/text); `done(ok)` on a later frame.
  virtual void set_defaults(const Value& defaults, std::function<void(bool ok)> done) = 0;
  // Fetches remote values with the service's own cache expiry; `done` on a later frame.
  virtual void fetch(std::function<void()> done) = 0;
  [[nodiscard]] virtual FetchInfo last_fetch_info() const = 0;
  // Makes the last fetched values visible; `done(changed)` on a later frame.
  virtual void activate(std::function<void(bool changed)> done) = 0;
  // The active value of a key (activated, else default); 0 when the key has neither.
  [[nodiscard]] virtual std::int64_t get_int(std::string_view key) const = 0;
  [[nodiscard]] virtual double get_double(std::string_view key) const = 0;
};

}  // namespace eng
