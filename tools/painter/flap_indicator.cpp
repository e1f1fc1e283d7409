// The flap position indicator's pictures: the dial and the needle, 8-bit pictures with a
// palette each.
//
// The dial's nine ticks end, in the dial picture's own pixels, on the needle's table points:
// the first, third to seventh and ninth tick on the seven points for 0, 10, 20, 30, 40, 50 and
// 60 degrees of flap. The second tick (5) and the red eighth (55) carry no point; each lies
// halfway between its neighbours, in angle and in reach, seen from the needle's pivot. Every
// tick points at the pivot.
#include <cmath>
#include <string>

#include "../../gauges/older/flap_indicator_table.h"
#include "instrument_parts.h"
#include "painter.h"

namespace {

using painter::at;
using painter::Canvas;
using painter::Colour;
using painter::disc;
using painter::is_mark;
using painter::PI;
using painter::set;

constexpr Colour FACE{44, 45, 47};  // dark grey
constexpr Colour MARK_WHITE{240, 240, 236};
constexpr Colour MARK_RED{222, 36, 30};
constexpr Colour CAPTION_GREY{150, 150, 150};
constexpr Colour NEEDLE_WHITE{250, 250, 248};
constexpr Colour NEEDLE_LINE{170, 170, 174};

// Fails the painting when a measured place of a picture is not what the gauge relies on.
constexpr painter::PlaceCheck expect{"KWMT_FLAPS1_RIGHT"};

// The dial's circle, in its own pixels.
constexpr double CX = 151.5;
constexpr double CY = 151.5;
constexpr double FACE_RADIUS = 134;
constexpr double BEZEL_RADIUS = 149;

// The needle's pivot in the dial picture's pixels, at its pixel's centre.
constexpr double PX = FLAP_PIVOT_X - FLAP_DIAL_X + 0.5;
constexpr double PY = FLAP_PIVOT_Y - FLAP_DIAL_Y + 0.5;

// One tick: its outer end seen from the pivot (angle clockwise from pointing right, reach),
// its length and width, its colour and its numeral (empty for none).
struct Tick {
  double angle, reach;
  double width;
  Colour colour;
  const char* numeral;
};

// The outer end of a table point's tick, in polar form about the pivot. The end runs to the
// point pixel's far edge, so that the point's own pixel is painted.
void polar(const TablePoint& p, double& angle, double& reach) {
  double dx = p.x + 0.5 - PX, dy = p.y + 0.5 - PY;
  angle = std::atan2(dy, dx);
  reach = std::hypot(dx, dy) + 0.5;
}

constexpr double TICK_LENGTH = 28;

void paint_tick(cairo_t* cr, const Tick& t) {
  double r_in = t.reach - TICK_LENGTH;
  painter::radial_mark(cr, PX, PY, t.angle, r_in, t.reach, t.width, t.colour);
  if (*t.numeral) {
    double r = r_in - 16;
    painter::radial_label(cr, t.numeral, PX, PY, t.angle, r, 17, MARK_WHITE);
  }
}

// The bezel: a dark ring, lighter toward its outer edge, with a light rim at the upper left.
const painter::BezelShades BEZEL{
    {{0.0, 14 / 255.0, 14 / 255.0, 15 / 255.0}, {1.0, 34 / 255.0, 34 / 255.0, 37 / 255.0}},
    {{0.0, 0.60, 0.60, 0.62}, {0.5, 0.24, 0.24, 0.26}, {1.0, 0.08, 0.08, 0.09}},
    {},
};

void paint_dial(const std::string& path) {
  Canvas canvas(302, 302);
  cairo_t* cr = canvas.cr();
  painter::bezel_and_face(cr, CX, CY, BEZEL_RADIUS, FACE_RADIUS, BEZEL, FACE);
  painter::corner_screws(canvas, 16, 8);

  // The nine ticks; entry i of the table ends tick `on_tick[i]`.
  Tick ticks[9];
  constexpr int on_tick[FLAP_TABLE_COUNT] = {0, 2, 3, 4, 5, 6, 8};
  for (int i = 0; i < FLAP_TABLE_COUNT; ++i) {
    Tick& t = ticks[on_tick[i]];
    polar(FLAP_TABLE[i], t.angle, t.reach);
    t.width = 4.0, t.colour = MARK_WHITE, t.numeral = "";
  }
  for (int k : {1, 7}) {
    ticks[k].angle = (ticks[k - 1].angle + ticks[k + 1].angle) / 2;
    ticks[k].reach = (ticks[k - 1].reach + ticks[k + 1].reach) / 2;
    ticks[k].width = 4.0, ticks[k].colour = MARK_WHITE, ticks[k].numeral = "";
  }
  ticks[1].width = ticks[6].width = 2.0;
  ticks[7].colour = MARK_RED;
  ticks[0].numeral = "0", ticks[1].numeral = "5", ticks[3].numeral = "20", ticks[5].numeral = "40",
  ticks[8].numeral = "60";
  for (const Tick& t : ticks) paint_tick(cr, t);

  // The needle's boss: a dark cap with a light rim, under the needle's rounded base.
  disc(cr, PX, PY, 17, Colour{24, 24, 26});
  painter::ring(cr, PX, PY, 16.4, 1.2, Colour{96, 96, 100});

  painter::label(cr, "VOLETS", 47, 152, 13, CAPTION_GREY);

  // Each table point is its tick's outermost painted pixel: marked, with face just beyond.
  for (const TablePoint& p : FLAP_TABLE) {
    double angle, reach;
    polar(p, angle, reach);
    int bx = static_cast<int>(std::floor(PX + (reach + 2.5) * std::cos(angle)));
    int by = static_cast<int>(std::floor(PY + (reach + 2.5) * std::sin(angle)));
    expect(is_mark(canvas.pixel(p.x, p.y)), "dial", "table point " + at(p.x, p.y) + " is not on a tick");
    expect(canvas.pixel(bx, by) == FACE.packed(), "dial", "the tick runs on past table point " + at(p.x, p.y));
  }
  expect(canvas.pixel(0, 151) == 0 && canvas.pixel(151, 0) == 0, "dial", "not pure black outside the bezel");
  canvas.write_bmp8(path, {FACE.packed(), MARK_WHITE.packed(), MARK_RED.packed()});
}

// A white blade from a rounded base round the pivot (columns 0 to 15) to a point at column 148,
// row 9, with a light grey line along it. Rows 27 to 31 stay black.
void paint_needle(const std::string& path) {
  Canvas canvas(149, 32);
  cairo_t* cr = canvas.cr();
  const double bx = FLAP_NEEDLE_OFFSET_X + 0.5, by = FLAP_NEEDLE_OFFSET_Y + 0.5;
  const double half = 9;  // the base's half height
  cairo_new_path(cr);
  set(cr, NEEDLE_WHITE);
  cairo_move_to(cr, 149, 9.0);
  cairo_line_to(cr, bx, by - half);
  // The rounded base: a half ellipse reaching column 0.
  cairo_save(cr);
  cairo_translate(cr, bx, by);
  cairo_scale(cr, bx - 0.5, half);
  cairo_arc_negative(cr, 0, 0, 1, -PI / 2, PI / 2);
  cairo_restore(cr);
  cairo_line_to(cr, 149, 10.0);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_new_path(cr);
  set(cr, NEEDLE_LINE);
  cairo_set_line_width(cr, 1.3);
  cairo_move_to(cr, bx + 4, by - 0.2);
  cairo_line_to(cr, 140, 9.9);
  cairo_stroke(cr);

  for (int y = 27; y < 32; ++y)
    for (int x = 0; x < canvas.width(); ++x) expect(canvas.pixel(x, y) == 0, "needle", "drawn at " + at(x, y));
  expect(is_mark(canvas.pixel(148, 9)) && canvas.pixel(148, 7) == 0 && canvas.pixel(148, 11) == 0, "needle",
         "the point is not at column 148, row 9");
  expect(canvas.pixel(0, FLAP_NEEDLE_OFFSET_Y) != 0, "needle", "the base does not reach column 0");
  canvas.write_bmp8(path, {NEEDLE_WHITE.packed()});
}

painter::RegisterGroup group("flap_indicator", [](const std::string& root) {
  const std::string out = painter::plugin_dir(root, "KWMT_FLAPS1_RIGHT");
  paint_dial(out + "/dial.bmp");
  paint_needle(out + "/needle.bmp");
});

}  // namespace
