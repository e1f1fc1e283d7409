// kx4g_lft_fuelpump: the left fuel pump switch, on 68 x 125 pictures.
#include "switch_gauge.h"

constexpr SwitchRow switch_row = {
    .name = "kx4g_lft_fuelpump",
    .variable = 891,
    .key_event = 0x10324,  // 66340
    .icon = {.x = 0, .y = 0},
    .area = {.x = 0, .y = 1, .width = 65, .height = 121},  // columns 0-64, rows 1-121
};

#include "switch_gauge_records.h"
