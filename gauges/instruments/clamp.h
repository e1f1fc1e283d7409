// The clamping value callbacks: one routine, instantiated once per pair of bounds. Each bound
// is held once as a 32-bit float, against which the value is compared, and once as a 64-bit
// float, which replaces an out-of-range value.
#pragma once

#include "frame/gauge.h"

inline constexpr double CHT_VALUE_MIN = 459.0;
inline constexpr double CHT_VALUE_MAX = 1059.0;
inline constexpr double AIRSPEED_VALUE_MIN = 30.0;
inline constexpr double AIRSPEED_VALUE_MAX = 260.0;
inline constexpr double AMPS_VALUE_MIN = -100.0;
inline constexpr double AMPS_VALUE_MAX = 100.0;

struct ClampBounds {
  float upper_f32;
  double upper_f64;
  float lower_f32;
  double lower_f64;
};

constexpr ClampBounds clamp_bounds(double lower, double upper) {
  return {static_cast<float>(upper), upper, static_cast<float>(lower), lower};
}

inline constexpr ClampBounds cht_bounds = clamp_bounds(CHT_VALUE_MIN, CHT_VALUE_MAX);
inline constexpr ClampBounds airspeed_bounds = clamp_bounds(AIRSPEED_VALUE_MIN, AIRSPEED_VALUE_MAX);
inline constexpr ClampBounds amps_bounds = clamp_bounds(AMPS_VALUE_MIN, AMPS_VALUE_MAX);

// Every bound is a whole number, exact in both widths.
static_assert(cht_bounds.lower_f32 == cht_bounds.lower_f64 && cht_bounds.upper_f32 == cht_bounds.upper_f64);
static_assert(airspeed_bounds.lower_f32 == airspeed_bounds.lower_f64 &&
              airspeed_bounds.upper_f32 == airspeed_bounds.upper_f64);
static_assert(amps_bounds.lower_f32 == amps_bounds.lower_f64 && amps_bounds.upper_f32 == amps_bounds.upper_f64);

// Returns the needle's bound value (element byte 72) held to the bounds. The upper test comes
// first; a value equal to a bound passes, and a NaN, failing both tests, comes back as the
// lower bound.
template <const ClampBounds& bounds>
double GAUGE_CALL clamped_value(ElementHeader* needle) {
  double v = reinterpret_cast<VariableElement*>(needle)->variable.value;
  if (v > static_cast<double>(bounds.upper_f32)) v = bounds.upper_f64;
  if (!(v >= static_cast<double>(bounds.lower_f32))) v = bounds.lower_f64;
  return v;
}
