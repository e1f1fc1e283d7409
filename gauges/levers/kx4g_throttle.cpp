// kx4g_throttle: the left and right engine throttle levers. Each lever is a slider that shows
// its engine's throttle variable; dragging in an area fires the throttle key event with a value
// taken from the pointer's row. The middle area moves both levers together.
#include "levers.h"

extern "C" {

uint32_t GAUGE_CALL throttle_left_drag(PointerPosition* position, uint32_t unused);
uint32_t GAUGE_CALL throttle_right_drag(PointerPosition* position, uint32_t unused);
uint32_t GAUGE_CALL throttle_both_drag(PointerPosition* position, uint32_t unused);

// ---------------------------------------------------------------- elements: background, left, right

constinit FailureEntry throttle_background_failures[] = {{0, 0, 0}};
constinit FailureEntry throttle_left_lever_failures[] = {{0, 0, 0}};
constinit FailureEntry throttle_right_lever_failures[] = {{0, 0, 0}};

extern SliderElement throttle_left_lever;
extern SliderElement throttle_right_lever;
constinit ElementHeader* throttle_background_children[] = {&throttle_left_lever.header, nullptr};
constinit ElementHeader* throttle_left_lever_children[] = {&throttle_right_lever.header, nullptr};

constinit StaticImageElement throttle_background =
    background_image(throttle_background_children, throttle_background_failures);

// vertical_slider(bitmap, x, y, y variable, y scale, children, failures)
constinit SliderElement throttle_left_lever =
    vertical_slider(0x1200, 0, 95, LEFT_THROTTLE_VAR, LEVER_Y_SCALE, throttle_left_lever_children,
                    throttle_left_lever_failures);
constinit SliderElement throttle_right_lever =
    vertical_slider(0x1300, 0, 95, RIGHT_THROTTLE_VAR, LEVER_Y_SCALE, nullptr, throttle_right_lever_failures);

constinit ElementHeader* throttle_root_cell = &throttle_background.header;

// ---------------------------------------------------------------- mouse areas

constinit MouseArea throttle_mouse_areas[] = {
    area_group_begin(),
    // lever_area(x, width, height, handler), then the columns and rows it covers
    lever_area(0, 30, 248, throttle_left_drag),   // 0-29, 0-247
    lever_area(72, 30, 248, throttle_right_drag), // 72-101, 0-247
    lever_area(32, 38, 248, throttle_both_drag),  // 32-69, 0-247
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
