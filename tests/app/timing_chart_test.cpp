// autorun's timing chart: the picture holds everything it writes.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "app/TimingChart.h"

namespace {

// The chart is wide enough for its legend and title on a short run and for its bars on a long one:
// every text of the top lines ends inside the picture (names at about 7 px a character).
TEST(TimingChart, TheLegendAndTitleFitOnShortRunsAndTheBarsOnLongOnes) {
  std::vector<app::TimingBar> one_level = {{1, "1 story", {2.0}, true}, {1, "1.1", {1.0, 0.5, 1.2, 0.8}, false}};
  std::vector<app::TimingBar> many;
  for (int level = 1; level <= 40; ++level)
    for (int stage = 1; stage <= 3; ++stage)
      many.push_back({level, std::to_string(level) + "." + std::to_string(stage), {1.0, 0.5}, false});
  for (const auto* bars : {&one_level, &many}) {
    const std::string svg = app::timing_chart_svg(*bars);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(svg, m, std::regex("<svg[^>]* width=\"([0-9]+)\"")));
    const double width = std::stod(m[1]);
    const std::regex top_text("<text x=\"([0-9.]+)\" y=\"(22|39)\"[^>]*>([^<]+)</text>");
    int texts = 0;
    for (std::sregex_iterator it(svg.begin(), svg.end(), top_text), end; it != end; ++it, ++texts) {
      const double size = (*it)[2] == "22" ? 9 : 7;
      EXPECT_LE(std::stod((*it)[1]) + size * static_cast<double>((*it)[3].length()), width)
          << (*it)[3] << " in a chart " << width << " px wide";
    }
    EXPECT_GE(texts, 3);
    // The last bar's label is inside too.
    const auto last = svg.rfind("translate(");
    ASSERT_NE(last, std::string::npos);
    EXPECT_LT(std::stod(svg.substr(last + 10)), width);
  }
}

}  // namespace
