// The two manifold-pressure needles of kx4g_dual_MP: one pivot, one scale (0 to 40 in. Hg
// clockwise over the top); their tables differ by a pixel and in the end value.
#pragma once

#include "needle_place.h"

//                                             position  offset   table entry 0      table entry 1          reads
inline constexpr NeedlePlace right_mp_place = {128, 128, 34, 8, {{61, 196, 0.0}, {194, 195, 42060.0}}, {0.0, 40.0}};
inline constexpr NeedlePlace left_mp_place  = {128, 128, 34, 8, {{60, 197, 0.0}, {195, 194, 42000.0}}, {0.0, 40.0}};
