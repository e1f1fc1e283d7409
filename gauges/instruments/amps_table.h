// The ammeter needle of kx4g_amps_1: scale 0 to 100 clockwise over the top.
#pragma once

#include "needle_place.h"

//                                           position  offset   table entry 0     table entry 1        reads
inline constexpr NeedlePlace amps_place = {150, 150, 10, 8, {{67, 123, 0.0}, {234, 123, 100.0}}, {0.0, 100.0}};
