// Builders for the needle gauges' records: a needle element and its two-entry table, from the
// needle's place (pivot, picture offset, table points) and the gauge's own choices.
#pragma once

#include "frame/gauge.h"
#include "needle_place.h"

constexpr NonlinearityEntry table_entry(const TablePoint& point) {
  NonlinearityEntry e{};
  e.x = point.x;
  e.y = point.y;
  e.value = point.value;
  return e;
}

// What a needle holds, by name; a field left out takes the value given here.
struct NeedleFields {
  uint32_t bitmap = 0;                         // bitmap resource id of the needle's picture
  NeedlePlace place = {};                      // its pivot, picture offset and table points
  uint32_t variable = 0;                       // the host variable it shows
  NonlinearityEntry* table = nullptr;          // two entries, made from the place's points
  ValueCallback value_callback = bound_value;  // what it shows of the variable
  uint32_t draw_flags = DRAW_FLAGS_800;
  ElementHeader** children = nullptr;          // the element drawn over this one, then 0
  FailureEntry* failures = nullptr;
};

// A version-800 needle: its picture turned about the place's pivot, showing the host variable
// through the value callback and the two-entry table.
constexpr NeedleElement needle(const NeedleFields& f) {
  NeedleElement n{};
  n.header = element_header({.kind = KIND_NEEDLE, .bitmap = f.bitmap, .x = f.place.position_x,
                             .y = f.place.position_y, .offset_x = f.place.offset_x, .offset_y = f.place.offset_y,
                             .draw_flags = f.draw_flags, .children = f.children, .failures = f.failures});
  n.variable = bound_variable(f.variable);
  n.table = f.table;
  n.table_count = 2;
  n.value_callback = f.value_callback;
  return n;
}
