// kx4g_lnd_lgt: the landing light switch, on 68 x 132 pictures.
#include "switch_gauge.h"

constexpr SwitchRow switch_row = {
    .name = "kx4g_lnd_lgt",
    .variable = 14,
    .key_event = 0x100D7,  // 65751
    .icon = {.x = 0, .y = 1},
    .area = {.x = 1, .y = 1, .width = 63, .height = 125},  // columns 1-63, rows 1-125
};

#include "switch_gauge_records.h"
