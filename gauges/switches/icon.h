// What the icon gauges share: the icon record builder and the click handler that fires one key
// event. The toggle switches, the magneto pair and the gear lever are made of these; the flap
// lever fires its steps with the click handler.
#pragma once

#include "frame/gauge.h"

// Every icon of these gauges: two pictures, shown in the host's display mode 3.
inline constexpr uint32_t ICON_DISPLAY_MODE = 3;
inline constexpr uint32_t ICON_PICTURE_COUNT = 2;

// What an icon holds, by name; a field left out takes the value given here.
struct IconFields {
  uint32_t bitmap = 0;                       // picture 0; picture 1 is the next id up
  int32_t x = 0;                             // where both pictures are drawn
  int32_t y = 0;
  uint32_t variable = 0;                     // the host variable the icon shows
  ValueCallback value_callback = bound_value;
  ElementHeader** children = nullptr;        // the element drawn over this one, then 0
  FailureEntry* failures = nullptr;
};

// An icon of a version-800 gauge: pictures `bitmap` (shown for a value that selects 0) and
// `bitmap` + 1, showing the host variable through the value callback.
constexpr IconElement icon_element(const IconFields& f) {
  IconElement icon{};
  icon.header = element_header(
      {.kind = KIND_ICON, .bitmap = f.bitmap, .x = f.x, .y = f.y, .children = f.children, .failures = f.failures});
  icon.variable = bound_variable(f.variable);
  icon.variable_callback = nullptr;
  icon.display_mode = ICON_DISPLAY_MODE;
  icon.picture_count = ICON_PICTURE_COUNT;
  icon.value_callback = f.value_callback;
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
