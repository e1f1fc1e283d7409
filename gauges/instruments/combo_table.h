// The three needles of the engine gauges kx4g_R_engine3_combo and kx4g_3_combo: fuel pressure
// (0 to 30, counter-clockwise up the right side, hence the negative end value), oil pressure
// (0 to 150, clockwise up the left side) and oil temperature (0 to 250 over the top).
#pragma once

#include "needle_place.h"

//                                                 position  offset   table entry 0      table entry 1         reads
inline constexpr NeedlePlace fuel_press_place = {145, 163, 14, 6, {{145, 226, 0.0}, {173, 114, -4320.0}}, {0.0, 30.0}};
inline constexpr NeedlePlace oil_press_place  = {114, 162, 14, 6, {{111, 219, 0.0}, {83, 113, 21600.0}},  {0.0, 150.0}};
inline constexpr NeedlePlace oil_temp_place   = {128, 108, 5, 5,  {{85, 53, 459.0}, {192, 74, 659.0}},    {50.0, 250.0}};
