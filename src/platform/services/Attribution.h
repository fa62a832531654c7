// The attribution service: named events with text parameters.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

using AttributionParams = std::vector<std::pair<std::string, std::string>>;

class Attribution {
 public:
  virtual ~Attribution() = default;
  virtual void log_event(std::string_view name, const AttributionParams& params) = 0;
};

}  // namespace eng
