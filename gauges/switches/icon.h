// What the icon gauges share: the icon record builder and the click handler that fires one key
// event. The toggle switches, the magneto pair and the gear lever are made of these; the flap
// lever fires its steps with the click handler.
#pragma once

#include "frame/gauge.h"

// An icon of a version-800 gauge: pictures `bitmap_id` (shown for a value that selects 0) and
// `bitmap_id` + 1, placed at x, y, showing host variable `variable_id` through `value_callback`.
constexpr IconElement icon_element(uint32_t bitmap_id, int32_t x, int32_t y, ElementHeader** children,
                                   FailureEntry* failures, uint32_t variable_id,
                                   ValueCallback value_callback = bound_value) {
  IconElement icon{};
  icon.header = element_header(KIND_ICON, bitmap_id, x, y, children, failures);
  icon.variable = bound_variable(variable_id);
  icon.variable_callback = nullptr;
  icon.display_mode = ICON_DISPLAY_MODE;
  icon.picture_count = ICON_PICTURE_COUNT;
  icon.value_callback = value_callback;
  return icon;
}

// A click on a switch: fires its key event with the value 0 and returns 0. Neither argument is
// read, and the host's result is ignored; the picture changes only when the host changes the
// variable. One instantiation per key event, named after the switch it serves.
template <uint32_t KEY_EVENT>
uint32_t GAUGE_CALL switch_click(PointerPosition* /*position*/, uint32_t /*unused*/) {
  fire_key_event(KEY_EVENT, 0);
  return 0;
}
