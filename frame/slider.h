// The slider record builder that every slider gauge uses: the engine levers and the flap lever.
#pragma once

#include "gauge.h"

// What a slider that moves only up and down holds, by name; a field left out takes the value
// given here.
struct VerticalSliderFields {
  uint32_t bitmap = 0;                 // bitmap resource id of the moving picture
  int32_t x = 0;                       // where the picture lies at value 0
  int32_t y = 0;
  uint32_t y_variable = 0;             // the host variable that moves it
  double y_scale = 0.0;                // pixels per unit of the variable's value
  ElementHeader** children = nullptr;  // the element drawn over this one, then 0
  FailureEntry* failures = nullptr;
};

// A slider that moves only up and down: its picture placed at x, y and moved by the y
// variable's value times y_scale pixels; the x half binds no variable (id 0, scale 0.0).
// x_value_callback bound_value, y_value_callback y_bound_value.
constexpr SliderElement vertical_slider(const VerticalSliderFields& f) {
  SliderElement s{};
  s.header = element_header(
      {.kind = KIND_SLIDER, .bitmap = f.bitmap, .x = f.x, .y = f.y, .children = f.children, .failures = f.failures});
  s.x_variable = bound_variable(0);
  s.x_variable_callback = nullptr;
  s.x_scale = 0.0;
  s.y_variable = bound_variable(f.y_variable);
  s.y_variable_callback = nullptr;
  s.y_scale = f.y_scale;
  s.x_value_callback = bound_value;
  s.y_value_callback = y_bound_value;
  return s;
}
