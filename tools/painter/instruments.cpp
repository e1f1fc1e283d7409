// The needle instruments' pictures: dials and needles of the manifold-pressure, cylinder-head
// temperature, airspeed, engine, ammeter and voltmeter gauges.
//
// Every scale is laid out from its needle's table: the angles of the two table points seen from
// the pivot, and the sweep between them (clockwise toward a positive end value,
// counter-clockwise toward a negative one), fix where each reading is painted, by linear
// interpolation in the reading. So each table point lies on the mark the needle shows there.
#include <cmath>
#include <cstdio>
#include <string>

#include "../../gauges/instruments/airspeed_table.h"
#include "../../gauges/instruments/amps_table.h"
#include "../../gauges/instruments/combo_table.h"
#include "../../gauges/instruments/cyl_temp_table.h"
#include "../../gauges/instruments/dual_mp_table.h"
#include "../../gauges/instruments/volts_table.h"
#include "instrument_parts.h"
#include "painter.h"

namespace {

using painter::Canvas;
using painter::Colour;
using painter::disc;
using painter::Face;
using painter::PI;
using painter::set;

constexpr Colour FACE_NAVY{8, 8, 24};    // dual MP, cylinder-head, airspeed and engine dials
constexpr Colour FACE_SLATE{8, 16, 24};  // ammeter and voltmeter
constexpr Colour MARK_WHITE{240, 240, 236};
// Needles are a shade brighter than the marks, so a needle stays distinct over a mark.
constexpr Colour NEEDLE_WHITE{252, 252, 250};
constexpr Colour ARC_GREEN{20, 170, 60};
constexpr Colour ARC_YELLOW{235, 200, 20};
constexpr Colour LINE_RED{225, 35, 30};
constexpr Colour ARC_WHITE{230, 230, 230};
constexpr Colour LEGEND{215, 215, 210};
constexpr Colour HUB_DARK{44, 44, 50};
constexpr Colour GREY_EDGE{150, 150, 150};

// ------------------------------------------------------------------ dial, bezel, screws

// The bezel: a near-black ring, a little lighter toward its outer edge; a thin light rim,
// brightest at the upper left, fading toward the lower right; an inner lip where the glass meets
// the bezel, lit from the lower right.
const painter::BezelShades BEZEL{
    {{0.0, 10 / 255.0, 10 / 255.0, 12 / 255.0}, {0.7, 20 / 255.0, 20 / 255.0, 23 / 255.0},
     {1.0, 30 / 255.0, 30 / 255.0, 34 / 255.0}},
    {{0.0, 0.62, 0.62, 0.66}, {0.5, 0.25, 0.25, 0.28}, {1.0, 0.08, 0.08, 0.09}},
    {{0.0, 0.05, 0.05, 0.06}, {1.0, 0.30, 0.30, 0.33}},
};

// The dials' two sizes: the square picture's side, the bezel's and the face's radius, the face
// colour, and the corner screws' inset and radius.
struct DialSize {
  int side;
  double r_bezel, r_face;
  Colour face;
  double screw_inset, screw_radius;
};
// The dual manifold-pressure, cylinder-head, airspeed and engine dials.
constexpr DialSize NAVY_DIAL{258, 127, 113, FACE_NAVY, 14, 7};
// The ammeter and the voltmeter.
constexpr DialSize SLATE_DIAL{302, 149, 133, FACE_SLATE, 16, 8};

// A round instrument on a picture of the dial's side: black bezel ring with a light edge toward
// the upper left and the face, about (cx, cy), and a screw in each corner.
void dial(Canvas& canvas, const DialSize& d, double cx, double cy) {
  painter::bezel_and_face(canvas.cr(), cx, cy, d.r_bezel, d.r_face, BEZEL, d.face);
  corner_screws(canvas, d.screw_inset, d.screw_radius);
}

// ------------------------------------------------------------------ scales

// A needle's scale: where each reading lies, from the needle's table.
struct Scale {
  double cx, cy;      // the pivot, at its pixel's centre
  double a0;          // angle of table entry 0, radians clockwise from pointing right
  double sweep;       // signed turn from entry 0 to entry 1: positive clockwise
  double u0, u1;      // the readings at the two table points

  explicit Scale(const NeedlePlace& p)
      : cx(p.position_x + 0.5), cy(p.position_y + 0.5), u0(p.reading[0]), u1(p.reading[1]) {
    a0 = std::atan2(p.entry[0].y - p.position_y, p.entry[0].x - p.position_x);
    double a1 = std::atan2(p.entry[1].y - p.position_y, p.entry[1].x - p.position_x);
    if (p.entry[1].value >= 0) {
      sweep = std::fmod(a1 - a0 + 4 * PI, 2 * PI);
    } else {
      sweep = -std::fmod(a0 - a1 + 4 * PI, 2 * PI);
    }
  }
  double angle(double u) const { return a0 + (u - u0) / (u1 - u0) * sweep; }
  double x(double u, double r) const { return cx + r * std::cos(angle(u)); }
  double y(double u, double r) const { return cy + r * std::sin(angle(u)); }
};

// A radial mark at reading u, from radius r_in to r_out.
void tick(cairo_t* cr, const Scale& s, double u, double r_in, double r_out, double width, Colour c = MARK_WHITE) {
  painter::radial_mark(cr, s.cx, s.cy, s.angle(u), r_in, r_out, width, c);
}

// A coloured band along the scale from reading u_from to u_to, between two radii.
void band(cairo_t* cr, const Scale& s, double u_from, double u_to, double r_in, double r_out, Colour c) {
  double a = s.angle(u_from), b = s.angle(u_to);
  if (b < a) std::swap(a, b);
  cairo_new_path(cr);
  set(cr, c);
  cairo_set_line_width(cr, r_out - r_in);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_arc(cr, s.cx, s.cy, (r_in + r_out) / 2, a, b);
  cairo_stroke(cr);
}

// Upright numeral centred at reading u, radius r.
void numeral(cairo_t* cr, const Scale& s, double u, double r, const std::string& text, double size,
             Colour c = MARK_WHITE) {
  painter::radial_label(cr, text, s.cx, s.cy, s.angle(u), r, size, c);
}

void legend(cairo_t* cr, const std::string& text, double x, double y, double size, Face face = Face::sans_bold) {
  painter::label(cr, text, x, y, size, LEGEND, face);
}

std::string number(double u) {
  char text[16];
  std::snprintf(text, sizeof text, "%g", u);
  return text;
}

// ------------------------------------------------------------------ needles

// A tapering blade along the row centre y from x0 (half width w0) to x1 (half width w1), with a
// rounded point.
void blade(cairo_t* cr, double x0, double x1, double y, double w0, double w1, Colour c) {
  cairo_new_path(cr);
  set(cr, c);
  cairo_move_to(cr, x0, y - w0);
  cairo_line_to(cr, x1 - w1, y - w1);
  cairo_arc(cr, x1 - w1, y, w1, -PI / 2, PI / 2);
  cairo_line_to(cr, x0, y + w0);
  cairo_close_path(cr);
  cairo_fill(cr);
}

// The manifold-pressure and airspeed needles: dark tail, dark hub round the pivot, white blade.
// `letter` (may be empty) is marked on the blade.
void hub_needle(const std::string& path, int width, int height, const NeedlePlace& p, const std::string& letter) {
  Canvas canvas(width, height);
  cairo_t* cr = canvas.cr();
  double px = p.offset_x + 0.5, py = p.offset_y + 0.5;
  double tip = width;
  // The tail, counterweight-shaped, left of the hub.
  blade(cr, px, px - 24, py, 4.5, 3.0, HUB_DARK);
  blade(cr, px + 6, tip, py, 3.2, 1.2, NEEDLE_WHITE);
  if (!letter.empty()) {
    // A broader white patch carrying the letter in the face's colour.
    double lx = px + 36;
    cairo_new_path(cr);
    set(cr, NEEDLE_WHITE);
    cairo_move_to(cr, lx - 12, py - 3.2);
    cairo_line_to(cr, lx - 7, py - 7.5);
    cairo_line_to(cr, lx + 7, py - 7.5);
    cairo_line_to(cr, lx + 12, py - 3.2);
    cairo_line_to(cr, lx + 12, py + 3.2);
    cairo_line_to(cr, lx + 7, py + 7.5);
    cairo_line_to(cr, lx - 7, py + 7.5);
    cairo_line_to(cr, lx - 12, py + 3.2);
    cairo_close_path(cr);
    cairo_fill(cr);
    painter::label(cr, letter, lx, py, 12, FACE_NAVY);
  }
  disc(cr, px, py, 7.6, HUB_DARK);
  painter::ring(cr, px, py, 7.0, 1.0, Colour{90, 90, 98});
  disc(cr, px, py, 2.2, Colour{120, 120, 128});
  canvas.write_bmp(path);
}

// ------------------------------------------------------------------ dials

std::string dir(const std::string& root, const char* plugin) { return painter::plugin_dir(root, plugin); }

void paint_dual_mp(const std::string& root) {
  const std::string out = dir(root, "kx4g_dual_MP");
  Canvas canvas(NAVY_DIAL.side, NAVY_DIAL.side);
  cairo_t* cr = canvas.cr();
  dial(canvas, NAVY_DIAL, 128.5, 128.5);
  // Laid out from the right needle's table; the left one's points are a pixel away.
  Scale s(right_mp_place);
  band(cr, s, 18, 35.5, 101, 106, ARC_GREEN);
  band(cr, s, 35.5, 36.5, 101, 106, ARC_YELLOW);
  for (int u = 0; u <= 40; ++u) {
    if (u % 10 == 0) tick(cr, s, u, 88, 106, 2.6);
    else if (u % 5 == 0) tick(cr, s, u, 93, 106, 2.0);
    else tick(cr, s, u, 98, 106, 1.3);
  }
  tick(cr, s, 36.5, 90, 108, 2.6, LINE_RED);
  for (int u = 0; u <= 40; u += 10) numeral(cr, s, u, 75, number(u), 16);
  legend(cr, "MANIFOLD", 128.5, 92, 11);
  legend(cr, "PRESSURE", 128.5, 106, 11);
  legend(cr, "IN. HG.", 128.5, 168, 11);
  canvas.write_bmp(out + "/background.bmp");
  hub_needle(out + "/left_mp_needle.bmp", 137, 19, left_mp_place, "L");
  hub_needle(out + "/right_mp_needle.bmp", 137, 19, right_mp_place, "R");
}

void paint_cyl_temp(const std::string& root) {
  const std::string out = dir(root, "kx4g_cyl_temp");
  Canvas canvas(NAVY_DIAL.side, NAVY_DIAL.side);
  cairo_t* cr = canvas.cr();
  dial(canvas, NAVY_DIAL, 128.5, 128.5);
  for (const NeedlePlace* place : {&left_cht_place, &right_cht_place}) {
    Scale s(*place);
    // The table points lie on the 0 and 6 marks; the long marks span both points' radii.
    double r0 = std::hypot(place->entry[0].x - place->position_x, place->entry[0].y - place->position_y);
    double r1 = std::hypot(place->entry[1].x - place->position_x, place->entry[1].y - place->position_y);
    double inner = std::min(r0, r1) - 5, outer = std::max(r0, r1) + 4;
    band(cr, s, 2.2, 3.0, outer, outer + 5, ARC_YELLOW);
    band(cr, s, 3.0, 4.5, outer, outer + 5, ARC_GREEN);
    band(cr, s, 4.5, 5.5, outer, outer + 5, ARC_YELLOW);
    for (int half = 0; half <= 12; ++half) {
      double u = half / 2.0;
      if (half % 2 == 0) tick(cr, s, u, inner, outer, 2.4);
      else tick(cr, s, u, outer - 6, outer, 1.5);
    }
    tick(cr, s, 2.2, outer - 6, outer + 7, 2.8, LINE_RED);
    tick(cr, s, 5.5, outer - 6, outer + 7, 2.8, LINE_RED);
    for (int u = 0; u <= 6; u += 2) numeral(cr, s, u, inner - 12, number(u), 14);
  }
  legend(cr, "X100 F", 128.5, 200, 11);
  legend(cr, "CYL. TEMP", 128.5, 216, 11);
  canvas.write_bmp(out + "/background.bmp");

  // One needle for both sides: a blade from column 12, and a light dot in a dark ring at the
  // pivots (columns 3 to 4, rows 5 to 6).
  Canvas needle(92, 11);
  cairo_t* n = needle.cr();
  blade(n, 12, 92, 6.0, 2.0, 0.9, NEEDLE_WHITE);
  painter::ring(n, 4.0, 6.0, 2.9, 2.2, HUB_DARK);
  for (int y = 5; y <= 6; ++y)
    for (int x = 3; x <= 4; ++x) needle.set_pixel(x, y, 0xD8D8D8);
  needle.write_bmp(out + "/cht_needle.bmp");
}

void paint_airspeed(const std::string& root) {
  const std::string out = dir(root, "kx4_airspeed");
  Canvas canvas(NAVY_DIAL.side, NAVY_DIAL.side);
  cairo_t* cr = canvas.cr();
  Scale s(airspeed_place);
  dial(canvas, NAVY_DIAL, s.cx, s.cy);
  // Entry 0 (30 knots) lies in the unpainted gap between the 260 and 40 marks.
  band(cr, s, 75, 195, 100, 105, ARC_GREEN);
  band(cr, s, 195, 240, 100, 105, ARC_YELLOW);
  band(cr, s, 75, 140, 94.5, 98.5, ARC_WHITE);
  for (int u = 40; u <= 260; u += 5) {
    if (u % 10 == 0) tick(cr, s, u, 88, 105, 2.2);
    else tick(cr, s, u, 97, 105, 1.5);
  }
  tick(cr, s, 240, 88, 107, 2.8, LINE_RED);
  for (int u = 40; u <= 260; u += 20) numeral(cr, s, u, 74, number(u), 14);
  legend(cr, "KNOTS", s.cx, 100, 11);
  legend(cr, "AIRSPEED", s.cx, 165, 11);
  canvas.write_bmp(out + "/background.bmp");
  hub_needle(out + "/airspeed_needle.bmp", 138, 18, airspeed_place, "");
}

// The engine gauges' dial and needles, written into one plug-in's folder.
void paint_combo(const std::string& out) {
  Canvas canvas(NAVY_DIAL.side, NAVY_DIAL.side);
  cairo_t* cr = canvas.cr();
  dial(canvas, NAVY_DIAL, 128.5, 128.5);

  // Oil temperature, over the top.
  Scale t(oil_temp_place);
  band(cr, t, 100, 140, 77, 81, ARC_YELLOW);
  band(cr, t, 140, 165, 77, 81, ARC_GREEN);
  band(cr, t, 165, 200, 77, 81, ARC_YELLOW);
  for (int u = 0; u <= 250; u += 10) {
    if (u % 50 == 0) tick(cr, t, u, 66, 81, 2.2);
    else tick(cr, t, u, 73, 81, 1.3);
  }
  tick(cr, t, 100, 70, 83, 2.4, LINE_RED);
  tick(cr, t, 200, 70, 83, 2.4, LINE_RED);
  for (int u = 0; u <= 250; u += 50) numeral(cr, t, u, 57, number(u), 10);
  legend(cr, "OIL TEMP", t.cx, 75.5, 8);
  // The thin grey arc over the pivot, which the oil-temperature needle's blade starts beyond.
  cairo_new_path(cr);
  painter::rgb(cr, 120, 120, 125);
  cairo_set_line_width(cr, 1.2);
  cairo_arc(cr, t.cx, t.cy, 28, t.angle(0), t.angle(250));
  cairo_stroke(cr);

  // Oil pressure, lower left, clockwise up the left side.
  Scale o(oil_press_place);
  band(cr, o, 50, 70, 59, 63, ARC_YELLOW);
  band(cr, o, 70, 90, 59, 63, ARC_GREEN);
  for (int u = 0; u <= 150; u += 10) {
    if (u % 50 == 0) tick(cr, o, u, 51, 63, 2.2);
    else tick(cr, o, u, 56, 63, 1.3);
  }
  tick(cr, o, 50, 54, 65, 2.4, LINE_RED);
  tick(cr, o, 90, 54, 65, 2.4, LINE_RED);
  for (int u = 0; u <= 150; u += 50) numeral(cr, o, u, 41, number(u), 10);
  // Above the pivot, clear of the 100 and 150 numerals.
  legend(cr, "OIL", o.cx - 10, o.cy - 20, 8);
  legend(cr, "PRES", o.cx - 10, o.cy - 10, 8);

  // Fuel pressure, lower right, counter-clockwise up the right side.
  Scale f(fuel_press_place);
  band(cr, f, 15, 26, 63, 67, ARC_GREEN);
  for (int u = 0; u <= 30; ++u) {
    if (u % 5 == 0) tick(cr, f, u, 52, 67, 2.0);
    else tick(cr, f, u, 61, 67, 1.1);
  }
  tick(cr, f, 15, 58, 69, 2.4, LINE_RED);
  tick(cr, f, 26, 58, 69, 2.4, LINE_RED);
  for (int u = 0; u <= 30; u += 5) numeral(cr, f, u, 43, number(u), 9);
  legend(cr, "FUEL", f.cx + 19, f.cy - 14, 8);
  legend(cr, "PRES", f.cx + 19, f.cy - 4, 8);
  canvas.write_bmp(out + "/background.bmp");

  // The two pressure needles: a dark hub round the pivot 14, 6 and a white blade from column 18.
  Canvas press(68, 11);
  cairo_t* p = press.cr();
  double px = oil_press_place.offset_x + 0.5, py = oil_press_place.offset_y + 0.5;
  blade(p, 18, 68, py, 2.2, 0.8, NEEDLE_WHITE);
  disc(p, px, py, 4.8, HUB_DARK);
  disc(p, px, py, 1.4, Colour{110, 110, 118});
  press.write_bmp(out + "/press_needle.bmp");

  // The oil-temperature needle: a small dark dot at the pivot 5, 5, nothing up to column 32, then
  // a white blade from column 33.
  Canvas temp(71, 9);
  cairo_t* n = temp.cr();
  double ty = oil_temp_place.offset_y + 0.5;
  blade(n, 33, 71, ty, 2.0, 0.8, NEEDLE_WHITE);
  disc(n, oil_temp_place.offset_x + 0.5, ty, 2.6, HUB_DARK);
  temp.write_bmp(out + "/oil_temp_needle.bmp");
}

void paint_amps(const std::string& root) {
  const std::string out = dir(root, "kx4g_amps_1");
  Canvas canvas(SLATE_DIAL.side, SLATE_DIAL.side);
  cairo_t* cr = canvas.cr();
  Scale s(amps_place);
  dial(canvas, SLATE_DIAL, s.cx, s.cy);
  for (int u = 0; u <= 100; u += 5) {
    if (u % 25 == 0) tick(cr, s, u, 80, 98, 2.8);
    else tick(cr, s, u, 89, 98, 1.8);
  }
  for (int u = 0; u <= 100; u += 25) numeral(cr, s, u, 119, number(u), 15);
  legend(cr, "LEFT GENERATOR", s.cx, 190, 12);
  legend(cr, "AMPS", s.cx, 212, 15);
  canvas.write_bmp(out + "/background.bmp");

  // A plain white bar with a grey edge, rows 4 to 11, from the pivot column to column 98.
  Canvas needle(103, 16);
  cairo_t* n = needle.cr();
  cairo_new_path(n);
  set(n, GREY_EDGE);
  cairo_rectangle(n, amps_place.offset_x, 4, 99 - amps_place.offset_x, 8);
  cairo_fill(n);
  set(n, NEEDLE_WHITE);
  cairo_rectangle(n, amps_place.offset_x + 1, 5, 97 - amps_place.offset_x, 6);
  cairo_fill(n);
  needle.write_bmp(out + "/amps_needle.bmp");
}

void paint_volts(const std::string& root) {
  const std::string out = dir(root, "kx4g_volts");
  Canvas canvas(SLATE_DIAL.side, SLATE_DIAL.side);
  cairo_t* cr = canvas.cr();
  Scale s(volts_place);
  dial(canvas, SLATE_DIAL, s.cx, s.cy);
  for (int u = 0; u <= 30; u += 2) {
    bool major = u % 10 == 0;
    tick(cr, s, u, major ? 76 : 80, 94, major ? 3.6 : 1.8, u == 24 ? LINE_RED : MARK_WHITE);
  }
  for (int u = 0; u <= 30; u += 10) numeral(cr, s, u, 63, number(u), 17);
  legend(cr, "BATTERY", s.cx, 190, 12);
  legend(cr, "VOLTS DC", s.cx, 212, 15);
  canvas.write_bmp(out + "/background.bmp");

  // A white blade tapering right, a dark half-disc at its left end, and one dot of the face
  // colour on the pivot.
  Canvas needle(115, 18);
  cairo_t* n = needle.cr();
  double py = volts_place.offset_y + 0.5;
  double base = 18;
  cairo_new_path(n);
  set(n, HUB_DARK);
  cairo_arc(n, base, py, 8.0, PI / 2, 3 * PI / 2);
  cairo_close_path(n);
  cairo_fill(n);
  blade(n, base, 115, py, 4.5, 1.0, NEEDLE_WHITE);
  needle.set_pixel(volts_place.offset_x, volts_place.offset_y, FACE_SLATE.packed());
  needle.write_bmp(out + "/volts_needle.bmp");
}

painter::RegisterGroup group("instruments", [](const std::string& root) {
  paint_dual_mp(root);
  paint_cyl_temp(root);
  paint_airspeed(root);
  // The two engine gauges are one design: byte-identical pictures in each plug-in.
  paint_combo(dir(root, "kx4g_R_engine3_combo"));
  paint_combo(dir(root, "kx4g_3_combo"));
  paint_amps(root);
  paint_volts(root);
});

}  // namespace
