// The flap position indicator's places and scale, as plain constant data. The plug-in's records
// and the painter's dial both read these numbers, so that every table point lies on the outer
// end of its painted tick. No frame header is included: the painter is a native program that
// shares only this data.
#pragma once

#include "../instruments/needle_place.h"

// The dial is drawn at 9,0 on the gauge; the needle turns about 88,102 (gauge pixels).
inline constexpr int FLAP_DIAL_X = 9;
inline constexpr int FLAP_DIAL_Y = 0;
inline constexpr int FLAP_PIVOT_X = 88;
inline constexpr int FLAP_PIVOT_Y = 102;
// The pivot inside the needle picture.
inline constexpr int FLAP_NEEDLE_OFFSET_X = 15;
inline constexpr int FLAP_NEEDLE_OFFSET_Y = 15;

// The scale, clockwise from a little above the pivot's height on the right: flap degrees at each
// point. The points are the outer ends of the first, third to seventh and ninth of the dial's
// nine ticks, measured in the dial picture's own pixels.
inline constexpr int FLAP_TABLE_COUNT = 7;
inline constexpr TablePoint FLAP_TABLE[FLAP_TABLE_COUNT] = {
    //  x    y   degrees
    {252, 85, 0.0},   {244, 135, 10.0}, {234, 172, 20.0}, {206, 198, 30.0},
    {179, 231, 40.0}, {142, 242, 50.0}, {95, 255, 60.0},
};
