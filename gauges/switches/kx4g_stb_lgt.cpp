// kx4g_stb_lgt: the strobe light switch, on 68 x 132 pictures.
#include "switch_gauge.h"

constexpr SwitchRow switch_row = {
    .name = "kx4g_stb_lgt",
    .variable = 11,
    .key_event = 0x10018,  // 65560
    .icon = {.x = 1, .y = 1},
    .area = {.x = 3, .y = 3, .width = 62, .height = 126},  // columns 3-64, rows 3-128
};

#include "switch_gauge_records.h"
