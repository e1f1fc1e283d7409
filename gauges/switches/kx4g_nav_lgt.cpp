// kx4g_nav_lgt: the navigation light switch, on 68 x 132 pictures.
#include "switch_gauge.h"

constexpr SwitchRow switch_row = {
    .name = "kx4g_nav_lgt",
    .variable = 619,
    .key_event = 0x1034B,  // 66379
    .icon = {.x = 0, .y = 0},
    .area = {.x = 2, .y = 1, .width = 62, .height = 127},  // columns 2-63, rows 1-127
};

#include "switch_gauge_records.h"
