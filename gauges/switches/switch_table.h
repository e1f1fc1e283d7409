// The twelve single toggle switches. Each is one gauge with one icon and one click area, built
// from one row of this table by switch.cpp; the rows differ only in their data.
#pragma once

#include "icon.h"

extern "C" {
// The left generator's value callback: clamps the variable to 0..1, NaN to 0 (generator1_value.cpp).
double GAUGE_CALL generator1_switch_value(ElementHeader* element);
}

struct SwitchRow {
  const char* name;            // gauge name, the plug-in's file name without .gau
  uint32_t variable;           // host variable the icon shows
  uint32_t key_event;          // fired with 0 by a click in the area
  PointerHandler click;        // the switch's click handler
  int32_t icon_x, icon_y;      // where both pictures are drawn
  int32_t width, height;       // size of the background and of both pictures
  int32_t area_x, area_y, area_width, area_height;  // the click area, gauge pixels
  ValueCallback value_callback;
};

// One row per switch:
//  gauge, variable, key event, click handler, icon x, y, bitmap w, h, click area x, y, w, h, value callback
#define SWITCH_TABLE(ROW)                                                                                  \
  ROW(kx4g_stb_lgt,      11,  0x10018, strobe_switch_click,          1, 1, 68, 132, 3, 3, 62, 126, bound_value) \
  ROW(kx4g_pnl_lgt,      10,  0x100D6, panel_light_switch_click,     1, 1, 68, 132, 2, 1, 62, 122, bound_value) \
  ROW(kx4g_lnd_lgt,      14,  0x100D7, landing_light_switch_click,   0, 1, 68, 132, 1, 1, 63, 125, bound_value) \
  ROW(kx4g_bcn_lgt,      368, 0x102BF, beacon_switch_click,          0, 1, 68, 132, 3, 2, 61, 127, bound_value) \
  ROW(kx4g_nav_lgt,      619, 0x1034B, nav_light_switch_click,       0, 0, 68, 132, 2, 1, 62, 127, bound_value) \
  ROW(kx4g_avi_mstr,     773, 0x102F5, avionics_master_switch_click, 0, 1, 80, 135, 3, 1, 74, 132, bound_value) \
  ROW(kx4g_gen1,         565, 0x1033B, generator1_switch_click,      0, 0, 68, 125, 4, 0, 58, 117,             \
      generator1_switch_value)                                                                            \
  ROW(kx4g_gen2,         575, 0x1033C, generator2_switch_click,      0, 1, 68, 125, 1, 0, 64, 122, bound_value) \
  ROW(kx4g_start_left,   563, 0x102FC, left_starter_switch_click,    0, 1, 68, 125, 2, 1, 63, 120, bound_value) \
  ROW(kx4g_start_right,  573, 0x102FD, right_starter_switch_click,   0, 0, 68, 125, 1, 1, 64, 121, bound_value) \
  ROW(kx4g_lft_fuelpump, 891, 0x10324, left_fuel_pump_switch_click,  0, 0, 68, 125, 0, 1, 65, 121, bound_value) \
  ROW(kx4g_rt_fuelpump,  892, 0x10325, right_fuel_pump_switch_click, 0, 1, 68, 125, 1, 0, 64, 122, bound_value)

namespace switches {
// Each row gives its click handler a name and its data a constant named after the gauge. Only
// the row a plug-in selects is used in it, so each plug-in holds one handler and one row.
#define SWITCH_DEFINE_ROW(gauge, variable, key_event, click, ix, iy, w, h, ax, ay, aw, ah, value_callback) \
  inline constexpr PointerHandler click = switch_click<key_event>;                                         \
  inline constexpr SwitchRow gauge = {#gauge, variable, key_event, click, ix, iy, w, h,                    \
                                      ax, ay, aw, ah, value_callback};
SWITCH_TABLE(SWITCH_DEFINE_ROW)
#undef SWITCH_DEFINE_ROW
}  // namespace switches
