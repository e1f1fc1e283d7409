// The two cylinder-head needles of kx4g_cyl_temp: mirror-image scales 0 to 6 (x100 F) on the
// left and right edges. The left needle turns counter-clockwise, hence its negative end value.
#pragma once

#include "needle_place.h"

//                                              position  offset   table entry 0      table entry 1         reads
inline constexpr NeedlePlace left_cht_place  = {23, 129,  3, 6, {{84, 190, 459.0}, {84, 65, -1059.0}}, {0.0, 6.0}};
inline constexpr NeedlePlace right_cht_place = {230, 129, 4, 5, {{175, 190, 459.0}, {175, 65, 1059.0}}, {0.0, 6.0}};
