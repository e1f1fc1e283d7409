// The voltmeter needle of kx4g_volts: scale 0 to 30 over the top half, 9 o'clock to 3 o'clock.
#pragma once

#include "needle_place.h"

//                                            position  offset   table entry 0     table entry 1       reads
inline constexpr NeedlePlace volts_place = {150, 150, 27, 9, {{68, 150, 0.0}, {234, 150, 30.0}}, {0.0, 30.0}};
