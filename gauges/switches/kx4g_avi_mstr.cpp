// kx4g_avi_mstr: the avionics master switch, on 80 x 135 pictures.
#include "switch_gauge.h"

constexpr SwitchRow switch_row = {
    .name = "kx4g_avi_mstr",
    .variable = 773,
    .key_event = 0x102F5,  // 66293
    .icon = {.x = 0, .y = 1},
    .area = {.x = 3, .y = 1, .width = 74, .height = 132},  // columns 3-76, rows 1-132
};

#include "switch_gauge_records.h"
