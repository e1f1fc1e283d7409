/*
 * Draws the shared pieces of round instruments straight onto a cairo context, later shapes
 * covering earlier ones, so the order of calls decides what stays visible. The shape helpers begin
 * with an empty path and set their own source, but do not save or restore the context: colour,
 * line width and line cap stay changed for the caller. The small checks at the end work on
 * finished pixels and stop the painting by throwing.
 */
#include "instrument_parts.h"

#include <cmath>
#include <stdexcept>

namespace painter {

void set(cairo_t* cr, Colour c, double alpha) { rgb(cr, c.r, c.g, c.b, alpha); }

void disc(cairo_t* cr, double x, double y, double r, Colour c) {
  // Without this, cairo would join any leftover current point to the start of the arc with a
  // straight line.
  cairo_new_path(cr);
  set(cr, c);
  cairo_arc(cr, x, y, r, 0, 2 * PI);
  cairo_fill(cr);
}

void ring(cairo_t* cr, double x, double y, double r, double width, Colour c) {
  cairo_new_path(cr);
  set(cr, c);
  cairo_set_line_width(cr, width);
  cairo_arc(cr, x, y, r, 0, 2 * PI);
  cairo_stroke(cr);
}

void label(cairo_t* cr, const std::string& text, double x, double y, double size, Colour c, Face face) {
  cairo_new_path(cr);
  set(cr, c);
  text_centred(cr, text, x, y, size, face);
}

void radial_mark(cairo_t* cr, double cx, double cy, double angle, double r_in, double r_out, double width,
                 Colour c) {
  cairo_new_path(cr);
  set(cr, c);
  cairo_set_line_width(cr, width);
  // A butt cap ends the mark exactly at r_out. A square cap would add half the width, 2 pixels on
  // a mark 4 wide.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_move_to(cr, cx + r_in * std::cos(angle), cy + r_in * std::sin(angle));
  cairo_line_to(cr, cx + r_out * std::cos(angle), cy + r_out * std::sin(angle));
  cairo_stroke(cr);
}

void radial_label(cairo_t* cr, const std::string& text, double cx, double cy, double angle, double r, double size,
                  Colour c) {
  // Only the centre moves with the angle; the text itself stays upright.
  label(cr, text, cx + r * std::cos(angle), cy + r * std::sin(angle), size, c);
}

namespace {
void add_stops(cairo_pattern_t* p, const std::vector<ColourStop>& stops) {
  for (const ColourStop& s : stops) cairo_pattern_add_color_stop_rgb(p, s.offset, s.r, s.g, s.b);
}
}  // namespace

void bezel_and_face(cairo_t* cr, double cx, double cy, double r_bezel, double r_face, const BezelShades& shades,
                    Colour face) {
  cairo_new_path(cr);
  // The ring.
  cairo_pattern_t* ring = cairo_pattern_create_radial(cx, cy, r_face, cx, cy, r_bezel);
  add_stops(ring, shades.ring);
  // This fills the whole disc out to r_bezel, not just a band; the face drawn last covers the
  // middle.
  cairo_arc(cr, cx, cy, r_bezel, 0, 2 * PI);
  cairo_set_source(cr, ring);
  cairo_fill(cr);
  cairo_pattern_destroy(ring);
  // The light rim, brightest at the upper left.
  cairo_pattern_t* rim = cairo_pattern_create_linear(cx - r_bezel, cy - r_bezel, cx + r_bezel, cy + r_bezel);
  add_stops(rim, shades.rim);
  cairo_set_source(cr, rim);
  cairo_set_line_width(cr, 1.6);
  // With a width of 1.6 the rim spans r_bezel - 2.0 to r_bezel - 0.4, so it stays inside the
  // bezel's edge.
  cairo_arc(cr, cx, cy, r_bezel - 1.2, 0, 2 * PI);
  cairo_stroke(cr);
  cairo_pattern_destroy(rim);
  // The lip round the face.
  if (!shades.lip.empty()) {
    cairo_pattern_t* lip = cairo_pattern_create_linear(cx - r_face, cy - r_face, cx + r_face, cy + r_face);
    add_stops(lip, shades.lip);
    cairo_set_source(cr, lip);
    cairo_set_line_width(cr, 1.4);
    // The stroke starts 0.3 outside r_face, so the face disc drawn afterwards does not cover it.
    cairo_arc(cr, cx, cy, r_face + 1.0, 0, 2 * PI);
    cairo_stroke(cr);
    cairo_pattern_destroy(lip);
  }
  disc(cr, cx, cy, r_face, face);
}

void screw(cairo_t* cr, double x, double y, double r, double slot_angle) {
  cairo_new_path(cr);
  cairo_pattern_t* head = cairo_pattern_create_radial(x - r * 0.35, y - r * 0.35, r * 0.1, x, y, r);
  cairo_pattern_add_color_stop_rgb(head, 0.0, 0.72, 0.72, 0.74);
  cairo_pattern_add_color_stop_rgb(head, 1.0, 0.25, 0.25, 0.27);
  cairo_arc(cr, x, y, r, 0, 2 * PI);
  cairo_set_source(cr, head);
  // Keeps the circle's path for the dark outline stroked below.
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(head);
  rgb(cr, 20, 20, 22);
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
  rgb(cr, 28, 28, 30);
  cairo_set_line_width(cr, 1.6);
  cairo_move_to(cr, x - r * 0.8 * std::cos(slot_angle), y - r * 0.8 * std::sin(slot_angle));
  cairo_line_to(cr, x + r * 0.8 * std::cos(slot_angle), y + r * 0.8 * std::sin(slot_angle));
  cairo_stroke(cr);
}

void corner_screws(Canvas& canvas, double inset, double r) {
  cairo_t* cr = canvas.cr();
  // Serves as both the right column and the bottom row: a width of 302 and an inset of 16 give
  // 286.
  double far = canvas.width() - inset;
  screw(cr, inset, inset, r, 0.6);
  screw(cr, far, inset, r, -0.4);
  screw(cr, inset, far, r, 1.9);
  screw(cr, far, far, r, 0.2);
}

void PlaceCheck::operator()(bool ok, const std::string& picture, const std::string& what) const {
  // Callers that check before writing their picture leave no new file when this throws.
  if (!ok) throw std::runtime_error(std::string("painter: ") + plugin + " " + picture + ": " + what);
}

std::string at(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

// The flap dial's white (240, 240, 236) passes, while its red (222, 36, 30) fails on green and
// blue.
bool is_mark(unsigned rgb) { return (rgb >> 16 & 0xFF) >= 160 && (rgb >> 8 & 0xFF) >= 160 && (rgb & 0xFF) >= 160; }

}  // namespace painter
