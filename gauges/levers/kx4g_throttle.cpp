// kx4g_throttle: the left and right engine throttle levers. Each lever is a slider that shows
// its engine's throttle variable; dragging in an area fires the throttle key event with a value
// taken from the pointer's row. The middle area moves both levers together.
#include "levers.h"

extern "C" {

uint32_t GAUGE_CALL throttle_left_drag(PointerPosition* position, uint32_t unused);
uint32_t GAUGE_CALL throttle_right_drag(PointerPosition* position, uint32_t unused);
uint32_t GAUGE_CALL throttle_both_drag(PointerPosition* position, uint32_t unused);

// ---------------------------------------------------------------- elements: background, left, right

constinit FailureEntry throttle_background_failures[] = {FAILURE_LIST_END};
constinit FailureEntry throttle_left_lever_failures[] = {FAILURE_LIST_END};
constinit FailureEntry throttle_right_lever_failures[] = {FAILURE_LIST_END};

extern SliderElement throttle_left_lever;
extern SliderElement throttle_right_lever;
constinit ElementHeader* throttle_background_children[] = {&throttle_left_lever.header, nullptr};
constinit ElementHeader* throttle_left_lever_children[] = {&throttle_right_lever.header, nullptr};

constinit StaticImageElement throttle_background =
    background_image(throttle_background_children, throttle_background_failures);

constinit SliderElement throttle_left_lever = vertical_slider({
    .bitmap = 0x1200, .x = 0, .y = 95, .y_variable = LEFT_THROTTLE_VAR, .y_scale = LEVER_Y_SCALE,
    .children = throttle_left_lever_children, .failures = throttle_left_lever_failures});
constinit SliderElement throttle_right_lever = vertical_slider({
    .bitmap = 0x1300, .x = 0, .y = 95, .y_variable = RIGHT_THROTTLE_VAR, .y_scale = LEVER_Y_SCALE,
    .failures = throttle_right_lever_failures});

constinit ElementHeader* throttle_root_cell = &throttle_background.header;

// ---------------------------------------------------------------- mouse areas

constinit MouseArea throttle_mouse_areas[] = {
    area_group_begin(),
    lever_area({.x = 0, .width = 30, .height = 248, .handler = throttle_left_drag}),    // columns 0-29, rows 0-247
    lever_area({.x = 72, .width = 30, .height = 248, .handler = throttle_right_drag}),  // columns 72-101, rows 0-247
    lever_area({.x = 32, .width = 38, .height = 248, .handler = throttle_both_drag}),   // columns 32-69, rows 0-247
    area_group_end(),
    area_list_end(),
};

constinit GaugeHeader gauge_header = gauge_header_800("kx4g_throttle", &throttle_root_cell, throttle_mouse_areas);

// ---------------------------------------------------------------- handlers

uint32_t GAUGE_CALL throttle_left_drag(PointerPosition* position, uint32_t unused) {
  (void)unused;
  fire_key_event(LEFT_THROTTLE_SET, throttle_value(pointer_row(position)));
  return 0;
}

uint32_t GAUGE_CALL throttle_right_drag(PointerPosition* position, uint32_t unused) {
  (void)unused;
  fire_key_event(RIGHT_THROTTLE_SET, throttle_value(pointer_row(position)));
  return 0;
}

// Both levers get the one value computed from the row at the call.
uint32_t GAUGE_CALL throttle_both_drag(PointerPosition* position, uint32_t unused) {
  (void)unused;
  const int32_t value = throttle_value(pointer_row(position));
  fire_key_event(LEFT_THROTTLE_SET, value);
  fire_key_event(RIGHT_THROTTLE_SET, value);
  return 0;
}

}  // extern "C"
