/*
 * Draws an SVG of two side-by-side panels, the sire check and then the dam check, each overlaying
 * histograms of check percentages for true parents and planted wrong ones. shares bins each list
 * into 50 bins of two points as percentages of that list; panel turns them into bars, axes, tick
 * labels, dashed threshold lines at 40, 60 and 80 and a legend; check_figure frames both panels in
 * one document string. fmt writes through a 256-byte buffer with up to four doubles.
 */
#include "eval/figure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace teval {

namespace {

constexpr int kBins = 50;  // 2 percentage points each
constexpr double kPanelW = 430, kPanelH = 300, kLeft = 60, kTop = 50, kPlotW = 340, kPlotH = 200;

std::vector<double> shares(const std::vector<float>& v) {
  std::vector<double> s(kBins, 0.0);
  for (float x : v) {
    // The bin is half the percentage truncated: 39.9 goes to bin 19, and 100 would give 50, which
    // is clamped into the last bin.
    const int b = std::clamp(static_cast<int>(x / 2.0f), 0, kBins - 1);
    s[static_cast<size_t>(b)] += 1.0;
  }
  // An empty list keeps every bin at 0 instead of dividing by zero.
  if (!v.empty()) {
    for (double& x : s) x *= 100.0 / static_cast<double>(v.size());
  }
  return s;
}

std::string fmt(const char* f, double a, double b = 0, double c = 0, double d = 0) {
  char buf[256];
  std::snprintf(buf, sizeof buf, f, a, b, c, d);
  return buf;
}

void panel(std::string& svg, double x0, const char* title, const char* who, const std::vector<float>& good,
           const std::vector<float>& bad, float limit) {
  const std::vector<double> sg = shares(good), sb = shares(bad);
  // Starting at 1.0 keeps the axis at least 4 high even when every bin is small.
  double most = 1.0;
  for (int i = 0; i < kBins; ++i) most = std::max({most, sg[static_cast<size_t>(i)], sb[static_cast<size_t>(i)]});
  // Four ticks of a round step.
  double step = 1.0;
  // The first step with four steps reaching the tallest bar: a tallest bar of 9.3 gives step 2.5
  // and a top of 10. The shares of one list sum to 100, so the last step, 25, always reaches.
  for (double s : {1.0, 2.0, 2.5, 5.0, 10.0, 20.0, 25.0}) {
    step = s;
    if (4.0 * s >= most) break;
  }
  const double top = 4.0 * step;
  const double px = x0 + kLeft, py = kTop, bw = kPlotW / kBins;
  // Maps a share of 0 to the bottom of the plot and a share of `top` to its top edge.
  auto ypos = [&](double share) { return py + kPlotH - share / top * kPlotH; };
  svg += fmt("<text x=\"%.1f\" y=\"28\" font-size=\"15\" font-weight=\"bold\">", px);
  svg += title;
  svg += "</text>\n";
  // Bars: share of each group per 2-point bin.
  for (int pass = 0; pass < 2; ++pass) {
    const std::vector<double>& s = pass == 0 ? sg : sb;
    svg += pass == 0 ? "<g fill=\"#3a78b5\" fill-opacity=\"0.6\">\n" : "<g fill=\"#c23b3b\" fill-opacity=\"0.6\">\n";
    for (int i = 0; i < kBins; ++i) {
      const double v = s[static_cast<size_t>(i)];
      // Empty bins draw no rectangle.
      if (v <= 0.0) continue;
      svg += fmt("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\"/>\n", px + i * bw, ypos(v), bw,
                 py + kPlotH - ypos(v));
    }
    svg += "</g>\n";
  }
  // Axes, ticks and labels.
  svg += fmt("<g stroke=\"#333\" fill=\"none\"><path d=\"M%.1f %.1f V%.1f H%.1f\"/></g>\n", px, py, py + kPlotH,
             px + kPlotW);
  // Percentage labels every 20 points along the x axis.
  for (int t = 0; t <= 100; t += 20) {
    const double x = px + t / 100.0 * kPlotW;
    svg += fmt("<text x=\"%.1f\" y=\"%.1f\" font-size=\"11\" text-anchor=\"middle\">%.0f</text>\n", x, py + kPlotH + 15, t);
  }
  svg += fmt("<text x=\"%.1f\" y=\"%.1f\" font-size=\"12\" text-anchor=\"middle\">check percentage</text>\n",
             px + kPlotW / 2, py + kPlotH + 32);
  // Five labels on the y axis, from 0 to top in quarters.
  for (int k = 0; k <= 4; ++k) {
    const double v = top * k / 4.0;
    svg += fmt("<text x=\"%.1f\" y=\"%.1f\" font-size=\"11\" text-anchor=\"end\">%g</text>\n", px - 5, ypos(v) + 4, v);
  }
  svg += fmt("<text x=\"%.1f\" y=\"%.1f\" font-size=\"12\" text-anchor=\"middle\" transform=\"rotate(-90 %.1f %.1f)\">",
             x0 + 18, py + kPlotH / 2, x0 + 18, py + kPlotH / 2);
  svg += "% of the group</text>\n";
  // Thresholds: 40 rejects a dam, 60 a sire, 80 finds a parent.
  for (float th : {40.0f, 60.0f, 80.0f}) {
    const double x = px + th / 100.0 * kPlotW;
    // The panel's own threshold is drawn heavier; the others are thinner and faded.
    const bool own = th == limit;
    svg += fmt("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#222\" stroke-dasharray=\"4 3\"", x, py, x,
               py + kPlotH);
    svg += own ? " stroke-width=\"1.6\"/>\n" : " stroke-width=\"0.8\" stroke-opacity=\"0.6\"/>\n";
    svg += fmt("<text x=\"%.1f\" y=\"%.1f\" font-size=\"10\" text-anchor=\"middle\">%.0f</text>\n", x, py - 4, th);
  }
  // Legend.
  const double ly = py + kPlotH + 48;
  svg += fmt("<rect x=\"%.1f\" y=\"%.1f\" width=\"10\" height=\"10\" fill=\"#3a78b5\" fill-opacity=\"0.6\"/>", px, ly - 9);
  svg += fmt("<text x=\"%.1f\" y=\"%.1f\" font-size=\"12\">", px + 14, ly);
  svg += std::string("true ") + who + " (" + std::to_string(good.size()) + ")</text>\n";
  svg += fmt("<rect x=\"%.1f\" y=\"%.1f\" width=\"10\" height=\"10\" fill=\"#c23b3b\" fill-opacity=\"0.6\"/>", px + 170,
             ly - 9);
  svg += fmt("<text x=\"%.1f\" y=\"%.1f\" font-size=\"12\">", px + 184, ly);
  svg += std::string("planted wrong ") + who + " (" + std::to_string(bad.size()) + ")</text>\n";
}

}  // namespace

// Two panels wide, the sire panel at x 0 and the dam panel one panel width to its right, with 20
// extra units of height.
std::string check_figure(const EvalResult& r) {
  std::string svg;
  svg += fmt("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" viewBox=\"0 0 %.0f %.0f\" "
             "font-family=\"sans-serif\">\n",
             2 * kPanelW, kPanelH + 20, 2 * kPanelW, kPanelH + 20);
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  panel(svg, 0, "Sire check (rejected below 60)", "sires", r.sire_true, r.sire_wrong, 60.0f);
  panel(svg, kPanelW, "Dam check (rejected below 40)", "dams", r.dam_true, r.dam_wrong, 40.0f);
  svg += "</svg>\n";
  return svg;
}

}  // namespace teval
