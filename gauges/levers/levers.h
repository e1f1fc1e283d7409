// What the throttle, propeller and mixture gauges share: the lever variables and key events,
// the rows and units that turn a pointer row into a lever value, the y scales and the lever
// areas. Each lever's slider is built with the frame's vertical_slider.
#pragma once

#include <bit>

#include "frame/slider.h"

// ---------------------------------------------------------------- host variables shown

inline constexpr uint32_t LEFT_THROTTLE_VAR = 128;
inline constexpr uint32_t RIGHT_THROTTLE_VAR = 163;
inline constexpr uint32_t LEFT_PROP_VAR = 129;
inline constexpr uint32_t RIGHT_PROP_VAR = 164;
inline constexpr uint32_t LEFT_MIXTURE_VAR = 130;
inline constexpr uint32_t RIGHT_MIXTURE_VAR = 165;

// ---------------------------------------------------------------- key events fired

inline constexpr uint32_t LEFT_THROTTLE_SET = 65820;   // 0x1011C
inline constexpr uint32_t RIGHT_THROTTLE_SET = 65821;  // 0x1011D
inline constexpr uint32_t LEFT_PROP_SET = 65923;       // 0x10183
inline constexpr uint32_t RIGHT_PROP_SET = 65924;      // 0x10184
inline constexpr uint32_t LEFT_MIXTURE_SET = 65919;    // 0x1017F
inline constexpr uint32_t RIGHT_MIXTURE_SET = 65920;   // 0x10180
static_assert(LEFT_THROTTLE_SET == 0x1011C && RIGHT_THROTTLE_SET == 0x1011D);
static_assert(LEFT_PROP_SET == 0x10183 && RIGHT_PROP_SET == 0x10184);
static_assert(LEFT_MIXTURE_SET == 0x1017F && RIGHT_MIXTURE_SET == 0x10180);

// ---------------------------------------------------------------- pointer row to lever value

// The row at which a lever's value is 0, and the value units per row above it.
inline constexpr int32_t THROTTLE_ZERO_ROW = 248;
inline constexpr int32_t THROTTLE_UNITS_PER_ROW = 66;
inline constexpr int32_t PROP_MIXTURE_ZERO_ROW = 225;
inline constexpr int32_t PROP_MIXTURE_UNITS_PER_ROW = 73;

// (zero_row - y) * units in 32-bit signed arithmetic. Neither the row nor the value is clamped:
// rows outside the areas (a drag leaves them) follow the same line. The sum and product are
// formed in unsigned words so that rows far out of range wrap as two's complement words do
// instead of overflowing.
constexpr int32_t lever_value(int32_t zero_row, int32_t units_per_row, int32_t y) {
  return static_cast<int32_t>((static_cast<uint32_t>(zero_row) - static_cast<uint32_t>(y)) *
                              static_cast<uint32_t>(units_per_row));
}
constexpr int32_t throttle_value(int32_t y) { return lever_value(THROTTLE_ZERO_ROW, THROTTLE_UNITS_PER_ROW, y); }
constexpr int32_t prop_mixture_value(int32_t y) {
  return lever_value(PROP_MIXTURE_ZERO_ROW, PROP_MIXTURE_UNITS_PER_ROW, y);
}
static_assert(throttle_value(0) == 16368 && throttle_value(247) == 66 && throttle_value(248) == 0);
static_assert(throttle_value(249) == -66 && throttle_value(-1) == 16434);
static_assert(prop_mixture_value(0) == 16425 && prop_mixture_value(199) == 1898);
static_assert(prop_mixture_value(225) == 0 && prop_mixture_value(226) == -73 && prop_mixture_value(-1) == 16498);

// The pointer row, read from the host's record at the moment of the call.
inline int32_t pointer_row(const PointerPosition* position) {
  return *static_cast<const volatile int32_t*>(&position->y);
}

// ---------------------------------------------------------------- y scales

// Pixels per unit of lever value: a lever travels 95 rows (the right mixture lever 90) upward
// over LEVER_FULL_SCALE units.
inline constexpr double LEVER_Y_SCALE = -95.0 / LEVER_FULL_SCALE;
inline constexpr double RIGHT_MIXTURE_Y_SCALE = -90.0 / LEVER_FULL_SCALE;
static_assert(LEVER_Y_SCALE == -0.00579833984375);
static_assert(RIGHT_MIXTURE_Y_SCALE == -0.0054931640625);
static_assert(std::bit_cast<uint64_t>(LEVER_Y_SCALE) == 0xBF77C00000000000ull);
static_assert(std::bit_cast<uint64_t>(RIGHT_MIXTURE_Y_SCALE) == 0xBF76800000000000ull);

// ---------------------------------------------------------------- records

// Every lever area: from row 0, the action pointer, a click that keeps calling while held.
inline constexpr uint32_t LEVER_AREA_MASK = MASK_CLICK | MASK_LEVER;
static_assert(LEVER_AREA_MASK == 0x20800000);
struct LeverAreaFields {
  int32_t x = 0;                     // the first column
  int32_t width = 0;
  int32_t height = 0;                // rows 0 .. height - 1
  PointerHandler handler = nullptr;  // called with the pointer at the click and every move while held
};
constexpr MouseArea lever_area(const LeverAreaFields& f) {
  return area_child({.x = f.x, .y = 0, .width = f.width, .height = f.height, .cursor = POINTER_ACTION,
                     .event_mask = LEVER_AREA_MASK, .handler = f.handler});
}
