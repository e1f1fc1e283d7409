// The radar altimeter's pictures: the dial, the mask over the needles' hub and resting sector,
// the lit decision-height lamp, the height needle and the decision-height marker. All five are
// 8-bit pictures with a palette each.
//
// The scale is laid out from the needles' table: each table point fixes the angle of its mark,
// seen from the dial centre, and the marks between two points are spread by linear
// interpolation of the angle in the height. So every table point lies on a painted tick.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "../../gauges/older/radalt_table.h"
#include "instrument_parts.h"
#include "painter.h"

namespace {

using painter::at;
using painter::Canvas;
using painter::Colour;
using painter::disc;
using painter::is_mark;
using painter::PI;
using painter::screw;
using painter::set;

constexpr Colour FACE{8, 8, 8};  // the face colour, also the mask's and the lit lamp's ground
constexpr Colour MARK_WHITE{240, 240, 236};
constexpr Colour LEGEND{215, 215, 210};
constexpr Colour LAMP_UNLIT{66, 70, 26};
constexpr Colour LAMP_LIT{255, 214, 24};
constexpr Colour POINTER_YELLOW{250, 204, 20};

// Fails the painting when a measured place of a picture is not what the gauge relies on.
constexpr painter::PlaceCheck expect{"vq_radalt"};

// The dial centre, at its pixel's centre: both needles turn about it.
constexpr double CX = RADALT_CENTRE_X + 0.5;
constexpr double CY = RADALT_CENTRE_Y + 0.5;
constexpr double FACE_RADIUS = 136;
constexpr double BEZEL_RADIUS = 149;

// The mask: a hub disc and a sector between two angles, clockwise from 3 o'clock.
constexpr double HUB_RADIUS = 33;
constexpr double SECTOR_RADIUS = 135;
constexpr double SECTOR_FROM_DEG = 163;
constexpr double SECTOR_TO_DEG = 225;

// ------------------------------------------------------------------ the scale

// Angle of a table point seen from the centre, radians clockwise from pointing right, unwrapped
// so that the angles grow along the table.
std::vector<double> table_angles() {
  std::vector<double> a;
  for (const TablePoint& p : RADALT_TABLE) {
    double t = std::atan2(p.y - RADALT_CENTRE_Y, p.x - RADALT_CENTRE_X);
    while (!a.empty() && t <= a.back()) t += 2 * PI;
    a.push_back(t);
  }
  return a;
}

// The angle at which `feet` is painted: linear in the height between neighbouring table points.
double scale_angle(double feet) {
  static const std::vector<double> a = table_angles();
  for (int i = 1; i < RADALT_TABLE_COUNT; ++i) {
    const TablePoint &lo = RADALT_TABLE[i - 1], &hi = RADALT_TABLE[i];
    if (feet <= hi.value || i == RADALT_TABLE_COUNT - 1)
      return a[i - 1] + (feet - lo.value) / (hi.value - lo.value) * (a[i] - a[i - 1]);
  }
  return a.back();
}

void tick(cairo_t* cr, double feet, double r_in, double r_out, double width) {
  painter::radial_mark(cr, CX, CY, scale_angle(feet), r_in, r_out, width, MARK_WHITE);
}

bool is_table_value(int feet) {
  for (const TablePoint& p : RADALT_TABLE)
    if (p.value == feet) return true;
  return false;
}

// ------------------------------------------------------------------ parts

// The bezel ring, lit from the upper left, and the lip round the face, lit from the lower right.
const painter::BezelShades BEZEL{
    {{0.0, 12 / 255.0, 12 / 255.0, 13 / 255.0}, {0.7, 24 / 255.0, 24 / 255.0, 26 / 255.0},
     {1.0, 36 / 255.0, 36 / 255.0, 39 / 255.0}},
    {{0.0, 0.62, 0.62, 0.64}, {0.5, 0.24, 0.24, 0.26}, {1.0, 0.08, 0.08, 0.09}},
    {{0.0, 0.05, 0.05, 0.05}, {1.0, 0.30, 0.30, 0.32}},
};

// The decision-height knob, centred under its two click areas: a knurled grey knob with a
// white triangular index mark at the top.
void knob(cairo_t* cr) {
  const double x = (DH_DECREASE_AREA.x + DH_INCREASE_AREA.x + DH_INCREASE_AREA.width) / 2.0;
  const double y = DH_DECREASE_AREA.y + DH_DECREASE_AREA.height / 2.0;
  const double r = DH_DECREASE_AREA.height / 2.0 - 0.5;
  // A dark skirt, then the knurled rim: alternating light and dark ridges.
  disc(cr, x, y, r, Colour{18, 18, 20});
  for (int i = 0; i < 48; ++i) {
    double t = i * 2 * PI / 48;
    cairo_new_path(cr);
    if (i % 2) painter::rgb(cr, 92, 92, 96);
    else painter::rgb(cr, 34, 34, 38);
    cairo_move_to(cr, x, y);
    cairo_arc(cr, x, y, r - 1.5, t, t + 2 * PI / 48);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
  cairo_new_path(cr);
  cairo_pattern_t* cap = cairo_pattern_create_radial(x - 6, y - 6, 2, x, y, r - 5);
  cairo_pattern_add_color_stop_rgb(cap, 0.0, 0.46, 0.46, 0.48);
  cairo_pattern_add_color_stop_rgb(cap, 1.0, 0.16, 0.16, 0.17);
  cairo_arc(cr, x, y, r - 5, 0, 2 * PI);
  cairo_set_source(cr, cap);
  cairo_fill(cr);
  cairo_pattern_destroy(cap);
  // The index mark, pointing up.
  cairo_new_path(cr);
  set(cr, MARK_WHITE);
  cairo_move_to(cr, x, y - r + 7);
  cairo_line_to(cr, x + 4.5, y - r + 15);
  cairo_line_to(cr, x - 4.5, y - r + 15);
  cairo_close_path(cr);
  cairo_fill(cr);
}

void legend(cairo_t* cr, const std::string& text, double x, double y, double size) {
  painter::label(cr, text, x, y, size, LEGEND);
}

// The two-line legend at the left, inside the mask's sector: painted alike on dial and mask.
void radar_alt_legend(cairo_t* cr) {
  legend(cr, "RADAR", 82, 137, 12);
  legend(cr, "ALT", 82, 153, 12);
}

// The DH lamp's disc and lettering, in a 29 x 29 box at x, y.
void lamp(cairo_t* cr, double x, double y, Colour glass, bool lit) {
  const double c = DH_LAMP_SIZE / 2.0;
  cairo_new_path(cr);
  cairo_pattern_t* p = cairo_pattern_create_radial(x + c - 4, y + c - 4, 1, x + c, y + c, c);
  double light = lit ? 1.0 : 1.25;
  cairo_pattern_add_color_stop_rgb(p, 0.0, std::min(1.0, glass.r / 255.0 * light), std::min(1.0, glass.g / 255.0 * light),
                                   std::min(1.0, glass.b / 255.0 * light + (lit ? 0.35 : 0.0)));
  cairo_pattern_add_color_stop_rgb(p, 1.0, glass.r / 255.0 * 0.85, glass.g / 255.0 * 0.85, glass.b / 255.0 * 0.85);
  cairo_arc(cr, x + c, y + c, c - 0.8, 0, 2 * PI);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  painter::label(cr, "DH", x + c, y + c, 11, FACE);
}

// ------------------------------------------------------------------ pictures

void paint_dial(const std::string& path) {
  Canvas canvas(302, 302);
  cairo_t* cr = canvas.cr();
  painter::bezel_and_face(cr, CX, CY, BEZEL_RADIUS, FACE_RADIUS, BEZEL, FACE);
  // Three corner screws: the knob takes the lower left corner.
  screw(cr, 16, 16, 8, 0.6);
  screw(cr, 286, 16, 8, -0.4);
  screw(cr, 286, 286, 8, 0.2);

  // Ticks: every 10 feet to 100, every 50 to 500, every 100 to 2500. The ticks on table points
  // are long, and run through every point's radius (124 to 128 pixels).
  for (int feet = 0; feet <= 2500; feet += feet < 100 ? 10 : feet < 500 ? 50 : 100) {
    if (is_table_value(feet)) tick(cr, feet, 110, 132, 3.0);
    else if (feet < 100 || (feet < 500 && feet % 100 == 0) || feet % 500 == 0) tick(cr, feet, 118, 132, 2.0);
    else tick(cr, feet, 122, 132, 1.6);
  }
  // Numerals in hundreds of feet; 25 would stand under the mask, where the needles rest.
  for (int feet : {0, 100, 200, 300, 400, 500, 1000, 1500, 2000}) {
    painter::radial_label(cr, std::to_string(feet / 100), CX, CY, scale_angle(feet), 94, 18, MARK_WHITE);
  }
  radar_alt_legend(cr);
  legend(cr, "X 100 FEET", CX, 200, 11);
  lamp(cr, DH_LAMP_X, DH_LAMP_Y, LAMP_UNLIT, false);
  knob(cr);

  for (const TablePoint& p : RADALT_TABLE)
    expect(is_mark(canvas.pixel(p.x, p.y)), "dial", "table point " + at(p.x, p.y) + " is not on a tick");
  expect(canvas.pixel(0, 151) == 0 && canvas.pixel(151, 0) == 0, "dial", "not pure black outside the bezel");
  expect(canvas.pixel(RADALT_CENTRE_X, RADALT_CENTRE_Y) == FACE.packed(), "dial", "the face is not the face colour");
  expect(canvas.pixel(DH_LAMP_X, DH_LAMP_Y) == FACE.packed(), "dial", "the unlit lamp's corner is not the face colour");
  canvas.write_bmp8(path, {FACE.packed(), MARK_WHITE.packed(), LAMP_UNLIT.packed()});
}

// Hub and sector in the face colour, with hard edges: their pixels are either the face colour
// or pure black, apart from the legend's lettering.
void paint_mask(const std::string& path) {
  Canvas canvas(302, 302);
  cairo_t* cr = canvas.cr();
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  disc(cr, CX, CY, HUB_RADIUS, FACE);
  cairo_new_path(cr);
  set(cr, FACE);
  cairo_move_to(cr, CX, CY);
  cairo_arc(cr, CX, CY, SECTOR_RADIUS, SECTOR_FROM_DEG * PI / 180, SECTOR_TO_DEG * PI / 180);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  radar_alt_legend(cr);

  const TablePoint &last = RADALT_TABLE[RADALT_TABLE_COUNT - 1], &before = RADALT_TABLE[RADALT_TABLE_COUNT - 2];
  expect(canvas.pixel(RADALT_CENTRE_X, RADALT_CENTRE_Y) == FACE.packed(), "mask", "no hub at the centre");
  expect(canvas.pixel(last.x, last.y) == FACE.packed(), "mask", "the last table point is not under the sector");
  expect(canvas.pixel(before.x, before.y) == 0, "mask", "the last table point but one is covered");
  expect(canvas.pixel(RADALT_CENTRE_X + 40, RADALT_CENTRE_Y) == 0, "mask", "the hub reaches too far");
  canvas.write_bmp8(path, {FACE.packed()});
}

void paint_lit_lamp(const std::string& path) {
  Canvas canvas(DH_LAMP_SIZE, DH_LAMP_SIZE);
  cairo_t* cr = canvas.cr();
  cairo_new_path(cr);
  set(cr, FACE);
  cairo_paint(cr);
  lamp(cr, 0, 0, LAMP_LIT, true);

  const int far = DH_LAMP_SIZE - 1;
  for (auto [x, y] : {std::pair{0, 0}, {far, 0}, {0, far}, {far, far}})
    expect(canvas.pixel(x, y) == FACE.packed(), "dh_lamp", "corner " + at(x, y) + " is not the face colour");
  canvas.write_bmp8(path, {FACE.packed(), LAMP_LIT.packed()});
}

// Pointing right from its pivot at column 0, row 5: nothing up to column 32, then a yellow bar
// (rows 3 to 7) from column 33 that tapers to a point at the right-hand end.
void paint_height_needle(const std::string& path) {
  Canvas canvas(119, 10);
  cairo_t* cr = canvas.cr();
  const double y = HEIGHT_NEEDLE_OFFSET_Y + 0.5;
  cairo_new_path(cr);
  set(cr, POINTER_YELLOW);
  cairo_move_to(cr, 33, y - 2.5);
  cairo_line_to(cr, 100, y - 2.5);
  cairo_line_to(cr, 119, y - 0.5);
  cairo_line_to(cr, 119, y + 0.5);
  cairo_line_to(cr, 100, y + 2.5);
  cairo_line_to(cr, 33, y + 2.5);
  cairo_close_path(cr);
  cairo_fill(cr);

  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x <= 32; ++x) expect(canvas.pixel(x, y) == 0, "height_needle", "drawn at " + at(x, y));
  expect(canvas.pixel(33, HEIGHT_NEEDLE_OFFSET_Y) == POINTER_YELLOW.packed(), "height_needle", "no bar at column 33");
  expect(canvas.pixel(118, HEIGHT_NEEDLE_OFFSET_Y) != 0, "height_needle", "the tip does not reach the right-hand end");
  canvas.write_bmp8(path, {POINTER_YELLOW.packed()});
}

// A bracket open towards the left, where its pivot lies, centred on row 11: two arms and the
// back, in whole pixels.
void paint_dh_marker(const std::string& path) {
  Canvas canvas(13, 21);
  const int mid = DH_MARKER_OFFSET_Y;
  for (int y = mid - 9; y <= mid + 9; ++y)
    for (int x = 0; x < 13; ++x)
      if (x >= 9 || y <= mid - 7 || y >= mid + 7) canvas.set_pixel(x, y, POINTER_YELLOW.packed());
  expect(canvas.pixel(0, mid) == 0 && canvas.pixel(12, mid) != 0, "dh_marker", "not open towards the left");
  canvas.write_bmp8(path, {POINTER_YELLOW.packed()});
}

painter::RegisterGroup group("radalt", [](const std::string& root) {
  const std::string out = painter::plugin_dir(root, "vq_radalt");
  paint_dial(out + "/dial.bmp");
  paint_mask(out + "/mask.bmp");
  paint_lit_lamp(out + "/dh_lamp.bmp");
  paint_height_needle(out + "/height_needle.bmp");
  paint_dh_marker(out + "/dh_marker.bmp");
});

}  // namespace
