// kx4g_start_right: the right starter switch, on 68 x 125 pictures.
#include "switch_gauge.h"

constexpr SwitchRow switch_row = {
    .name = "kx4g_start_right",
    .variable = 573,
    .key_event = 0x102FD,  // 66301
    .icon = {.x = 0, .y = 0},
    .area = {.x = 1, .y = 1, .width = 64, .height = 121},  // columns 1-64, rows 1-121
};

#include "switch_gauge_records.h"
