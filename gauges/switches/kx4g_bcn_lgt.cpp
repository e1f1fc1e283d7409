// kx4g_bcn_lgt: the beacon switch, on 68 x 132 pictures.
#include "switch_gauge.h"

constexpr SwitchRow switch_row = {
    .name = "kx4g_bcn_lgt",
    .variable = 368,
    .key_event = 0x102BF,  // 66239
    .icon = {.x = 0, .y = 1},
    .area = {.x = 3, .y = 2, .width = 61, .height = 127},  // columns 3-63, rows 2-128
};

#include "switch_gauge_records.h"
