// The slider record builder that every slider gauge uses: the engine levers and the flap lever.
#pragma once

#include "gauge.h"

// A slider that moves only up and down: its picture placed at x, y and moved by the y
// variable's value times y_scale pixels; the x half binds no variable (id 0, scale 0.0).
// x_value_callback bound_value, y_value_callback y_bound_value.
constexpr SliderElement vertical_slider(uint32_t bitmap_id, int32_t x, int32_t y, uint32_t y_variable_id,
                                        double y_scale, ElementHeader** children, FailureEntry* failures) {
  SliderElement s{};
  s.header = element_header(KIND_SLIDER, bitmap_id, x, y, children, failures);
  s.x_variable = bound_variable(0);
  s.x_variable_callback = nullptr;
  s.x_scale = 0.0;
  s.y_variable = bound_variable(y_variable_id);
  s.y_variable_callback = nullptr;
  s.y_scale = y_scale;
  s.x_value_callback = bound_value;
  s.y_value_callback = y_bound_value;
  return s;
}
