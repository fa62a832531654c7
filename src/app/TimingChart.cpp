/*
 * Reads comma-separated clip timings into bars and draws them as a stacked bar chart in SVG text.
 * parse_timing_text carries the current level from line to line, since stage lines leave that cell
 * empty. timing_chart_svg first goes through the bars to fix the scale, the legend and the width,
 * then appends the elements in painting order, so the bars lie over the grid. Fractional values
 * are written through fixed_point, which keeps a decimal point in any locale.
 */
#include "app/TimingChart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <utility>

namespace app {

namespace {

// Empty cells are kept: "5,,1.2" gives "5", "" and "1.2". The result has at least one cell, so
// callers may read cells[0] without a test.
std::vector<std::string> split(std::string_view line) {
  std::vector<std::string> cells;
  std::size_t start = 0;
  for (;;) {
    const auto comma = line.find(',', start);
    cells.emplace_back(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) return cells;
    start = comma + 1;
  }
}

// Adds up the digits by hand: for "-1.25" whole is 1, the fraction grows by 2 * 0.1 and 5 * 0.01,
// and the sign is applied last. An empty cell gives 0.
double number(const std::string& cell) {
  // The texts always use a point; strtod would follow the locale.
  double whole = 0, fraction = 0, scale = 1;
  bool after = false, negative = false;
  for (char c : cell) {
    if (c == '-') negative = true;
    else if (c == '.') after = true;
    else if (c >= '0' && c <= '9') {
      if (after) fraction += (c - '0') * (scale /= 10);
      else whole = whole * 10 + (c - '0');
    }
  }
  return (negative ? -1 : 1) * (whole + fraction);
}

std::string fixed(double v, int decimals) { return fixed_point(v, decimals); }

// A tick step of 1, 2 or 5 times a power of ten giving about five ticks up to `top`.
double tick_step(double top) {
  // The lower bound keeps log10 away from 0 when there are no bars. Example: a top of 37 gives raw
  // 7.4 and power 1, so the step is 10; a top of 12 gives raw 2.4 and the step 5.
  const double raw = std::max(top, 1e-9) / 5;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (raw <= m * power) return m * power;
  return 10 * power;
}

const char* const kColours[] = {"#4e79a7", "#f28e2b", "#e15759", "#76b7b2", "#59a14f", "#edc948"};
constexpr const char* kStoryColour = "#b07aa1";

}  // namespace

std::string fixed_point(double v, int decimals) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  // printf writes the decimal sign of the current locale, but SVG numbers need a point.
  for (char* c = text; *c; ++c)
    if (*c == ',') *c = '.';
  return text;
}

std::vector<TimingBar> parse_timing_text(std::string_view text) {
  std::vector<TimingBar> bars;
  int level = 0;
  bool header = true;
  std::istringstream in{std::string(text)};
  for (std::string line; std::getline(in, line);) {
    if (header) {
      header = false;
      continue;
    }
    if (line.empty()) continue;
    const auto cells = split(line);
    // A filled first cell starts a level, and the lines after it belong to that level until the
    // next one. "3,,12.5" sets level 3 and adds the bar "3 story" with one part of 12.5 s; without
    // a third cell only the level changes.
    if (!cells[0].empty()) {
      level = static_cast<int>(number(cells[0]));
      if (cells.size() >= 3 && !cells[2].empty())
        bars.push_back({level, std::to_string(level) + " story", {number(cells[2])}, true});
      continue;
    }
    if (cells.size() < 3) continue;
    // Stages count from 0 in the text and from 1 in the label: at level 3 the line ",0,4.2,1.5"
    // becomes "3.1" with the parts 4.2 and 1.5.
    TimingBar bar{
        level, std::to_string(level) + "." + std::to_string(static_cast<int>(number(cells[1])) + 1), {}, false};
    for (std::size_t i = 2; i < cells.size(); ++i)
      if (!cells[i].empty()) bar.parts.push_back(number(cells[i]));
    bars.push_back(std::move(bar));
  }
  return bars;
}

std::string timing_chart_svg(const std::vector<TimingBar>& bars) {
  constexpr double kLeft = 70, kRight = 20, kTop = 50, kBottom = 90, kPlotHeight = 360, kBar = 14, kGap = 6;
  double top = 0;
  // Starts at 1 for the stage intro, which the legend lists in any case. Story bars are left out
  // of the count because they have a colour of their own.
  std::size_t most_parts = 1;
  for (const auto& b : bars) {
    double sum = 0;
    for (double p : b.parts) sum += p;
    top = std::max(top, sum);
    if (!b.story) most_parts = std::max(most_parts, b.parts.size());
  }
  const double step = tick_step(top);
  // Rounds up to a whole number of steps, so the highest bar ends at or below the last tick. It is
  // at least one step, which keeps y_of from dividing by 0 when there are no bars.
  const double axis_top = std::max(step, std::ceil(top / step) * step);
  // The legend's entries, each a swatch and a name at about 7 px a character; the chart is as wide
  // as its bars, its legend and its title need.
  std::vector<std::pair<const char*, std::string>> entries{{kColours[0], "stage intro"}};
  // The colour is picked by the same index and wrap-around as in the bar loop below; change both
  // together, or the legend no longer matches the bars.
  for (std::size_t i = 1; i < most_parts; ++i)
    entries.emplace_back(kColours[i % std::size(kColours)], "option clip " + std::to_string(i));
  entries.emplace_back(kStoryColour, "story intro");
  auto entry_width = [](const std::string& name) { return 16 + 7 * static_cast<double>(name.size()) + 10; };
  double legend_width = 0;
  for (const auto& e : entries) legend_width += entry_width(e.second);
  const std::string title = "Clip timings per level and stage";
  const double title_width = 9 * static_cast<double>(title.size());  // 15 px bold
  // Each bar takes 20 px and one more gap closes the row: 20 bars need 406 px, while up to 14 bars
  // fit in the minimum of 300.
  const double plot_width = std::max(300.0, static_cast<double>(bars.size()) * (kBar + kGap) + kGap);
  const double width = kLeft + std::max({plot_width, legend_width, title_width}) + kRight;
  const double height = kTop + kPlotHeight + kBottom;
  const double y0 = kTop + kPlotHeight;
  // y grows downwards in SVG: 0 s lies at y0 = 410 and axis_top at 50.
  auto y_of = [&](double seconds) { return y0 - seconds / axis_top * kPlotHeight; };

  std::string svg;
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + fixed(width, 0) + "\" height=\"" + fixed(height, 0) +
         "\" font-family=\"sans-serif\" font-size=\"11\">\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  svg += "<text x=\"" + fixed(kLeft, 0) + "\" y=\"22\" font-size=\"15\" font-weight=\"bold\">" + title + "</text>\n";
  double lx = kLeft;
  for (const auto& [colour, name] : entries) {
    svg += "<rect x=\"" + fixed(lx, 0) + "\" y=\"30\" width=\"10\" height=\"10\" fill=\"" + colour + "\"/>";
    svg += "<text x=\"" + fixed(lx + 14, 0) + "\" y=\"39\">" + name + "</text>\n";
    lx += entry_width(name);
  }
  // Axes, grid and ticks.
  for (double t = 0; t <= axis_top + 1e-9; t += step) {
    const std::string y = fixed(y_of(t), 1);
    svg += "<line x1=\"" + fixed(kLeft, 0) + "\" y1=\"" + y + "\" x2=\"" + fixed(kLeft + plot_width, 0) + "\" y2=\"" +
           y + "\" stroke=\"#ddd\"/>";
    svg += "<text x=\"" + fixed(kLeft - 6, 0) + "\" y=\"" + fixed(y_of(t) + 4, 1) + "\" text-anchor=\"end\">" +
           fixed(t, step < 1 ? 1 : 0) + "</text>\n";
  }
  svg += "<line x1=\"" + fixed(kLeft, 0) + "\" y1=\"" + fixed(kTop, 0) + "\" x2=\"" + fixed(kLeft, 0) + "\" y2=\"" +
         fixed(y0, 0) + "\" stroke=\"black\"/>\n";
  svg += "<line x1=\"" + fixed(kLeft, 0) + "\" y1=\"" + fixed(y0, 0) + "\" x2=\"" + fixed(kLeft + plot_width, 0) +
         "\" y2=\"" + fixed(y0, 0) + "\" stroke=\"black\"/>\n";
  svg += "<text transform=\"translate(18," + fixed(kTop + kPlotHeight / 2, 0) +
         ") rotate(-90)\" text-anchor=\"middle\">seconds of game time</text>\n";
  svg += "<text x=\"" + fixed(kLeft + plot_width / 2, 0) + "\" y=\"" + fixed(height - 12, 0) +
         "\" text-anchor=\"middle\">level.stage</text>\n";
  // Bars.
  double x = kLeft + kGap;
  for (const auto& b : bars) {
    // Seconds already stacked in this bar. Parts of 4 s and 2 s on an axis of 6 s give a first
    // rectangle 240 px high from y 170, and a second one 120 px high from y 50 that rests on it.
    double base = 0;
    for (std::size_t i = 0; i < b.parts.size(); ++i) {
      const char* colour = b.story ? kStoryColour : kColours[i % std::size(kColours)];
      const double h = b.parts[i] / axis_top * kPlotHeight;
      svg += "<rect x=\"" + fixed(x, 1) + "\" y=\"" + fixed(y_of(base + b.parts[i]), 1) + "\" width=\"" +
             fixed(kBar, 0) + "\" height=\"" + fixed(h, 1) + "\" fill=\"" + colour + "\"><title>" + b.label + ": " +
             (b.story  ? std::string("story intro")
              : i == 0 ? std::string("stage intro")
                       : "option clip " + std::to_string(i)) +
             " " + fixed(b.parts[i], 2) + " s</title></rect>";
      base += b.parts[i];
    }
    svg += "<text transform=\"translate(" + fixed(x + kBar / 2 + 4, 1) + "," + fixed(y0 + 8, 0) +
           ") rotate(90)\" font-size=\"9\">" + b.label + "</text>\n";
    x += kBar + kGap;
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace app
