// kx4g_rt_fuelpump: the right fuel pump switch, on 68 x 125 pictures.
#include "switch_gauge.h"

constexpr SwitchRow switch_row = {
    .name = "kx4g_rt_fuelpump",
    .variable = 892,
    .key_event = 0x10325,  // 66341
    .icon = {.x = 0, .y = 1},
    .area = {.x = 1, .y = 0, .width = 64, .height = 122},  // columns 1-64, rows 0-121
};

#include "switch_gauge_records.h"
