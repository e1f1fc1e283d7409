// The radar altimeter's places and scale, as plain constant data. The plug-in's records and the
// painter's dial both read these numbers, so that every table point lies on its painted tick and
// the knob and lamp are painted where the areas and the lamp element are. No frame header is
// included: the painter is a native program that shares only this data.
#pragma once

#include "../instruments/needle_place.h"

// Both needles turn about the dial centre, gauge pixels (the dial is drawn at 0,0).
inline constexpr int RADALT_CENTRE_X = 151;
inline constexpr int RADALT_CENTRE_Y = 151;

// The pivot inside each needle picture.
inline constexpr int HEIGHT_NEEDLE_OFFSET_X = 0;
inline constexpr int HEIGHT_NEEDLE_OFFSET_Y = 5;
inline constexpr int DH_MARKER_OFFSET_X = -115;  // the marker rides the rim, left of its picture
inline constexpr int DH_MARKER_OFFSET_Y = 11;

// The scale, clockwise from just left of the top: height in feet at each point. Both needles
// carry a table of their own with these eleven points.
inline constexpr int RADALT_TABLE_COUNT = 11;
inline constexpr TablePoint RADALT_TABLE[RADALT_TABLE_COUNT] = {
    //  x    y   feet
    {138, 24, 0.0},     {188, 29, 50.0},    {222, 45, 100.0},  {268, 100, 200.0},
    {275, 172, 300.0},  {242, 236, 400.0},  {180, 273, 500.0}, {126, 274, 1000.0},
    {77, 252, 1500.0},  {40, 211, 2000.0},  {24, 151, 2500.0},
};

// The DH lamp's place on the dial (its picture is 29 x 29).
inline constexpr int DH_LAMP_X = 84;
inline constexpr int DH_LAMP_Y = 48;
inline constexpr int DH_LAMP_SIZE = 29;

// The decision-height knob's two halves: the left lowers, the right raises; column 33 between
// them belongs to neither.
struct KnobArea {
  int x, y, width, height;
};
inline constexpr KnobArea DH_DECREASE_AREA = {2, 236, 31, 53};
inline constexpr KnobArea DH_INCREASE_AREA = {34, 236, 31, 53};
