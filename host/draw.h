// How our host draws a gauge: where a needle points, which icon picture shows, where a slider
// sits, and the whole element tree, as pure functions of the records and the values the value
// callbacks gave.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "bitmap.h"
#include "image.h"
#include "loaded_gauge.h"

namespace host {

// Where a needle points for a value, as the host turns its picture: degrees clockwise on
// screen from pointing right (0 = right, 90 = down), toward the point interpolated between
// two table points. The value is matched against the magnitudes of the table values; the sign
// of the next entry's value says which way the scale runs (clockwise toward a positive one),
// the long way round if need be. Values beyond the table, and NaN, stop at its ends.
double needle_angle(int pivot_x, int pivot_y, std::span<const NonlinearityEntry> table, double value);
// The same for a needle element, pivoting about its position.
double needle_angle(const Element& needle, double value);

// The icon picture a value selects: rounded to the nearest whole number and held to
// 0 ... picture_count - 1; NaN selects picture 0.
int icon_picture(double value, uint32_t picture_count);

// A slider's offset in whole pixels for a value and its scale; a value that gives no number
// leaves the picture in place.
int64_t slider_offset(double value, double scale);

// What one element shows at the moment of drawing.
struct ElementState {
  bool shown = true;    // false while its draw flags carry DRAW_FLAG_SUPPRESS
  double value = 0;     // a needle's or icon's value; a slider's y value
  double x_value = 0;   // a slider's x value
};

// A bitmap by id, in the gauge's picture language; throws LoadError when it is missing.
using PictureSource = std::function<const Bitmap&(uint32_t id)>;

// Draws the element tree over the root's picture, which is drawn whole at its position and
// sets the canvas size (from 0,0 to the picture's far corner); other pictures leave their pure
// black pixels undrawn. `states` runs parallel to `elements`.
Image draw_gauge(std::span<const Element> elements, std::span<const ElementState> states,
                 const PictureSource& picture);

}  // namespace host
