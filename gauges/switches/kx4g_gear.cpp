// kx4g_gear: the landing-gear lever. Two icons follow one host variable: the handle knob (up
// or down) and the gear lamps (red or green lit), their pictures pairing by index. A click on
// the upper part of the gauge fires the gear-up event, on the lower part the gear-down event.
#include "icon.h"

inline constexpr uint32_t GEAR_LEVER_VAR = 331;
inline constexpr uint32_t GEAR_RAISE = 66079;  // 0x1021F
inline constexpr uint32_t GEAR_LOWER = 66080;  // 0x10220
static_assert(GEAR_RAISE == 0x1021F && GEAR_LOWER == 0x10220);

namespace {
constexpr PointerHandler gear_up_click = switch_click<GEAR_RAISE>;
constexpr PointerHandler gear_down_click = switch_click<GEAR_LOWER>;
}  // namespace

extern "C" {

// ---------------------------------------------------------------- elements: background, handle, lamps

constinit FailureEntry gear_background_failures[] = {FAILURE_LIST_END};
constinit FailureEntry gear_handle_icon_failures[] = {FAILURE_LIST_END};
constinit FailureEntry gear_lamp_icon_failures[] = {FAILURE_LIST_END};

// Pictures 0x1200 / 0x1201: the red lens lit / the green lens lit.
constinit IconElement gear_lamp_icon = icon_element({
    .bitmap = 0x1200, .x = 0, .y = 0, .variable = GEAR_LEVER_VAR, .failures = gear_lamp_icon_failures});
constinit ElementHeader* gear_handle_icon_children[] = {&gear_lamp_icon.header, nullptr};

// Pictures 0x1100 / 0x1101: the handle up / down.
constinit IconElement gear_handle_icon = icon_element({
    .bitmap = 0x1100, .x = 0, .y = 0, .variable = GEAR_LEVER_VAR,
    .children = gear_handle_icon_children, .failures = gear_handle_icon_failures});
constinit ElementHeader* gear_background_children[] = {&gear_handle_icon.header, nullptr};

constinit StaticImageElement gear_background = background_image(gear_background_children, gear_background_failures);
constinit ElementHeader* gear_root_cell = &gear_background.header;

// ---------------------------------------------------------------- mouse areas

// The two areas share rows 61-62, where the upper one, first in the list, is meant to win; the
// lower one reaches below the 124-row bitmaps. The upper area names no pointer shape.
constinit MouseArea gear_mouse_areas[] = {
    area_group_begin(),
    area_child({.x = 1, .y = 1, .width = 153, .height = 62, .cursor = POINTER_NONE, .event_mask = MASK_CLICK,
                .handler = gear_up_click}),    // columns 1-153, rows 1-62
    area_child({.x = 0, .y = 61, .width = 154, .height = 122, .cursor = POINTER_LOWER, .event_mask = MASK_CLICK,
                .handler = gear_down_click}),  // columns 0-153, rows 61-182
    area_group_end(),
    area_list_end(),
};

constinit GaugeHeader gauge_header = gauge_header_800("kx4g_gear", &gear_root_cell, gear_mouse_areas);

}  // extern "C"
