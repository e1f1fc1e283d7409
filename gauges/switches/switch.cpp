// One single toggle switch: a background and one icon over it, one click area. Compiled once
// per switch plug-in with SWITCH naming its row of the switch table.
#include "switch_table.h"

#ifndef SWITCH
#error "SWITCH must name a row of the switch table"
#endif

namespace {
constexpr const SwitchRow& row = switches::SWITCH;
}

extern "C" {

constinit FailureEntry switch_background_failures[] = {{0, 0, 0}};
constinit FailureEntry switch_icon_failures[] = {{0, 0, 0}};

// The lever: picture 0x1100 down at OFF, 0x1101 up at ON.
constinit IconElement switch_icon =
    icon_element(0x1100, row.icon_x, row.icon_y, nullptr, switch_icon_failures, row.variable, row.value_callback);

constinit ElementHeader* switch_background_children[] = {&switch_icon.header, nullptr};
constinit StaticImageElement switch_background = background_image(switch_background_children, switch_background_failures);
constinit ElementHeader* switch_root_cell = &switch_background.header;

constinit MouseArea switch_mouse_areas[] = {
    area_group_begin(),
    area_child(row.area_x, row.area_y, row.area_width, row.area_height, POINTER_ACTION, MASK_CLICK, row.click),
    area_group_end(),
    area_list_end(),
};

constinit GaugeHeader gauge_header = gauge_header_800(row.name, &switch_root_cell, switch_mouse_areas);

}  // extern "C"
