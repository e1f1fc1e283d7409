// Builders for the needle gauges' records: a needle element and its two-entry table, from the
// needle's place (pivot, picture offset, table points) and the gauge's own choices.
#pragma once

#include "frame/gauge.h"
#include "needle_place.h"

// The end entry of a failure list: every element of a needle gauge has a list holding only it.
inline constexpr FailureEntry FAILURE_LIST_END = {0, 0, 0};

constexpr NonlinearityEntry table_entry(const TablePoint& point) {
  NonlinearityEntry e{};
  e.x = point.x;
  e.y = point.y;
  e.value = point.value;
  return e;
}

// A version-800 needle: picture `bitmap_id` turned about the place's pivot, showing host
// variable `variable` through `value_callback` and the two-entry `table`.
constexpr NeedleElement needle(uint32_t bitmap_id, const NeedlePlace& place, uint32_t variable,
                               NonlinearityEntry* table, ValueCallback value_callback, uint32_t draw_flags,
                               ElementHeader** children, FailureEntry* failures) {
  NeedleElement n{};
  n.header = element_header(KIND_NEEDLE, bitmap_id, place.position_x, place.position_y, children, failures,
                            draw_flags, place.offset_x, place.offset_y);
  n.variable = bound_variable(variable);
  n.table = table;
  n.table_count = 2;
  n.value_callback = value_callback;
  return n;
}
