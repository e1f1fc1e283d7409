// The toggle switches' art: black panel strips with a chrome hex-nut bezel, ON and OFF marks and
// captions, and the lever pictures (down at OFF, up at ON). Each picture is as large as its
// gauge and black but for the lever, which the host draws over the background.
#include <cmath>
#include <string>
#include <vector>

#include "painter.h"

namespace {

using painter::Canvas;
using painter::Face;
using painter::fill_with;
using painter::PI;

// ------------------------------------------------------------------ panel marks

void white(cairo_t* cr) { painter::rgb(cr, 236, 236, 232); }

void mark(cairo_t* cr, const std::string& text, double x, double y, double size, Face face = Face::sans_bold) {
  white(cr);
  painter::text_centred(cr, text, x, y, size, face);
}

// A linear chrome ramp along (x0,y0)-(x1,y1): bright sky, a dark horizon band, lighter ground.
cairo_pattern_t* chrome_ramp(double x0, double y0, double x1, double y1, double bright = 1.0) {
  auto c = [bright](double v) { return std::fmin(1.0, v * bright / 255.0); };
  cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
  cairo_pattern_add_color_stop_rgb(p, 0.00, c(246), c(248), c(250));
  cairo_pattern_add_color_stop_rgb(p, 0.40, c(172), c(176), c(184));
  cairo_pattern_add_color_stop_rgb(p, 0.52, c(84), c(88), c(96));
  cairo_pattern_add_color_stop_rgb(p, 0.70, c(150), c(154), c(162));
  cairo_pattern_add_color_stop_rgb(p, 1.00, c(214), c(218), c(224));
  return p;
}

void hexagon_path(cairo_t* cr, double cx, double cy, double r) {
  for (int i = 0; i < 6; ++i) {
    double a = PI / 6 + i * PI / 3;  // flat sides left and right, corners top and bottom
    double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
    i ? cairo_line_to(cr, x, y) : cairo_move_to(cr, x, y);
  }
  cairo_close_path(cr);
}

// The chrome hex nut that holds a toggle switch to the panel, with its threaded bushing and the
// dark slot the lever comes out of. Light falls from the upper left.
void hex_nut(cairo_t* cr, double cx, double cy, double r) {
  // The panel hole's shadow ring.
  painter::rgb(cr, 34, 34, 38);
  cairo_arc(cr, cx + 0.8, cy + 1.2, r + 1.5, 0, 2 * PI);
  cairo_fill(cr);

  // Bevelled flanks: each of the six sloping faces shaded by how it faces the light.
  const double lx = -0.62, ly = -0.78;
  for (int i = 0; i < 6; ++i) {
    double a0 = PI / 6 + i * PI / 3, a1 = a0 + PI / 3, mid = a0 + PI / 6;
    double facing = std::cos(mid) * lx + std::sin(mid) * ly;  // -1 .. 1
    int v = static_cast<int>(138 + 92 * facing);
    painter::rgb(cr, v, v + 2, v + 6);
    cairo_move_to(cr, cx + r * std::cos(a0), cy + r * std::sin(a0));
    cairo_line_to(cr, cx + r * std::cos(a1), cy + r * std::sin(a1));
    cairo_line_to(cr, cx + 0.8 * r * std::cos(a1), cy + 0.8 * r * std::sin(a1));
    cairo_line_to(cr, cx + 0.8 * r * std::cos(a0), cy + 0.8 * r * std::sin(a0));
    cairo_close_path(cr);
    cairo_fill(cr);
  }
  // The nut's flat top face.
  hexagon_path(cr, cx, cy, 0.8 * r);
  fill_with(cr, chrome_ramp(cx - 0.7 * r, cy - 0.7 * r, cx + 0.7 * r, cy + 0.7 * r, 0.92));
  // Crisp outline.
  hexagon_path(cr, cx, cy, r - 0.25);
  painter::rgb(cr, 60, 62, 68);
  cairo_set_line_width(cr, 0.6);
  cairo_stroke(cr);

  // The threaded bushing: a raised ring, lit from the upper left.
  const double rb = 0.55 * r;
  cairo_arc(cr, cx, cy, rb, 0, 2 * PI);
  cairo_pattern_t* ring = cairo_pattern_create_linear(cx - rb, cy - rb, cx + rb, cy + rb);
  cairo_pattern_add_color_stop_rgb(ring, 0.0, 0.96, 0.96, 0.98);
  cairo_pattern_add_color_stop_rgb(ring, 0.5, 0.55, 0.56, 0.60);
  cairo_pattern_add_color_stop_rgb(ring, 1.0, 0.30, 0.31, 0.34);
  fill_with(cr, ring);
  cairo_arc(cr, cx, cy, rb - 1.0, 0, 2 * PI);
  cairo_pattern_t* inner = cairo_pattern_create_linear(cx - rb, cy - rb, cx + rb, cy + rb);
  cairo_pattern_add_color_stop_rgb(inner, 0.0, 0.38, 0.39, 0.42);
  cairo_pattern_add_color_stop_rgb(inner, 1.0, 0.80, 0.81, 0.84);
  fill_with(cr, inner);
  // The slot, dark.
  painter::rgb(cr, 14, 14, 16);
  cairo_arc(cr, cx, cy, 0.32 * r, 0, 2 * PI);
  cairo_fill(cr);
}

// ------------------------------------------------------------------ levers

struct LeverStyle {
  double length;      // pivot to the centre of the tip
  double base_width;  // shaft width at the pivot
  double tip_width;   // shaft width where it meets the tip
  double tip_radius;
  double bright;      // 1 for polished chrome, less for the darker short levers
};

// The long polished lever of the light switches and the short dark one of the others.
constexpr LeverStyle LONG_LEVER{28, 4.6, 6.6, 4.8, 1.0};
constexpr LeverStyle SHORT_LEVER{21, 4.6, 7.0, 5.0, 0.72};

// A toggle lever seen from the front, leaning up or down from its pivot: a base collar in the
// bushing, a shaft widening toward the viewer and a rounded tip. No pixel of it is pure black,
// so the host shows every part of it over the background.
void lever(cairo_t* cr, double px, double py, bool up, const LeverStyle& s) {
  const double d = up ? -1 : 1;
  const double tip_y = py + d * s.length;
  auto shade = [&](double v) { return std::fmax(40.0, std::fmin(255.0, v * s.bright)) / 255.0; };
  auto shaft_ramp = [&](double half) {
    cairo_pattern_t* p = cairo_pattern_create_linear(px - half, 0, px + half, 0);
    cairo_pattern_add_color_stop_rgb(p, 0.00, shade(70), shade(72), shade(78));
    cairo_pattern_add_color_stop_rgb(p, 0.30, shade(250), shade(250), shade(252));
    cairo_pattern_add_color_stop_rgb(p, 0.55, shade(150), shade(154), shade(162));
    cairo_pattern_add_color_stop_rgb(p, 0.80, shade(96), shade(100), shade(108));
    cairo_pattern_add_color_stop_rgb(p, 1.00, shade(56), shade(58), shade(64));
    return p;
  };

  // Collar in the bushing.
  cairo_arc(cr, px, py, 0.62 * s.base_width + 1.6, 0, 2 * PI);
  fill_with(cr, shaft_ramp(0.62 * s.base_width + 1.6));

  // Shaft.
  cairo_move_to(cr, px - s.base_width / 2, py);
  cairo_line_to(cr, px - s.tip_width / 2, tip_y);
  cairo_line_to(cr, px + s.tip_width / 2, tip_y);
  cairo_line_to(cr, px + s.base_width / 2, py);
  cairo_close_path(cr);
  fill_with(cr, shaft_ramp(s.tip_width / 2));

  // Rounded tip, foreshortened; its highlight faces the upper left.
  cairo_save(cr);
  cairo_translate(cr, px, tip_y);
  cairo_scale(cr, 1.0, 0.82);
  cairo_arc(cr, 0, 0, s.tip_radius, 0, 2 * PI);
  cairo_restore(cr);
  cairo_pattern_t* ball = cairo_pattern_create_radial(px - 0.35 * s.tip_radius, tip_y - 0.4 * s.tip_radius, 0.3,
                                                      px, tip_y, s.tip_radius * 1.05);
  cairo_pattern_add_color_stop_rgb(ball, 0.0, shade(255), shade(255), shade(255));
  cairo_pattern_add_color_stop_rgb(ball, 0.45, shade(176), shade(180), shade(188));
  cairo_pattern_add_color_stop_rgb(ball, 1.0, shade(66), shade(68), shade(74));
  fill_with(cr, ball);
}

// Everything in a picture but the lever stays black, its last row and column included.
void clear_last_row_and_column(Canvas& c) {
  for (int x = 0; x < c.width(); ++x) c.set_pixel(x, c.height() - 1, 0);
  for (int y = 0; y < c.height(); ++y) c.set_pixel(c.width() - 1, y, 0);
}

// One lever picture of a w x h gauge. The icon is drawn at (icon_x, icon_y), so the lever is
// painted that far up and left of the bezel centre (bx, by) it belongs to.
void write_lever(const std::string& path, int w, int h, double bx, double by, int icon_x, int icon_y, bool up,
                 const LeverStyle& style) {
  Canvas c(w, h);
  lever(c.cr(), bx - icon_x, by - icon_y, up, style);
  clear_last_row_and_column(c);
  c.write_bmp(path);
}

// ------------------------------------------------------------------ single switches

// A single switch's strip: marks above the bezel, ON, the bezel, OFF, then the caption lines.
struct SingleLayout {
  int width, height;
  double above_y;        // the caption line above ON, if any
  double on_y, bezel_y, off_y;
  double below_y, below_step;  // first caption line under OFF, then the step between lines
  double nut_radius;
  double mark_size, caption_size;
  const LeverStyle& lever;
};

// The light switches: ON, the bezel, OFF and the lights' name in two lines.
const SingleLayout LIGHT{68, 132, 0, 12, 54, 94, 108.5, 12, 15, 11, 9, LONG_LEVER};
// The 68 x 125 switches: a side or engine number above ON, the function under OFF.
const SingleLayout SHORT{68, 125, 9, 22, 56, 90, 104.5, 11, 14, 10, 9, SHORT_LEVER};
// The avionics master: one word above ON, one under OFF.
const SingleLayout WIDE{80, 135, 9.5, 24, 61, 98, 114, 11, 15, 10.5, 10, SHORT_LEVER};

// The one icon position all copies of a picture set are painted for.
constexpr int PICTURE_ICON_X = 0, PICTURE_ICON_Y = 1;

void paint_single(const std::string& root, const std::string& plugin, const SingleLayout& l,
                  const std::string& above, const std::vector<std::string>& below) {
  const std::string dir = painter::plugin_dir(root, plugin);
  const double cx = l.width / 2.0;
  Canvas bg(l.width, l.height);
  cairo_t* cr = bg.cr();
  painter::rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  if (!above.empty()) mark(cr, above, cx, l.above_y, l.caption_size);
  mark(cr, "ON", cx, l.on_y, l.mark_size);
  hex_nut(cr, cx, l.bezel_y, l.nut_radius);
  mark(cr, "OFF", cx, l.off_y, l.mark_size);
  for (size_t i = 0; i < below.size(); ++i) mark(cr, below[i], cx, l.below_y + i * l.below_step, l.caption_size);
  bg.write_bmp(dir + "/background.bmp");

  write_lever(dir + "/lever_down.bmp", l.width, l.height, cx, l.bezel_y, PICTURE_ICON_X, PICTURE_ICON_Y, false,
              l.lever);
  write_lever(dir + "/lever_up.bmp", l.width, l.height, cx, l.bezel_y, PICTURE_ICON_X, PICTURE_ICON_Y, true, l.lever);
}

// ------------------------------------------------------------------ magnetos

void paint_magnetos(const std::string& root) {
  const std::string dir = painter::plugin_dir(root, "kx4g_eng2_mag");
  const int w = 160, h = 135;
  const double left_x = 38, right_x = 119, bezel_y = 64, on_y = 28, off_y = 100, side_y = 118;
  Canvas bg(w, h);
  cairo_t* cr = bg.cr();
  painter::rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  mark(cr, "ENGINE 2 MAGNETOS", w / 2.0, 9.5, 10);
  for (double x : {left_x, right_x}) {
    mark(cr, "ON", x, on_y, 10.5);
    hex_nut(cr, x, bezel_y, 14);
    mark(cr, "OFF", x, off_y, 10.5);
  }
  mark(cr, "L", left_x, side_y, 12);
  mark(cr, "R", right_x, side_y, 12);
  bg.write_bmp(dir + "/background.bmp");

  write_lever(dir + "/left_down.bmp", w, h, left_x, bezel_y, 0, 1, false, SHORT_LEVER);
  write_lever(dir + "/left_up.bmp", w, h, left_x, bezel_y, 0, 1, true, SHORT_LEVER);
  write_lever(dir + "/right_down.bmp", w, h, right_x, bezel_y, 0, 1, false, SHORT_LEVER);
  write_lever(dir + "/right_up.bmp", w, h, right_x, bezel_y, 0, 1, true, SHORT_LEVER);
}

painter::RegisterGroup group("switches", [](const std::string& root) {
  paint_single(root, "kx4g_stb_lgt", LIGHT, "", {"STROBE", "LIGHTS"});
  paint_single(root, "kx4g_pnl_lgt", LIGHT, "", {"PANEL", "LIGHTS"});
  paint_single(root, "kx4g_lnd_lgt", LIGHT, "", {"LANDING", "LIGHTS"});
  paint_single(root, "kx4g_bcn_lgt", LIGHT, "", {"BEACON", "LIGHT"});
  paint_single(root, "kx4g_nav_lgt", LIGHT, "", {"NAV", "LIGHTS"});

  paint_single(root, "kx4g_gen1", SHORT, "LEFT", {"GEN"});
  paint_single(root, "kx4g_gen2", SHORT, "RIGHT", {"GEN"});
  paint_single(root, "kx4g_lft_fuelpump", SHORT, "1", {"FUEL", "PUMP"});
  paint_single(root, "kx4g_rt_fuelpump", SHORT, "2", {"FUEL", "PUMP"});
  paint_single(root, "kx4g_start_left", SHORT, "1", {"LEFT", "STARTER"});
  paint_single(root, "kx4g_start_right", SHORT, "2", {"RIGHT", "STARTER"});

  paint_single(root, "kx4g_avi_mstr", WIDE, "AVIONICS", {"MASTER"});

  paint_magnetos(root);
});

}  // namespace
