// The engine levers' pictures: the throttle, propeller and mixture slots and knobs.
//
// Every drawn part has a fixed extent (columns and rows, inclusive). Each part is drawn a
// little larger than its extent and clipped to it, so that its edge pixels are solid and no
// anti-aliasing bleeds past; after painting, the extents are measured and checked.
#include <cmath>
#include <string>

#include "lever_parts.h"
#include "painter.h"

namespace {

using painter::Box;
using painter::Canvas;
using painter::clip_to;
using painter::expect_extent;
using painter::fill_with;
using painter::linear;
using painter::rgb;
using painter::RIM_DARK;
using painter::RIM_LIGHT;
using painter::rounded_rectangle;
using painter::straight_slot;
using painter::whole;

// ---------------------------------------------------------------- slots

// A slot that bows gently sideways: both ends at the left edge of the box when `bow_right`, the
// middle touching its right edge (mirrored otherwise). It is a wide stroke along a curve.
void curved_slot(cairo_t* cr, Box b, bool bow_right) {
  clip_to(cr, b);
  const double width = 19;
  const double half = width / 2;
  // Ends and middle of the centre line, half a pixel past the box so that its edges are solid.
  const double near_edge = bow_right ? b.x0 - 0.5 + half : b.x1 + 1.5 - half;
  const double far_edge = bow_right ? b.x1 + 1.5 - half : b.x0 - 0.5 + half;
  const double top = b.y0 - 0.5 + half, bottom = b.y1 + 1.5 - half;
  // A cubic with both controls at c peaks at (near + 3c) / 4 halfway down.
  const double control = (4 * far_edge - near_edge) / 3;
  auto centre_line = [&](double inset) {
    cairo_move_to(cr, near_edge, top + inset);
    cairo_curve_to(cr, control, top + (bottom - top) / 3, control, top + 2 * (bottom - top) / 3, near_edge,
                   bottom - inset);
  };
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // Rim, lit from the upper left.
  centre_line(0);
  cairo_set_line_width(cr, width);
  cairo_pattern_t* rim = linear(b.x0, b.y0, b.x1, b.y1, {RIM_LIGHT, RIM_DARK});
  cairo_set_source(cr, rim);
  cairo_stroke(cr);
  cairo_pattern_destroy(rim);
  // Plate.
  centre_line(0);
  cairo_set_line_width(cr, width - 4);
  rgb(cr, 60, 61, 66);
  cairo_stroke(cr);
  // Opening.
  centre_line(5);
  cairo_set_line_width(cr, 7);
  rgb(cr, 14, 14, 16);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// ---------------------------------------------------------------- shafts

// The shafts' shading, across a rod from its lit side at (x0, y0) to its shadowed side at (x1, y1).
cairo_pattern_t* rod(double x0, double y0, double x1, double y1) {
  return linear(x0, y0, x1, y1, {{0, 92, 94, 98}, {0.35, 196, 198, 202}, {0.6, 150, 152, 157}, {1, 70, 72, 76}});
}

// A grey shaft between two points, `width` wide, shaded round like a rod.
void shaft(cairo_t* cr, double x0, double y0, double x1, double y1, double width) {
  const double dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy);
  const double nx = -dy / len * width / 2, ny = dx / len * width / 2;  // half the width, across
  cairo_move_to(cr, x0 + nx, y0 + ny);
  cairo_line_to(cr, x1 + nx, y1 + ny);
  cairo_line_to(cr, x1 - nx, y1 - ny);
  cairo_line_to(cr, x0 - nx, y0 - ny);
  cairo_close_path(cr);
  const double mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
  // Across the rod from its lit side (upper left) to its shadowed side.
  const double sx = nx > 0 || (nx == 0 && ny < 0) ? 1 : -1;
  fill_with(cr, rod(mx - sx * nx, my - sx * ny, mx + sx * nx, my + sx * ny));
}

// A rectangle: left edge, top edge, width and height.
struct Rect {
  double x, y, w, h;
};

// A shaft that slants from (x0, y0) to (x1, y1), `width` wide, then runs straight down into the
// slot as the upright `end`, with a dark collar where it bends; all of it clipped to `clip`.
void bent_shaft(cairo_t* cr, Box clip, double x0, double y0, double x1, double y1, double width, Rect end,
                Rect collar) {
  clip_to(cr, clip);
  shaft(cr, x0, y0, x1, y1, width);
  cairo_rectangle(cr, end.x, end.y, end.w, end.h);
  fill_with(cr, rod(end.x, 0, end.x + end.w, 0));
  cairo_rectangle(cr, collar.x, collar.y, collar.w, collar.h);
  rgb(cr, 52, 53, 57);
  cairo_fill(cr);
  cairo_restore(cr);
}

// ---------------------------------------------------------------- throttle knob

// The throttle lever: an upright oblong dark-red knob (columns 5-30, rows 0-77 moved `dx`
// columns) on a thin grey shaft (columns 12-22) ending at row 139.
void throttle_lever(Canvas& c, int dx) {
  cairo_t* cr = c.cr();
  // The shaft, from under the knob to its end at row 139.
  clip_to(cr, {12 + dx, 60, 22 + dx, 139});
  shaft(cr, 17.5 + dx, 60, 17.5 + dx, 141, 12);
  cairo_restore(cr);

  const Box knob{5 + dx, 0, 30 + dx, 77};
  clip_to(cr, knob);
  const double x = knob.x0 - 0.5, y = knob.y0 - 0.5, w = 27, h = 79;
  // Body: a rounded oblong shaded from its lit left side.
  rounded_rectangle(cr, x, y, w, h, 9);
  fill_with(cr, linear(x, 0, x + w, 0, {{0, 92, 10, 12}, {0.3, 150, 22, 24}, {0.75, 104, 12, 14}, {1, 52, 4, 6}}));
  // Grip grooves across the face.
  for (int i = 0; i < 5; ++i) {
    const double gy = 40.5 + 6 * i;
    cairo_rectangle(cr, x + 3, gy, w - 6, 1.4);
    rgb(cr, 40, 3, 4, 0.8);
    cairo_fill(cr);
    cairo_rectangle(cr, x + 3, gy + 1.4, w - 6, 1);
    rgb(cr, 190, 60, 58, 0.55);
    cairo_fill(cr);
  }
  // The light highlight down the upper left of the knob.
  rounded_rectangle(cr, x + 5, y + 5, 5, 30, 2.5);
  fill_with(cr, linear(0, y + 5, 0, y + 35, {{0, 255, 214, 208}, {1, 176, 60, 60}}));
  // Darker rim.
  rounded_rectangle(cr, x + 0.75, y + 0.75, w - 1.5, h - 1.5, 8.25);
  cairo_set_line_width(cr, 1.5);
  rgb(cr, 44, 3, 5);
  cairo_stroke(cr);
  cairo_restore(cr);

  expect_extent(c, "throttle knob", {dx, 0, 40 + dx, 77}, knob);
  expect_extent(c, "throttle shaft", {dx, 78, 40 + dx, c.height() - 1}, {12 + dx, 78, 22 + dx, 139});
}

// ---------------------------------------------------------------- propeller knob

// The propeller lever: a blue knob with a ridged grip (columns 3-55, rows 3-69) on a grey shaft
// that slants down to the right and ends at columns 58-68 in row 140.
void prop_lever(Canvas& c) {
  cairo_t* cr = c.cr();
  // Shaft: slanting from under the knob, then straight down into the slot for the last rows.
  bent_shaft(cr, {3, 3, 68, 140}, 30, 58, 61.5, 126, 11, {58, 124, 11, 18}, {57, 121, 12, 4});

  const Box knob{3, 3, 55, 69};
  clip_to(cr, knob);
  const double x = knob.x0 - 0.5, y = knob.y0 - 0.5, w = 54, h = 68;
  // Body, shaded top to bottom.
  rounded_rectangle(cr, x, y, w, h, 12);
  fill_with(cr, linear(0, y, 0, y + h, {{0, 70, 120, 214}, {0.45, 34, 78, 176}, {1, 14, 34, 92}}));
  // The ridged grip: upright ridges across the face, each lit on its left.
  for (int i = 0; i < 11; ++i) {
    const double rx = x + 5 + 4 * i;
    cairo_rectangle(cr, rx, y + 8, 2, h - 16);
    rgb(cr, 120, 168, 240, 0.75);
    cairo_fill(cr);
    cairo_rectangle(cr, rx + 2, y + 8, 2, h - 16);
    rgb(cr, 8, 22, 70, 0.8);
    cairo_fill(cr);
  }
  // A sheen along the top.
  rounded_rectangle(cr, x + 6, y + 2, w - 12, 5, 2.5);
  rgb(cr, 190, 214, 255, 0.6);
  cairo_fill(cr);
  rounded_rectangle(cr, x + 0.75, y + 0.75, w - 1.5, h - 1.5, 11.25);
  cairo_set_line_width(cr, 1.5);
  rgb(cr, 8, 20, 60);
  cairo_stroke(cr);
  cairo_restore(cr);

  expect_extent(c, "propeller knob", {0, 0, 56, 69}, knob);
  expect_extent(c, "propeller lever", whole(c), {3, 3, 68, 140});
  expect_extent(c, "propeller shaft end", {0, 140, c.width() - 1, 140}, {58, 140, 68, 140});
}

// ---------------------------------------------------------------- mixture knob

void chevron(cairo_t* cr, double cx, double tip_y, double half_width, double depth) {
  cairo_move_to(cr, cx - half_width, tip_y + depth);
  cairo_line_to(cr, cx, tip_y);
  cairo_line_to(cr, cx + half_width, tip_y + depth);
  cairo_set_line_width(cr, 3.2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  rgb(cr, 246, 240, 232);
  cairo_stroke(cr);
}

// The mixture lever: a red drum-shaped knob marked with an upward and a downward chevron
// (columns 6-53, rows 0-58) on a grey shaft that slants down to the left and ends at columns
// 0-7 in row 137.
void mixture_lever(Canvas& c) {
  cairo_t* cr = c.cr();
  bent_shaft(cr, {0, 0, 53, 137}, 30, 50, 4.5, 118, 8, {0, 116, 8, 23}, {0, 113, 9, 4});

  const Box knob{6, 0, 53, 58};
  clip_to(cr, knob);
  const double x = knob.x0 - 0.5, y = knob.y0 - 0.5, w = 49, h = 60;
  // A drum lying across: straight sides, rounded ends top and bottom, shaded round its axis.
  cairo_new_sub_path(cr);
  cairo_move_to(cr, x, y + 8);
  cairo_curve_to(cr, x + w / 4, y - 2.5, x + 3 * w / 4, y - 2.5, x + w, y + 8);
  cairo_line_to(cr, x + w, y + h - 8);
  cairo_curve_to(cr, x + 3 * w / 4, y + h + 2.5, x + w / 4, y + h + 2.5, x, y + h - 8);
  cairo_close_path(cr);
  fill_with(cr,
            linear(0, y, 0, y + h,
                   {{0, 96, 12, 12}, {0.22, 214, 46, 40}, {0.5, 178, 28, 26}, {0.85, 110, 14, 14}, {1, 64, 6, 8}}),
            true);
  // The drum's ends darken towards its left and right faces.
  cairo_clip(cr);
  cairo_pattern_t* ends = cairo_pattern_create_linear(x, 0, x + w, 0);
  cairo_pattern_add_color_stop_rgba(ends, 0, 0.16, 0.01, 0.01, 0.75);
  cairo_pattern_add_color_stop_rgba(ends, 0.12, 0.16, 0.01, 0.01, 0);
  cairo_pattern_add_color_stop_rgba(ends, 0.88, 0.16, 0.01, 0.01, 0);
  cairo_pattern_add_color_stop_rgba(ends, 1, 0.16, 0.01, 0.01, 0.75);
  cairo_set_source(cr, ends);
  cairo_paint(cr);
  cairo_pattern_destroy(ends);
  // Up chevron on the top half, down chevron on the bottom half.
  chevron(cr, x + w / 2, y + 10, 12, 9);
  cairo_save(cr);
  cairo_translate(cr, 0, y + h);
  cairo_scale(cr, 1, -1);
  chevron(cr, x + w / 2, 10, 12, 9);
  cairo_restore(cr);
  cairo_restore(cr);

  expect_extent(c, "mixture knob", {0, 0, c.width() - 1, 58}, knob);
  expect_extent(c, "mixture lever", whole(c), {0, 0, 53, 137});
  expect_extent(c, "mixture shaft end", {0, 137, c.width() - 1, 137}, {0, 137, 7, 137});
}

// ---------------------------------------------------------------- the three gauges

// Paints a background's two slots and checks that each covers exactly its box.
template <typename Slot>
void background(const std::string& dir, int width, Box left, Box right, Slot slot) {
  Canvas c(width, 248);
  slot(c.cr(), left, true);
  slot(c.cr(), right, false);
  const int split = (left.x1 + right.x0) / 2;
  expect_extent(c, "left slot", {0, 0, split, c.height() - 1}, left);
  expect_extent(c, "right slot", {split + 1, 0, c.width() - 1, c.height() - 1}, right);
  c.write_bmp(dir + "/background.bmp");
}

painter::RegisterGroup group("levers", [](const std::string& root) {
  {
    const std::string dir = painter::plugin_dir(root, "kx4g_throttle");
    background(dir, 102, {9, 106, 25, 235}, {77, 107, 93, 236}, [](cairo_t* cr, Box b, bool) { straight_slot(cr, b); });
    Canvas left(102, 248);
    throttle_lever(left, 0);
    left.write_bmp(dir + "/left_lever.bmp");
    Canvas right(102, 248);
    throttle_lever(right, 68);
    right.write_bmp(dir + "/right_lever.bmp");
  }
  {
    const std::string dir = painter::plugin_dir(root, "kx4g_prop");
    background(dir, 152, {50, 104, 73, 234}, {120, 105, 143, 235}, [](cairo_t* cr, Box b, bool) {
      curved_slot(cr, b, true);
    });
    Canvas lever(69, 143);
    prop_lever(lever);
    lever.write_bmp(dir + "/lever.bmp");
  }
  {
    const std::string dir = painter::plugin_dir(root, "kx4g_mixture");
    background(dir, 138, {4, 105, 27, 235}, {74, 104, 97, 234}, [](cairo_t* cr, Box b, bool) {
      curved_slot(cr, b, false);
    });
    Canvas lever(56, 138);
    mixture_lever(lever);
    lever.write_bmp(dir + "/lever.bmp");
  }
});

}  // namespace
