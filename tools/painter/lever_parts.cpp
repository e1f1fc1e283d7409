/*
 * Scans painted pixels for the box they occupy, and supplies the clips, outlines and gradients
 * that lever parts are painted with. expect_extent compares extent's result with the wanted box
 * and throws on a mismatch, so it has to run after the part is painted. straight_slot combines the
 * drawing helpers, layering rim, plate and opening inside one clip.
 */
#include "lever_parts.h"

#include <algorithm>
#include <stdexcept>

namespace painter {

namespace {
std::string text(Box b) {
  return "columns " + std::to_string(b.x0) + "-" + std::to_string(b.x1) + ", rows " + std::to_string(b.y0) + "-" +
         std::to_string(b.y1);
}
}  // namespace

bool drawn(unsigned p) { return p != 0; }

Box extent(const Canvas& c, Box region, const PixelTest& test) {
  region = {std::max(region.x0, 0), std::max(region.y0, 0), std::min(region.x1, c.width() - 1),
            std::min(region.y1, c.height() - 1)};
  // Starts inside out so the first hit sets all four edges; with no hit, columns 0-40 stay as x0 =
  // 41, x1 = -1.
  Box e{region.x1 + 1, region.y1 + 1, region.x0 - 1, region.y0 - 1};
  for (int y = region.y0; y <= region.y1; ++y)
    for (int x = region.x0; x <= region.x1; ++x)
      if (test(c.pixel(x, y))) {
        e.x0 = std::min(e.x0, x), e.x1 = std::max(e.x1, x);
        e.y0 = std::min(e.y0, y), e.y1 = std::max(e.y1, y);
      }
  return e;
}

void expect_extent(const Canvas& c, const std::string& part, Box region, Box want, const PixelTest& test) {
  const Box got = extent(c, region, test);
  if (!(got == want))
    throw std::runtime_error("painter: " + part + " is drawn over " + text(got) + ", not " + text(want));
}

Box whole(const Canvas& c) { return {0, 0, c.width() - 1, c.height() - 1}; }

void clip_to(cairo_t* cr, Box b) {
  // This save stays open on return, so each call needs its own cairo_restore.
  cairo_save(cr);
  // Both ends are inclusive, hence the + 1: columns 12-22 are 11 wide.
  cairo_rectangle(cr, b.x0, b.y0, b.x1 - b.x0 + 1, b.y1 - b.y0 + 1);
  cairo_clip(cr);
}

void rounded_rectangle(cairo_t* cr, double x, double y, double w, double h, double r) {
  // Without a new sub-path, the first arc would be joined by a line to any current point.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, PI / 2, PI);
  cairo_arc(cr, x + r, y + r, r, PI, 3 * PI / 2);
  cairo_close_path(cr);
}

cairo_pattern_t* linear(double x0, double y0, double x1, double y1, std::initializer_list<Stop> stops) {
  cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
  for (const Stop& s : stops) cairo_pattern_add_color_stop_rgb(p, s.offset, s.r / 255.0, s.g / 255.0, s.b / 255.0);
  return p;
}

cairo_pattern_t* radial(double fx, double fy, double r0, double cx, double cy, double r1,
                        std::initializer_list<Stop> stops) {
  cairo_pattern_t* p = cairo_pattern_create_radial(fx, fy, r0, cx, cy, r1);
  for (const Stop& s : stops) cairo_pattern_add_color_stop_rgb(p, s.offset, s.r / 255.0, s.g / 255.0, s.b / 255.0);
  return p;
}

void straight_slot(cairo_t* cr, Box b) {
  clip_to(cr, b);
  // Half a pixel past each side: columns 9-25 give x = 8.5 and w = 18, ending at 26.5, beyond the
  // clip's 26.
  const double x = b.x0 - 0.5, y = b.y0 - 0.5, w = b.x1 - b.x0 + 2, h = b.y1 - b.y0 + 2;
  rounded_rectangle(cr, x, y, w, h, 5);
  fill_with(cr, linear(x, y, x + w, y + h, {RIM_LIGHT, RIM_DARK}));
  rounded_rectangle(cr, x + 2, y + 2, w - 4, h - 4, 3.5);
  fill_with(cr, linear(x, 0, x + w, 0, {{0, 52, 53, 57}, {0.5, 70, 71, 76}, {1, 46, 47, 51}}));
  // The opening, with a shadow on its left wall.
  rounded_rectangle(cr, x + w / 2 - 2.5, y + 6, 5, h - 12, 2.5);
  fill_with(cr, linear(x + w / 2 - 2.5, 0, x + w / 2 + 2.5, 0, {{0, 6, 6, 7}, {1, 26, 26, 29}}));
  cairo_restore(cr);
}

}  // namespace painter
