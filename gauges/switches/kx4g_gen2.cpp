// kx4g_gen2: the right generator switch, on 68 x 125 pictures.
#include "switch_gauge.h"

constexpr SwitchRow switch_row = {
    .name = "kx4g_gen2",
    .variable = 575,
    .key_event = 0x1033C,  // 66364
    .icon = {.x = 0, .y = 1},
    .area = {.x = 1, .y = 0, .width = 64, .height = 122},  // columns 1-64, rows 0-121
};

#include "switch_gauge_records.h"
