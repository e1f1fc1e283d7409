// The parts the round instruments' pictures share: a colour type, discs and rings, text and
// radial marks, the bezel round a face and the slotted mounting screws; and the checks of a
// picture's measured places.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "painter.h"

namespace painter {

// A colour of 8-bit components.
struct Colour {
  int r, g, b;
  // As 0xRRGGBB, the form Canvas::pixel reads back.
  unsigned packed() const { return unsigned(r) << 16 | unsigned(g) << 8 | unsigned(b); }
};

// Sets the source colour.
void set(cairo_t* cr, Colour c, double alpha = 1.0);

// A filled disc.
void disc(cairo_t* cr, double x, double y, double r, Colour c);
// A circle of radius r stroked `width` wide.
void ring(cairo_t* cr, double x, double y, double r, double width, Colour c);

// Text in the colour, its ink box centred on (x, y).
void label(cairo_t* cr, const std::string& text, double x, double y, double size, Colour c,
           Face face = Face::sans_bold);

// A straight mark along the ray from (cx, cy) at `angle` (radians clockwise from pointing
// right), from radius r_in to r_out, with square-cut ends.
void radial_mark(cairo_t* cr, double cx, double cy, double angle, double r_in, double r_out, double width,
                 Colour c);

// Text in the colour, centred on the point at radius r along the ray from (cx, cy) at `angle`.
void radial_label(cairo_t* cr, const std::string& text, double cx, double cy, double angle, double r, double size,
                  Colour c);

// One stop of a gradient: its offset and its colour's components, each from 0 to 1.
struct ColourStop {
  double offset, r, g, b;
};

// How a bezel is shaded: its ring from the face's edge out to its own; the light rim just inside
// its outer edge, from the upper left to the lower right; and the lip just outside the face,
// where the glass meets the bezel, likewise (no stops: no lip).
struct BezelShades {
  std::vector<ColourStop> ring, rim, lip;
};

// A round instrument's bezel of outer radius r_bezel about (cx, cy), and the face of radius
// r_face inside it, in the colour `face`.
void bezel_and_face(cairo_t* cr, double cx, double cy, double r_bezel, double r_face, const BezelShades& shades,
                    Colour face);

// A slotted mounting screw of radius r, its slot at `slot_angle`.
void screw(cairo_t* cr, double x, double y, double r, double slot_angle);

// Four screws, one in each corner of a square picture, `inset` pixels in from both edges.
void corner_screws(Canvas& canvas, double inset, double r);

// The checks of one plug-in's pictures: expect(ok, picture, what) fails the painting when `ok`
// is false, that is when a measured place of the plug-in's picture `picture` is not what the
// gauge relies on, as `what` says.
struct PlaceCheck {
  const char* plugin;
  void operator()(bool ok, const std::string& picture, const std::string& what) const;
};
// A pixel's place as "x,y", for those messages.
std::string at(int x, int y);
// A mark's white: every channel bright.
bool is_mark(unsigned rgb);

}  // namespace painter
