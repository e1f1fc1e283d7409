// kx4g_prop: the left and right propeller levers. Each lever is a slider that shows its
// engine's propeller variable. The left area sets the left propeller; the right area sets the
// left and then the right propeller, each from the pointer's row as it is at that moment.
#include "levers.h"

extern "C" {

uint32_t GAUGE_CALL prop_left_drag(PointerPosition* position, uint32_t unused);
uint32_t GAUGE_CALL prop_right_drag(PointerPosition* position, uint32_t unused);

// ---------------------------------------------------------------- elements: background, left, right

constinit FailureEntry prop_background_failures[] = {FAILURE_LIST_END};
constinit FailureEntry prop_left_lever_failures[] = {FAILURE_LIST_END};
constinit FailureEntry prop_right_lever_failures[] = {FAILURE_LIST_END};

extern SliderElement prop_left_lever;
extern SliderElement prop_right_lever;
constinit ElementHeader* prop_background_children[] = {&prop_left_lever.header, nullptr};
constinit ElementHeader* prop_left_lever_children[] = {&prop_right_lever.header, nullptr};

constinit StaticImageElement prop_background = background_image(prop_background_children, prop_background_failures);

// The two levers share one picture.
constinit SliderElement prop_left_lever = vertical_slider({
    .bitmap = 0x1100, .x = 0, .y = 90, .y_variable = LEFT_PROP_VAR, .y_scale = LEVER_Y_SCALE,
    .children = prop_left_lever_children, .failures = prop_left_lever_failures});
constinit SliderElement prop_right_lever = vertical_slider({
    .bitmap = 0x1100, .x = 70, .y = 90, .y_variable = RIGHT_PROP_VAR, .y_scale = LEVER_Y_SCALE,
    .failures = prop_right_lever_failures});

constinit ElementHeader* prop_root_cell = &prop_background.header;

// ---------------------------------------------------------------- mouse areas

// The top 200 rows. The right area starts at column 90 and reaches past the background's
// 152 columns; columns 70-89 lie in no area.
constinit MouseArea prop_mouse_areas[] = {
    area_group_begin(),
    lever_area({.x = 0, .width = 70, .height = 200, .handler = prop_left_drag}),     // columns 0-69, rows 0-199
    lever_area({.x = 90, .width = 140, .height = 200, .handler = prop_right_drag}),  // columns 90-229, rows 0-199
    area_group_end(),
    area_list_end(),
};

constinit GaugeHeader gauge_header = gauge_header_800("kx4g_prop", &prop_root_cell, prop_mouse_areas);

// ---------------------------------------------------------------- handlers

uint32_t GAUGE_CALL prop_left_drag(PointerPosition* position, uint32_t unused) {
  (void)unused;
  fire_key_event(LEFT_PROP_SET, prop_mixture_value(pointer_row(position)));
  return 0;
}

// The row is read again for the second event: the host may change its record during the first.
uint32_t GAUGE_CALL prop_right_drag(PointerPosition* position, uint32_t unused) {
  (void)unused;
  fire_key_event(LEFT_PROP_SET, prop_mixture_value(pointer_row(position)));
  fire_key_event(RIGHT_PROP_SET, prop_mixture_value(pointer_row(position)));
  return 0;
}

}  // extern "C"
