// The timing text of an autorun as an SVG chart: one stacked bar per level and stage (the stage
// intro, then each option clip in play order), the story intros of the levels that have one as bars
// of their own, labelled axes and a legend.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace app {

// One bar of the chart: "L.S" (or "L story") and its parts in seconds.
struct TimingBar {
  int level = 0;
  std::string label;
  std::vector<double> parts;  // intro, clip 1, clip 2, ...; a story bar has one part
  bool story = false;
};

// Reads the timing text ("level,stage,stageIntro,clip1,clip2,clip3" and its lines).
[[nodiscard]] std::vector<TimingBar> parse_timing_text(std::string_view text);
[[nodiscard]] std::string timing_chart_svg(const std::vector<TimingBar>& bars);
// `v` with `decimals` decimals and always a point, whatever the locale.
[[nodiscard]] std::string fixed_point(double v, int decimals);

}  // namespace app
