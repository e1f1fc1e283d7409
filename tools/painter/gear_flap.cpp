// The gear lever's and flap lever's pictures.
//
// Gear: a chrome mount with a bluish centre and two lamp housings on the background; the red
// wheel-shaped knob up and down; the red and the green lens lit. Flap: a dark slot, and the
// handle (a short stem on a slanted plate marked FLAPS) at the top of its picture.
//
// As with the engine levers, every drawn part has a fixed extent (columns and rows,
// inclusive): each part is drawn a little larger than its box and clipped to it, so that its
// edge pixels are solid and no anti-aliasing bleeds past, and the extents are measured after
// painting. The unlit lenses lie inside their housings; they are found by their colour.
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
using painter::PI;
using painter::radial;
using painter::rgb;
using painter::rounded_rectangle;
using painter::Stop;
using painter::whole;

// A pixel whose red (or green) exceeds both other components clearly: an unlit lens's glass.
bool reddish(unsigned p) {
  const int r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
  return r > g + 24 && r > b + 24;
}
bool greenish(unsigned p) {
  const int r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
  return g > r + 24 && g > b + 24;
}

// An ellipse filling the box, half a pixel past its edges so that the middle of each edge is
// solid once clipped. `shrink` insets it by that many pixels all round.
void box_ellipse(cairo_t* cr, Box b, double shrink = 0) {
  const double cx = (b.x0 + b.x1 + 1) / 2.0, cy = (b.y0 + b.y1 + 1) / 2.0;
  const double rx = (b.x1 - b.x0 + 1) / 2.0 + 0.5 - shrink, ry = (b.y1 - b.y0 + 1) / 2.0 + 0.5 - shrink;
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
  cairo_restore(cr);
}

// ================================================================ gear lever

// Where the gear gauge's parts are drawn, columns and rows inclusive.
constexpr Box GEAR_MOUNT{4, 39, 38, 69};
constexpr Box GEAR_HOUSINGS{112, 5, 150, 106};
constexpr Box GEAR_UPPER_HOUSING{112, 5, 150, 56};
constexpr Box GEAR_LOWER_HOUSING{112, 57, 150, 106};
constexpr Box GREEN_LENS{122, 30, 143, 54};
constexpr Box RED_LENS{120, 80, 145, 105};
constexpr Box KNOB_UP{9, 5, 46, 81};
constexpr Box KNOB_DOWN{11, 43, 48, 119};
constexpr Box RED_LIT{120, 78, 146, 105};
constexpr Box GREEN_LIT{121, 30, 145, 54};

// The handle's mount: an oval chrome bezel lit from the upper left, its bluish centre with the
// dark slot the handle travels in.
void gear_mount(cairo_t* cr) {
  const Box b = GEAR_MOUNT;
  clip_to(cr, b);
  box_ellipse(cr, b);
  fill_with(cr, linear(b.x0, b.y0, b.x1, b.y1,
                       {{0, 246, 248, 250}, {0.4, 172, 176, 184}, {0.55, 88, 92, 100}, {0.75, 150, 154, 162},
                        {1, 206, 210, 216}}));
  box_ellipse(cr, b, 1.2);
  rgb(cr, 58, 60, 66);
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
  // The bluish centre, sunk: darker toward its upper left.
  box_ellipse(cr, b, 5);
  fill_with(cr, linear(b.x0 + 5, b.y0 + 5, b.x1 - 5, b.y1 - 5,
                       {{0, 30, 44, 78}, {0.6, 62, 86, 140}, {1, 92, 118, 170}}));
  // The slot.
  rounded_rectangle(cr, 19, 45, 5, 20, 2.5);
  fill_with(cr, linear(19, 0, 24, 0, {{0, 6, 8, 14}, {1, 22, 28, 42}}));
  cairo_restore(cr);
}

// A dark lamp housing: a rounded box with a hood over its lens, and a chrome ring round the lens.
void lamp_housing(cairo_t* cr, Box housing, Box lens) {
  clip_to(cr, housing);
  const double x = housing.x0 - 0.5, y = housing.y0 - 0.5;
  const double w = housing.x1 - housing.x0 + 2, h = housing.y1 - housing.y0 + 2;
  rounded_rectangle(cr, x, y, w, h, 7);
  fill_with(cr, linear(x, y, x + w, y + h, {{0, 78, 80, 86}, {0.5, 46, 47, 52}, {1, 30, 31, 35}}));
  rounded_rectangle(cr, x + 2, y + 2, w - 4, h - 4, 5);
  fill_with(cr, linear(0, y, 0, y + h, {{0, 34, 35, 39}, {1, 22, 22, 25}}));
  // The hood: a shade over the upper half of the lens.
  const double lx = lens.x0 - 4, lw = lens.x1 - lens.x0 + 9;
  rounded_rectangle(cr, lx, y + 6, lw, lens.y0 - y - 4, 4);
  fill_with(cr, linear(lx, 0, lx + lw, 0, {{0, 56, 58, 64}, {0.3, 92, 94, 100}, {1, 34, 35, 40}}));
  // The ring that holds the lens.
  box_ellipse(cr, lens, -1.6);
  fill_with(cr, linear(lens.x0, lens.y0, lens.x1, lens.y1,
                       {{0, 196, 198, 204}, {0.5, 96, 98, 104}, {1, 150, 152, 158}}));
  cairo_restore(cr);
}

// An unlit lens: dark glass of its colour, from `light` at the upper left to `dark` at its rim.
void unlit_lens(cairo_t* cr, Box lens, Stop dark, Stop light) {
  clip_to(cr, lens);
  box_ellipse(cr, lens);
  const double cx = (lens.x0 + lens.x1 + 1) / 2.0, cy = (lens.y0 + lens.y1 + 1) / 2.0;
  const double r = (lens.x1 - lens.x0 + 1) / 2.0;
  fill_with(cr, radial(cx - r / 3, cy - r / 3, 1, cx, cy, r * 1.2,
                       {{0, light.r, light.g, light.b}, {1, dark.r, dark.g, dark.b}}));
  cairo_restore(cr);
}

// A lit lens: bright glass, white-hot toward its centre, filling its box.
void lit_lens(cairo_t* cr, Box lens, Stop edge, Stop glow) {
  clip_to(cr, lens);
  box_ellipse(cr, lens);
  const double cx = (lens.x0 + lens.x1 + 1) / 2.0, cy = (lens.y0 + lens.y1 + 1) / 2.0;
  const double r = (lens.x1 - lens.x0 + 1) / 2.0;
  fill_with(cr, radial(cx - r / 4, cy - r / 4, 0.5, cx, cy, r * 1.1,
                       {{0, 255, 252, 240}, {0.3, glow.r, glow.g, glow.b}, {1, edge.r, edge.g, edge.b}}));
  // A small reflection at the upper left.
  cairo_arc(cr, cx - r * 0.42, cy - r * 0.42, r * 0.16, 0, 2 * PI);
  rgb(cr, 255, 255, 255, 0.8);
  cairo_fill(cr);
  cairo_restore(cr);
}

constexpr Stop GREEN_DARK{1, 8, 52, 22}, GREEN_DIM{0, 44, 112, 62};
constexpr Stop RED_DARK{1, 70, 8, 8}, RED_DIM{0, 150, 36, 32};
constexpr Stop GREEN_EDGE{1, 20, 150, 50}, GREEN_GLOW{0, 110, 255, 130};
constexpr Stop RED_EDGE{1, 170, 14, 10}, RED_GLOW{0, 255, 80, 60};

// The handle knob: a small red wheel standing out of the panel, seen a little from the left,
// so that its face is a tall ellipse and its tread shows along its right side.
void gear_knob(Canvas& c, Box knob) {
  cairo_t* cr = c.cr();
  clip_to(cr, knob);
  const int tread = 6;  // how far the tread shows to the right of the face
  const Box face{knob.x0, knob.y0, knob.x1 - tread, knob.y1};
  const Box back{knob.x0 + tread, knob.y0, knob.x1, knob.y1};
  // The tread: the wheel's far side and the band between, dark red with ribs.
  auto tread_path = [&] {
    box_ellipse(cr, back);
    cairo_rectangle(cr, (face.x0 + face.x1 + 1) / 2.0, knob.y0 - 1, tread, knob.y1 - knob.y0 + 3);
  };
  tread_path();
  fill_with(cr, linear(0, knob.y0, 0, knob.y1, {{0, 96, 10, 10}, {0.5, 150, 22, 22}, {1, 70, 6, 8}}));
  cairo_save(cr);
  tread_path();
  cairo_clip(cr);
  for (int i = 1; i < 9; ++i) {
    const double a = -PI / 2 + i * PI / 9;
    const double ry = (knob.y1 - knob.y0 + 2) / 2.0, cy = (knob.y0 + knob.y1 + 1) / 2.0;
    const double y = cy - ry * std::cos(a + PI / 2);
    cairo_rectangle(cr, face.x1 - 6, y - 0.6, tread + 12, 1.2);
    rgb(cr, 40, 3, 4, 0.7);
    cairo_fill(cr);
  }
  cairo_restore(cr);
  // The face: the tyre, lit from the upper left.
  box_ellipse(cr, face);
  fill_with(cr, linear(face.x0, face.y0, face.x1, face.y1,
                       {{0, 226, 70, 62}, {0.35, 184, 30, 28}, {0.75, 118, 14, 14}, {1, 70, 6, 8}}));
  box_ellipse(cr, face, 1);
  rgb(cr, 52, 4, 6);
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
  // The rim: a lighter ring inside the tyre.
  box_ellipse(cr, face, 6);
  fill_with(cr, linear(face.x0, face.y0, face.x1, face.y1, {{0, 244, 150, 140}, {0.5, 204, 60, 54}, {1, 128, 20, 20}}));
  box_ellipse(cr, face, 8.5);
  fill_with(cr, linear(face.x0, face.y0, face.x1, face.y1, {{0, 120, 14, 14}, {1, 170, 36, 32}}));
  // Spokes from the hub to the rim.
  const double cx = (face.x0 + face.x1 + 1) / 2.0, cy = (face.y0 + face.y1 + 1) / 2.0;
  const double rx = (face.x1 - face.x0 + 1) / 2.0 - 8.5, ry = (face.y1 - face.y0 + 1) / 2.0 - 8.5;
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < 5; ++i) {
    const double a = -PI / 2 + i * 2 * PI / 5;
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx + rx * std::cos(a), cy + ry * std::sin(a));
  }
  cairo_set_line_width(cr, 2.6);
  rgb(cr, 226, 96, 86);
  cairo_stroke(cr);
  // The chrome hub.
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, 0.5, 1.0);
  cairo_arc(cr, 0, 0, 7, 0, 2 * PI);
  cairo_restore(cr);
  fill_with(cr, radial(cx - 1.5, cy - 3, 0.5, cx, cy, 8, {{0, 252, 252, 254}, {0.5, 170, 174, 182}, {1, 80, 84, 92}}));
  // A highlight on the tyre's upper left.
  cairo_save(cr);
  cairo_translate(cr, face.x0 + 7.5, face.y0 + 20);
  cairo_rotate(cr, 0.12);
  cairo_scale(cr, 2.2, 9);
  cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
  cairo_restore(cr);
  rgb(cr, 255, 200, 190, 0.55);
  cairo_fill(cr);
  cairo_restore(cr);
  expect_extent(c, "gear knob", whole(c), knob);
}

void paint_gear(const std::string& root) {
  const std::string dir = painter::plugin_dir(root, "kx4g_gear");
  const int w = 155, h = 124;
  {
    Canvas bg(w, h);
    gear_mount(bg.cr());
    lamp_housing(bg.cr(), GEAR_UPPER_HOUSING, GREEN_LENS);
    lamp_housing(bg.cr(), GEAR_LOWER_HOUSING, RED_LENS);
    unlit_lens(bg.cr(), GREEN_LENS, GREEN_DARK, GREEN_DIM);
    unlit_lens(bg.cr(), RED_LENS, RED_DARK, RED_DIM);
    expect_extent(bg, "gear mount", {0, 0, 75, h - 1}, GEAR_MOUNT);
    expect_extent(bg, "lamp housings", {76, 0, w - 1, h - 1}, GEAR_HOUSINGS);
    expect_extent(bg, "unlit green lens", whole(bg), GREEN_LENS, greenish);
    expect_extent(bg, "unlit red lens", whole(bg), RED_LENS, reddish);
    bg.write_bmp(dir + "/background.bmp");
  }
  {
    Canvas up(w, h);
    gear_knob(up, KNOB_UP);
    up.write_bmp(dir + "/handle_up.bmp");
    Canvas down(w, h);
    gear_knob(down, KNOB_DOWN);
    down.write_bmp(dir + "/handle_down.bmp");
  }
  {
    Canvas red(w, h);
    lit_lens(red.cr(), RED_LIT, RED_EDGE, RED_GLOW);
    expect_extent(red, "red lens lit", whole(red), RED_LIT);
    red.write_bmp(dir + "/red_lit.bmp");
    Canvas green(w, h);
    lit_lens(green.cr(), GREEN_LIT, GREEN_EDGE, GREEN_GLOW);
    expect_extent(green, "green lens lit", whole(green), GREEN_LIT);
    green.write_bmp(dir + "/green_lit.bmp");
  }
}

// ================================================================ flap lever

constexpr Box FLAP_SLOT{17, 8, 32, 103};
constexpr Box FLAP_STEM{23, 10, 39, 27};
constexpr Box FLAP_PLATE{7, 28, 78, 70};

// The handle: a short bluish-grey stem, leaning right, on a dark plate slanted the same way,
// with a white outline and the white label FLAPS.
void flap_handle(Canvas& c) {
  cairo_t* cr = c.cr();
  // The stem: a post leaning right, rounded at its top, shaded round like a rod.
  {
    const Box s = FLAP_STEM;
    clip_to(cr, s);
    const double top = s.y0 - 0.5, bottom = s.y1 + 1.5;
    const double lean = 4;  // columns the stem's top lies right of its foot
    const double foot_x0 = s.x0 - 0.5, width = s.x1 - s.x0 + 2 - lean;
    cairo_move_to(cr, foot_x0, bottom);
    cairo_line_to(cr, foot_x0 + lean, top + width / 2);
    cairo_arc(cr, foot_x0 + lean + width / 2, top + width / 2, width / 2, PI, 2 * PI);
    cairo_line_to(cr, foot_x0 + width, bottom);
    cairo_close_path(cr);
    fill_with(cr, linear(s.x0, 0, s.x1 + 1, 0,
                         {{0, 82, 92, 112}, {0.3, 184, 196, 218}, {0.6, 132, 144, 168}, {1, 64, 72, 90}}));
    cairo_restore(cr);
  }
  // The plate: a parallelogram, its top edge `slant` columns right of its bottom edge.
  {
    const Box p = FLAP_PLATE;
    clip_to(cr, p);
    const double slant = 10;
    const double x0 = p.x0 - 0.5, x1 = p.x1 + 1.5, y0 = p.y0 - 0.5, y1 = p.y1 + 1.5;
    auto outline = [&](double inset) {
      // The parallelogram shrunk by `inset` pixels, measured across its slanted sides.
      const double across = inset * std::hypot(slant, y1 - y0) / (y1 - y0);
      cairo_move_to(cr, x0 + slant + across, y0 + inset);
      cairo_line_to(cr, x1 - across, y0 + inset);
      cairo_line_to(cr, x1 - slant - across, y1 - inset);
      cairo_line_to(cr, x0 + across, y1 - inset);
      cairo_close_path(cr);
    };
    outline(0);
    fill_with(cr, linear(0, y0, 0, y1, {{0, 70, 72, 80}, {0.5, 40, 42, 48}, {1, 24, 25, 29}}));
    outline(2.2);
    rgb(cr, 236, 236, 232);
    cairo_set_line_width(cr, 1.4);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_stroke(cr);
    // The label, slanted with the plate.
    cairo_save(cr);
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    cairo_translate(cr, cx, cy);
    cairo_matrix_t shear;
    cairo_matrix_init(&shear, 1, 0, -slant / (y1 - y0), 1, 0, 0);
    cairo_transform(cr, &shear);
    rgb(cr, 236, 236, 232);
    painter::text_centred(cr, "FLAPS", 0, 0.5, 13);
    cairo_restore(cr);
    cairo_restore(cr);
  }
  expect_extent(c, "flap stem", {0, 0, c.width() - 1, FLAP_STEM.y1}, FLAP_STEM);
  expect_extent(c, "flap plate", {0, FLAP_PLATE.y0, c.width() - 1, c.height() - 1}, FLAP_PLATE);
}

void paint_flap(const std::string& root) {
  const std::string dir = painter::plugin_dir(root, "kx4g_flap");
  const int w = 81, h = 109;
  Canvas bg(w, h);
  // The lever's track: a narrow upright slot closed at both ends, like the throttle's.
  painter::straight_slot(bg.cr(), FLAP_SLOT);
  expect_extent(bg, "flap slot", whole(bg), FLAP_SLOT);
  bg.write_bmp(dir + "/background.bmp");
  Canvas handle(w, h);
  flap_handle(handle);
  handle.write_bmp(dir + "/handle.bmp");
}

painter::RegisterGroup group("gear_flap", [](const std::string& root) {
  paint_gear(root);
  paint_flap(root);
});

}  // namespace
