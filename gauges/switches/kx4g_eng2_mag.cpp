// Engine 2's magnetos: two toggle switches on one gauge, the left over the right in the chain,
// each with its own click area. The left switch fires the higher event number.
#include "icon.h"

namespace {
constexpr PointerHandler left_magneto_switch_click = switch_click<0x1018F>;   // 65935
constexpr PointerHandler right_magneto_switch_click = switch_click<0x1018E>;  // 65934
}  // namespace

extern "C" {

constinit FailureEntry magneto_background_failures[] = {{0, 0, 0}};
constinit FailureEntry left_magneto_icon_failures[] = {{0, 0, 0}};
constinit FailureEntry right_magneto_icon_failures[] = {{0, 0, 0}};

// Pictures 0x1200 / 0x1201: the right lever down / up.
constinit IconElement right_magneto_icon = icon_element(0x1200, 0, 1, nullptr, right_magneto_icon_failures, 439);
constinit ElementHeader* left_magneto_icon_children[] = {&right_magneto_icon.header, nullptr};

// Pictures 0x1100 / 0x1101: the left lever down / up.
constinit IconElement left_magneto_icon =
    icon_element(0x1100, 0, 1, left_magneto_icon_children, left_magneto_icon_failures, 438);
constinit ElementHeader* magneto_background_children[] = {&left_magneto_icon.header, nullptr};

constinit StaticImageElement magneto_background =
    background_image(magneto_background_children, magneto_background_failures);
constinit ElementHeader* magneto_root_cell = &magneto_background.header;

constinit MouseArea magneto_mouse_areas[] = {
    area_group_begin(),
    area_child(0, 1, 75, 131, POINTER_ACTION, MASK_CLICK, left_magneto_switch_click),
    area_child(82, 6, 74, 127, POINTER_ACTION, MASK_CLICK, right_magneto_switch_click),
    area_group_end(),
    area_list_end(),
};

constinit GaugeHeader gauge_header = gauge_header_800("kx4g_eng2_mag", &magneto_root_cell, magneto_mouse_areas);

}  // extern "C"
