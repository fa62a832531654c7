// The platform's in-app review: request a review flow, then launch it.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace eng {

// What a successful request hands back; it must be passed to launch.
struct ReviewInfo {
  std::uint64_t id = 0;
};

class InAppReview {
 public:
  virtual ~InAppReview() = default;
  // `done` gets the review information, or nothing and an error text, on a later frame.
  virtual void request_review_flow(std::function<void(std::optional<ReviewInfo>, const std::string& error)> done) = 0;
  // `done(ok)` on a later frame; an unknown info completes with false.
  virtual void launch_review_flow(ReviewInfo info, std::function<void(bool ok)> done) = 0;
};

}  // namespace eng
