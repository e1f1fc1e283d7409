// kx4g_pnl_lgt: the panel light switch, on 68 x 132 pictures.
#include "switch_gauge.h"

constexpr SwitchRow switch_row = {
    .name = "kx4g_pnl_lgt",
    .variable = 10,
    .key_event = 0x100D6,  // 65750
    .icon = {.x = 1, .y = 1},
    .area = {.x = 2, .y = 1, .width = 62, .height = 122},  // columns 2-63, rows 1-122
};

#include "switch_gauge_records.h"
