// The single toggle switch, one design for twelve plug-ins: a background, one icon over it
// showing a host variable (lever down at OFF, up at ON) and one click area that fires the
// switch's key event. Each plug-in's source defines its row, `switch_row`, and then includes
// switch_gauge_records.h, which holds the records built from it.
#pragma once

#include "icon.h"

struct SwitchRow {
  const char* name = nullptr;  // gauge name, the plug-in's file name without .gau
  uint32_t variable = 0;       // host variable the icon shows
  uint32_t key_event = 0;      // fired with 0 by a click in the area
  struct {
    int32_t x = 0;
    int32_t y = 0;
  } icon;                      // where both pictures are drawn
  struct {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
  } area;                      // the click area, gauge pixels
  ValueCallback value_callback = bound_value;  // what the icon shows of the variable
};
