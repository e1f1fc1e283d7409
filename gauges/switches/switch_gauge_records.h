// The records of a single toggle switch, built from the plug-in's `switch_row` (see
// switch_gauge.h). Included once, by the plug-in's own source, after its row.
#pragma once

#include "switch_gauge.h"

static_assert(switch_row.name != nullptr, "a switch row names its gauge");
static_assert(switch_row.key_event >= 0x10000, "key event ids start at 0x10000");
static_assert(switch_row.area.width > 0 && switch_row.area.height > 0, "a switch's click area is not empty");

extern "C" {

constinit FailureEntry switch_background_failures[] = {FAILURE_LIST_END};
constinit FailureEntry switch_icon_failures[] = {FAILURE_LIST_END};

// The lever: picture 0x1100 down at OFF, 0x1101 up at ON.
constinit IconElement switch_icon = icon_element({
    .bitmap = 0x1100, .x = switch_row.icon.x, .y = switch_row.icon.y, .variable = switch_row.variable,
    .value_callback = switch_row.value_callback, .failures = switch_icon_failures});

constinit ElementHeader* switch_background_children[] = {&switch_icon.header, nullptr};
constinit StaticImageElement switch_background = background_image(switch_background_children, switch_background_failures);
constinit ElementHeader* switch_root_cell = &switch_background.header;

constinit MouseArea switch_mouse_areas[] = {
    area_group_begin(),
    area_child({.x = switch_row.area.x, .y = switch_row.area.y, .width = switch_row.area.width,
                .height = switch_row.area.height, .cursor = POINTER_ACTION, .event_mask = MASK_CLICK,
                .handler = switch_click<switch_row.key_event>}),
    area_group_end(),
    area_list_end(),
};

constinit GaugeHeader gauge_header = gauge_header_800(switch_row.name, &switch_root_cell, switch_mouse_areas);

}  // extern "C"
