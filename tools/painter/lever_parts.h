// The parts the lever pictures (throttle, propeller, mixture, gear and flap) share: boxes of
// pixels and the checks of what is drawn in them, clipping to a box, rounded rectangles,
// gradients of 8-bit colours, and the straight slot a lever runs in.
//
// Every drawn part has a fixed extent (columns and rows, inclusive). Each part is drawn a
// little larger than its box and clipped to it, so that its edge pixels are solid and no
// anti-aliasing bleeds past; after painting, the extents are measured and checked.
#pragma once

#include <cairo.h>

#include <functional>
#include <initializer_list>
#include <string>

#include "painter.h"

namespace painter {

// Columns x0..x1 and rows y0..y1, inclusive.
struct Box {
  int x0, y0, x1, y1;
  bool operator==(const Box&) const = default;
};

// Whether a pixel (0xRRGGBB) belongs to the part being measured.
using PixelTest = std::function<bool(unsigned rgb)>;
// Any pixel that is not pure black.
bool drawn(unsigned rgb);

// The bounding box of the pixels inside `region` that pass `test`; x0 > x1 when there are none.
Box extent(const Canvas& c, Box region, const PixelTest& test = drawn);
// Fails the painting when the part found inside `region` does not have exactly the extent `want`.
void expect_extent(const Canvas& c, const std::string& part, Box region, Box want, const PixelTest& test = drawn);
// The whole picture.
Box whole(const Canvas& c);

// Limits drawing to the box until the matching cairo_restore.
void clip_to(cairo_t* cr, Box b);

// Adds a rectangle with corners rounded to radius r as a closed sub-path.
void rounded_rectangle(cairo_t* cr, double x, double y, double w, double h, double r);

// A gradient stop: its offset and an 8-bit colour.
struct Stop {
  double offset;
  int r, g, b;
};
// A linear gradient from (x0, y0) to (x1, y1) through the stops.
cairo_pattern_t* linear(double x0, double y0, double x1, double y1, std::initializer_list<Stop> stops);
// A radial gradient from the circle (fx, fy, r0) to the circle (cx, cy, r1) through the stops.
cairo_pattern_t* radial(double fx, double fy, double r0, double cx, double cy, double r1,
                        std::initializer_list<Stop> stops);

// The slots' light rim, lit from the upper left: its light and its dark end.
constexpr Stop RIM_LIGHT{0, 196, 198, 202};
constexpr Stop RIM_DARK{1, 118, 120, 126};

// A straight upright slot filling the box: a light rim round a dark grey plate, with the dark
// opening the shaft runs in.
void straight_slot(cairo_t* cr, Box b);

}  // namespace painter
