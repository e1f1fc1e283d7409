// KWMT_FLAPS1_RIGHT: the flap position indicator, on the version-610 frame. One needle shows
// the flap position in degrees, host variable 329 over 274; four areas fire key events, two of
// them the flap step events; every initialize fires one more event with the value 7.
#include "flap_indicator_table.h"
#include "frame610.h"
#include "gauges/flap_events.h"

inline constexpr uint32_t FLAP_NEEDLE_VAR = 329;       // 0x149
inline constexpr double FLAP_VALUE_DIVISOR = 274.0;    // units of variable 329 per degree shown
inline constexpr uint32_t FLAP_TOP_BAND_EVENT = 65595;     // 0x1003B
inline constexpr uint32_t FLAP_BOTTOM_BAND_EVENT = 65603;  // 0x10043
inline constexpr uint32_t FLAP_INIT_EVENT = 65760;         // 0x100E0
inline constexpr int32_t FLAP_INIT_VALUE = 7;
static_assert(FLAP_TOP_BAND_EVENT == 0x1003B && FLAP_BOTTOM_BAND_EVENT == 0x10043 && FLAP_INIT_EVENT == 0x100E0);

inline constexpr uint32_t FLAP_DRAW_FLAGS = 0x4003;  // both elements
inline constexpr uint32_t FLAP_NEEDLE_AUX_SETTING = 6;
// The bands take a click; the middle areas carry event mask bit 21 as well, a bit of the host's.
inline constexpr uint32_t MASK_BIT_21 = 0x00200000;
inline constexpr uint32_t FLAP_BAND_MASK = MASK_CLICK;                   // 0x20000000
inline constexpr uint32_t FLAP_MIDDLE_MASK = MASK_CLICK | MASK_BIT_21;  // 0x20200000

extern "C" {

extern NeedleElement flap_needle;

// ---------------------------------------------------------------- callbacks

// The flap position shown: the needle's variable over 274, unclamped; a NaN stays a NaN.
double GAUGE_CALL flap_position_value(BoundVariable* variable) {
  return variable->value / FLAP_VALUE_DIVISOR;
}

// Each area fires its event with 0, wherever in it the click falls.
uint32_t GAUGE_CALL flap_top_click(PointerPosition* position, uint32_t unused) {
  (void)position;
  (void)unused;
  host_services()->fire_key_event(FLAP_TOP_BAND_EVENT, 0);
  return 0;
}
uint32_t GAUGE_CALL flap_bottom_click(PointerPosition* position, uint32_t unused) {
  (void)position;
  (void)unused;
  host_services()->fire_key_event(FLAP_BOTTOM_BAND_EVENT, 0);
  return 0;
}
uint32_t GAUGE_CALL flap_left_click(PointerPosition* position, uint32_t unused) {
  (void)position;
  (void)unused;
  host_services()->fire_key_event(FLAPS_RAISE_STEP, 0);
  return 0;
}
uint32_t GAUGE_CALL flap_right_click(PointerPosition* position, uint32_t unused) {
  (void)position;
  (void)unused;
  host_services()->fire_key_event(FLAPS_LOWER_STEP, 0);
  return 0;
}

// ---------------------------------------------------------------- header routines

// The elements, then the mouse areas; the gauge has no install steps of its own.
uint32_t GAUGE_CALL flap_install(uint32_t argument) {
  return install_root_and_areas(argument);
}

// Every initialize, not only the first, fires the start event with 7 after the elements'
// initialize.
uint32_t GAUGE_CALL flap_initialize() {
  initialize_root();
  return host_services()->fire_key_event(FLAP_INIT_EVENT, FLAP_INIT_VALUE);
}

uint32_t GAUGE_CALL flap_update() {
  return update_root();
}

// ---------------------------------------------------------------- records

constinit GaugeHeader gauge_header = gauge_header_610("KWMT_FLAPS1_RIGHT", flap_install, flap_initialize, flap_update);

constinit FailureEntry flap_indicator_failures[] = {{1, 2, 0}, {10, 1, 0}, FAILURE_LIST_END};  // both elements

constinit NonlinearityTable<FLAP_TABLE_COUNT> flap_needle_table = nonlinearity_table(FLAP_TABLE);

constinit ElementHeader* flap_dial_children[] = {&flap_needle.header, nullptr};

constinit StaticImageElement flap_dial = {
    .header = {.kind = KIND_STATIC_IMAGE, .bitmap_id = 0x1000, .position_x = FLAP_DIAL_X, .position_y = FLAP_DIAL_Y,
               .gauge = &gauge_header, .children = flap_dial_children, .failures = flap_indicator_failures,
               .draw_flags = FLAP_DRAW_FLAGS},
};

constinit NeedleElement flap_needle = {
    .header = {.kind = KIND_NEEDLE, .bitmap_id = 0x2000, .position_x = FLAP_PIVOT_X, .position_y = FLAP_PIVOT_Y,
               .offset_x = FLAP_NEEDLE_OFFSET_X, .offset_y = FLAP_NEEDLE_OFFSET_Y, .gauge = &gauge_header,
               .children = nullptr, .failures = flap_indicator_failures, .draw_flags = FLAP_DRAW_FLAGS},
    .variable = {.id = FLAP_NEEDLE_VAR},
    .variable_callback = flap_position_value,
    .aux_point = {0, 0},
    .table = flap_needle_table.entry,
    .table_count = FLAP_TABLE_COUNT,
    .aux_setting = FLAP_NEEDLE_AUX_SETTING,
};

constinit RootCell gauge_root_cell = {&flap_dial.header, 0};

// Four boxes, each carried by a group-begin record of its own that a group end closes at once,
// inside an outer group with an empty box. The top band reaches six rows into the middle areas;
// rows 200 and 201 belong to no area. The frame's install hands this list to the host and its
// kill takes it back.
constinit MouseArea flap_indicator_areas[] = {
    area_group_begin(),
    area_group_begin({.x = 25, .y = 6, .width = 302, .height = 100, .cursor = POINTER_LOWER,
                      .event_mask = FLAP_BAND_MASK, .handler = flap_top_click}),  // top band
    area_group_end(),
    area_group_begin({.x = 25, .y = 202, .width = 302, .height = 100, .cursor = POINTER_RAISE,
                      .event_mask = FLAP_BAND_MASK, .handler = flap_bottom_click}),  // bottom band
    area_group_end(),
    area_group_begin({.x = 4, .y = 100, .width = 150, .height = 100, .cursor = POINTER_LOWER,
                      .event_mask = FLAP_MIDDLE_MASK, .handler = flap_left_click}),  // left middle
    area_group_end(),
    area_group_begin({.x = 155, .y = 100, .width = 151, .height = 100, .cursor = POINTER_RAISE,
                      .event_mask = FLAP_MIDDLE_MASK, .handler = flap_right_click}),  // right middle
    area_group_end(),
    area_group_end(),
    area_list_end(),
};
extern MouseArea gauge_mouse_areas[] __attribute__((alias("flap_indicator_areas")));

}  // extern "C"
