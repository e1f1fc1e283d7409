// kx4g_start_left: the left starter switch, on 68 x 125 pictures.
#include "switch_gauge.h"

constexpr SwitchRow switch_row = {
    .name = "kx4g_start_left",
    .variable = 563,
    .key_event = 0x102FC,  // 66300
    .icon = {.x = 0, .y = 1},
    .area = {.x = 2, .y = 1, .width = 63, .height = 120},  // columns 2-64, rows 1-120
};

#include "switch_gauge_records.h"
