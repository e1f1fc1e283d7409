// A test plug-in for the host's value, hit-test and drawing rules: the version-800 frame with
// a needle, an icon and a slider chained under the background, all on the frame's shared
// value callbacks, and mouse areas that overlap, follow the pointer and nest in a group. Its
// handlers fire key events that carry the pointer position they were given.
#include "frame/gauge.h"
#include "gauges/switches/icon.h"

extern "C" {

uint32_t GAUGE_CALL values_click(PointerPosition* position, uint32_t) {
  fire_key_event(0x10001, position->x * 1000 + position->y);
  return 1;
}
uint32_t GAUGE_CALL values_lever(PointerPosition* position, uint32_t) {
  fire_key_event(0x10002, position->x * 1000 + position->y);
  return 2;
}
uint32_t GAUGE_CALL values_strip(PointerPosition* position, uint32_t) {
  fire_key_event(0x10003, position->x * 1000 + position->y);
  return 3;
}
uint32_t GAUGE_CALL values_group(PointerPosition* position, uint32_t) {
  fire_key_event(0x10004, position->x * 1000 + position->y);
  return 4;
}

constinit FailureEntry values_background_failures[] = {{0, 0, 0}};
constinit FailureEntry values_needle_failures[] = {{0, 0, 0}};
constinit FailureEntry values_icon_failures[] = {{0, 0, 0}};
constinit FailureEntry values_slider_failures[] = {{0, 0, 0}};

// The needle turns about (16, 16): value 0 points right, value 100 straight down.
constinit NonlinearityEntry values_needle_table[] = {{26, 16, 0.0, {0, 0}}, {16, 26, 100.0, {0, 0}}};

constexpr SliderElement values_slider_record() {
  SliderElement s{};
  s.header = element_header(KIND_SLIDER, 0x1300, 26, 2, nullptr, values_slider_failures);
  s.x_variable = bound_variable(4);
  s.x_scale = 2.0 / LEVER_FULL_SCALE;
  s.y_variable = bound_variable(3);
  s.y_scale = 10.0 / LEVER_FULL_SCALE;
  s.x_value_callback = bound_value;
  s.y_value_callback = y_bound_value;
  return s;
}
constinit SliderElement values_slider = values_slider_record();
constinit ElementHeader* values_icon_children[] = {&values_slider.header, nullptr};

constexpr IconElement values_icon_record() {
  IconElement i{};
  i.header = element_header(KIND_ICON, 0x1200, 2, 2, values_icon_children, values_icon_failures);
  i.variable = bound_variable(2);
  i.display_mode = ICON_DISPLAY_MODE;
  i.picture_count = ICON_PICTURE_COUNT;
  i.value_callback = bound_value;
  return i;
}
constinit IconElement values_icon = values_icon_record();
constinit ElementHeader* values_needle_children[] = {&values_icon.header, nullptr};

constexpr NeedleElement values_needle_record() {
  NeedleElement n{};
  n.header = element_header(KIND_NEEDLE, 0x1100, 16, 16, values_needle_children, values_needle_failures,
                            DRAW_FLAGS_800, 1, 1);
  n.variable = bound_variable(1);
  n.table = values_needle_table;
  n.table_count = 2;
  n.value_callback = bound_value;
  return n;
}
constinit NeedleElement values_needle = values_needle_record();
constinit ElementHeader* values_background_children[] = {&values_needle.header, nullptr};

constinit StaticImageElement values_background = background_image(values_background_children, values_background_failures);
constinit ElementHeader* values_root_cell = &values_background.header;

constexpr MouseArea group_with_area(int32_t x, int32_t y, int32_t width, int32_t height, PointerHandler handler) {
  MouseArea a = area_child(x, y, width, height, POINTER_ACTION, MASK_CLICK, handler);
  a.kind = AREA_GROUP_BEGIN;
  return a;
}

constinit MouseArea values_mouse_areas[] = {
    area_group_begin(),
    area_child(0, 0, 16, 16, POINTER_ACTION, MASK_CLICK, values_click),
    area_child(16, 16, 16, 16, POINTER_ACTION, MASK_CLICK | MASK_LEVER, values_lever),
    area_child(8, 8, 12, 4, POINTER_ACTION, MASK_CLICK, values_strip),
    group_with_area(0, 20, 8, 8, values_group),
    area_group_end(),
    area_group_end(),
    area_list_end(),
};

constinit GaugeHeader gauge_header = gauge_header_800("test_values", &values_root_cell, values_mouse_areas);

}  // extern "C"
