// The airspeed needle of kx4_airspeed: scale 40 to 260 knots clockwise almost all the way round.
// Entry 0 (30 knots) lies in the unpainted gap just before the 40 mark.
#pragma once

#include "needle_place.h"

//                                              position  offset   table entry 0     table entry 1        reads
inline constexpr NeedlePlace airspeed_place = {128, 129, 35, 7, {{126, 43, 30.0}, {97, 43, 260.0}}, {30.0, 260.0}};
