// kx4g_mixture: the left and right mixture levers. Each lever is a slider that shows its
// engine's mixture variable; dragging in its area fires its mixture key event with a value
// taken from the pointer's row. The right lever sits two rows lower and travels 90 rows.
#include "levers.h"

extern "C" {

uint32_t GAUGE_CALL mixture_left_drag(PointerPosition* position, uint32_t unused);
uint32_t GAUGE_CALL mixture_right_drag(PointerPosition* position, uint32_t unused);

// ---------------------------------------------------------------- elements: background, left, right

constinit FailureEntry mixture_background_failures[] = {FAILURE_LIST_END};
constinit FailureEntry mixture_left_lever_failures[] = {FAILURE_LIST_END};
constinit FailureEntry mixture_right_lever_failures[] = {FAILURE_LIST_END};

extern SliderElement mixture_left_lever;
extern SliderElement mixture_right_lever;
constinit ElementHeader* mixture_background_children[] = {&mixture_left_lever.header, nullptr};
constinit ElementHeader* mixture_left_lever_children[] = {&mixture_right_lever.header, nullptr};

constinit StaticImageElement mixture_background =
    background_image(mixture_background_children, mixture_background_failures);

// The two levers share one picture.
constinit SliderElement mixture_left_lever = vertical_slider({
    .bitmap = 0x1100, .x = 12, .y = 88, .y_variable = LEFT_MIXTURE_VAR, .y_scale = LEVER_Y_SCALE,
    .children = mixture_left_lever_children, .failures = mixture_left_lever_failures});
constinit SliderElement mixture_right_lever = vertical_slider({
    .bitmap = 0x1100, .x = 81, .y = 90, .y_variable = RIGHT_MIXTURE_VAR, .y_scale = RIGHT_MIXTURE_Y_SCALE,
    .failures = mixture_right_lever_failures});

constinit ElementHeader* mixture_root_cell = &mixture_background.header;

// ---------------------------------------------------------------- mouse areas

// The top 200 rows. The right area reaches past the background's 138 columns; columns 50-99
// lie in no area.
constinit MouseArea mixture_mouse_areas[] = {
    area_group_begin(),
    lever_area({.x = 0, .width = 50, .height = 200, .handler = mixture_left_drag}),      // columns 0-49, rows 0-199
    lever_area({.x = 100, .width = 135, .height = 200, .handler = mixture_right_drag}),  // columns 100-234, rows 0-199
    area_group_end(),
    area_list_end(),
};

constinit GaugeHeader gauge_header = gauge_header_800("kx4g_mixture", &mixture_root_cell, mixture_mouse_areas);

// ---------------------------------------------------------------- handlers

uint32_t GAUGE_CALL mixture_left_drag(PointerPosition* position, uint32_t unused) {
  (void)unused;
  fire_key_event(LEFT_MIXTURE_SET, prop_mixture_value(pointer_row(position)));
  return 0;
}

uint32_t GAUGE_CALL mixture_right_drag(PointerPosition* position, uint32_t unused) {
  (void)unused;
  fire_key_event(RIGHT_MIXTURE_SET, prop_mixture_value(pointer_row(position)));
  return 0;
}

}  // extern "C"
