// Engine 2's magnetos: two toggle switches on one gauge, the left over the right in the chain,
// each with its own click area. The left switch fires the higher event number.
#include "icon.h"

inline constexpr uint32_t LEFT_MAGNETO_VAR = 438;
inline constexpr uint32_t RIGHT_MAGNETO_VAR = 439;
inline constexpr uint32_t LEFT_MAGNETO_TOGGLE = 65935;   // 0x1018F
inline constexpr uint32_t RIGHT_MAGNETO_TOGGLE = 65934;  // 0x1018E
static_assert(LEFT_MAGNETO_TOGGLE == 0x1018F && RIGHT_MAGNETO_TOGGLE == 0x1018E);

namespace {
constexpr PointerHandler left_magneto_switch_click = switch_click<LEFT_MAGNETO_TOGGLE>;
constexpr PointerHandler right_magneto_switch_click = switch_click<RIGHT_MAGNETO_TOGGLE>;
}  // namespace

extern "C" {

constinit FailureEntry magneto_background_failures[] = {FAILURE_LIST_END};
constinit FailureEntry left_magneto_icon_failures[] = {FAILURE_LIST_END};
constinit FailureEntry right_magneto_icon_failures[] = {FAILURE_LIST_END};

// Pictures 0x1200 / 0x1201: the right lever down / up.
constinit IconElement right_magneto_icon = icon_element({
    .bitmap = 0x1200, .x = 0, .y = 1, .variable = RIGHT_MAGNETO_VAR, .failures = right_magneto_icon_failures});
constinit ElementHeader* left_magneto_icon_children[] = {&right_magneto_icon.header, nullptr};

// Pictures 0x1100 / 0x1101: the left lever down / up.
constinit IconElement left_magneto_icon = icon_element({
    .bitmap = 0x1100, .x = 0, .y = 1, .variable = LEFT_MAGNETO_VAR,
    .children = left_magneto_icon_children, .failures = left_magneto_icon_failures});
constinit ElementHeader* magneto_background_children[] = {&left_magneto_icon.header, nullptr};

constinit StaticImageElement magneto_background =
    background_image(magneto_background_children, magneto_background_failures);
constinit ElementHeader* magneto_root_cell = &magneto_background.header;

constinit MouseArea magneto_mouse_areas[] = {
    area_group_begin(),
    area_child({.x = 0, .y = 1, .width = 75, .height = 131, .cursor = POINTER_ACTION, .event_mask = MASK_CLICK,
                .handler = left_magneto_switch_click}),   // columns 0-74, rows 1-131
    area_child({.x = 82, .y = 6, .width = 74, .height = 127, .cursor = POINTER_ACTION, .event_mask = MASK_CLICK,
                .handler = right_magneto_switch_click}),  // columns 82-155, rows 6-132
    area_group_end(),
    area_list_end(),
};

constinit GaugeHeader gauge_header = gauge_header_800("kx4g_eng2_mag", &magneto_root_cell, magneto_mouse_areas);

}  // extern "C"
