// vq_radalt: the radar altimeter, gauge "VQ.radalt", on the version-610 frame. A height needle
// shows the height above ground in feet, from the aircraft's altitude and the ground elevation;
// a marker on the same scale shows a decision height that the knob sets in steps of 10 feet
// between 0 and 2000; a lamp lights while the height is below the decision height. It fires no
// key event.
#include "frame610.h"
#include "radalt_table.h"

// Host variables: the altitude (metres), shown by the height needle, and the ground elevation
// (1/256 metre), bound free-standing.
inline constexpr uint32_t ALTITUDE_VAR = 73;
inline constexpr uint32_t GROUND_ELEVATION_VAR = 2;

inline constexpr double FEET_PER_METRE = 3.280839895;
inline constexpr double GROUND_ELEVATION_UNITS_PER_METRE = 256.0;
inline constexpr double RADALT_MIN_HEIGHT_FT = 0.0;
inline constexpr double RADALT_MAX_HEIGHT_FT = 2500.0;  // the last table value

inline constexpr float DH_STEP_FT = 10.0f;
inline constexpr float DH_MIN_FT = 0.0f;
inline constexpr float DH_MAX_FT = 2000.0f;
inline constexpr float DH_DEFAULT_FT = 200.0f;
static_assert(RADALT_MAX_HEIGHT_FT == RADALT_TABLE[RADALT_TABLE_COUNT - 1].value);

// The dial and the mask carry 0x4001; the needles and the lamp 0x4003.
inline constexpr uint32_t RADALT_IMAGE_DRAW_FLAGS = 0x4001;
inline constexpr uint32_t RADALT_DRAW_FLAGS = 0x4003;

extern "C" {

extern NeedleElement dh_marker_needle;
extern NeedleElement height_needle;
extern StaticImageElement radalt_mask;
extern StaticImageElement dh_lamp;

// The decision height in feet: a multiple of 10 from 0 to 2000, 0 until the first initialize.
// The gauge's own; no record the host reads holds it.
constinit float decision_height = 0.0f;

// The ground elevation, bound at install and refreshed at every update; it belongs to no
// element.
constinit BoundVariable ground_elevation_variable = {.id = GROUND_ELEVATION_VAR};

// ---------------------------------------------------------------- callbacks

// The height above ground in feet: the altitude (the height needle's variable) and the ground
// elevation, each turned to feet on its own, their difference held to 0 … 2500 with a NaN
// taken as 0. Lights the lamp (clears its suppress bit) exactly while that height is below the
// decision height, and puts it out otherwise; the lamp's other flag bits stay as they are.
double GAUGE_CALL height_above_ground_value(BoundVariable* variable) {
  const double a = variable->value * FEET_PER_METRE;
  const double g = (ground_elevation_variable.value / GROUND_ELEVATION_UNITS_PER_METRE) * FEET_PER_METRE;
  double h = a - g;
  if (h > RADALT_MAX_HEIGHT_FT) h = RADALT_MAX_HEIGHT_FT;  // a NaN passes
  if (h < RADALT_MIN_HEIGHT_FT || h != h) h = RADALT_MIN_HEIGHT_FT;
  if (static_cast<double>(decision_height) > h) {
    dh_lamp.header.draw_flags &= ~DRAW_FLAG_SUPPRESS;
  } else {
    dh_lamp.header.draw_flags |= DRAW_FLAG_SUPPRESS;
  }
  return h;
}

// The marker shows the decision height; it has no variable and reads nothing it is given.
double GAUGE_CALL decision_height_value(BoundVariable* variable) {
  (void)variable;
  return static_cast<double>(decision_height);
}

// The knob's right half: one step up, held at the top. The limit is tested on the sum as
// computed; every reachable value is a multiple of 10, exact in a 32-bit float.
uint32_t GAUGE_CALL dh_increase_click(PointerPosition* position, uint32_t unused) {
  (void)position;
  (void)unused;
  const float s = decision_height + DH_STEP_FT;
  decision_height = s;
  if (s > DH_MAX_FT) decision_height = DH_MAX_FT;
  return 1;
}

// The knob's left half: one step down, held at 0.
uint32_t GAUGE_CALL dh_decrease_click(PointerPosition* position, uint32_t unused) {
  (void)position;
  (void)unused;
  const float d = decision_height - DH_STEP_FT;
  decision_height = d;
  if (d < DH_MIN_FT) decision_height = DH_MIN_FT;
  return 1;
}

// ---------------------------------------------------------------- header routines

// The elements, then the mouse areas, then the ground elevation variable.
uint32_t GAUGE_CALL radalt_install(uint32_t argument) {
  install_root_and_areas(argument);
  return host_services()->bind_variable(&ground_elevation_variable);
}

// Every initialize, not only the first, sets the decision height back to 200 feet.
uint32_t GAUGE_CALL radalt_initialize() {
  const uint32_t result = initialize_root();
  decision_height = DH_DEFAULT_FT;
  return result;
}

// The ground elevation is current before the elements are updated.
uint32_t GAUGE_CALL radalt_update() {
  host_services()->refresh_variable(&ground_elevation_variable);
  return update_root();
}

// ---------------------------------------------------------------- records

constinit GaugeHeader gauge_header = gauge_header_610("VQ.radalt", radalt_install, radalt_initialize, radalt_update);

constinit FailureEntry radalt_needle_failures[] = {{1, 1, 0}, FAILURE_LIST_END};  // both needles

// Two tables of the same eleven points, one for each needle.
constinit NonlinearityTable<RADALT_TABLE_COUNT> height_table = nonlinearity_table(RADALT_TABLE);
constinit NonlinearityTable<RADALT_TABLE_COUNT> dh_marker_table = nonlinearity_table(RADALT_TABLE);

// The tree: the dial holds the marker (which holds the height needle, which holds the mask) and
// the lamp.
constinit ElementHeader* radalt_dial_children[] = {&dh_marker_needle.header, &dh_lamp.header, nullptr};
constinit ElementHeader* dh_marker_needle_children[] = {&height_needle.header, nullptr};
constinit ElementHeader* height_needle_children[] = {&radalt_mask.header, nullptr};

constinit StaticImageElement radalt_dial = {
    .header = {.kind = KIND_STATIC_IMAGE, .bitmap_id = 0x1000, .position_x = 0, .position_y = 0,
               .gauge = &gauge_header, .children = radalt_dial_children, .failures = nullptr,
               .draw_flags = RADALT_IMAGE_DRAW_FLAGS},
};

constinit NeedleElement dh_marker_needle = {
    .header = {.kind = KIND_NEEDLE, .bitmap_id = 0x1400, .position_x = RADALT_CENTRE_X,
               .position_y = RADALT_CENTRE_Y, .offset_x = DH_MARKER_OFFSET_X, .offset_y = DH_MARKER_OFFSET_Y,
               .gauge = &gauge_header, .children = dh_marker_needle_children, .failures = radalt_needle_failures,
               .draw_flags = RADALT_DRAW_FLAGS},
    .variable = {.id = 0},
    .variable_callback = decision_height_value,
    .aux_point = {RADALT_TABLE[0].x, RADALT_TABLE[0].y},
    .table = dh_marker_table.entry,
    .table_count = RADALT_TABLE_COUNT,
    .aux_setting = 0,
};

constinit NeedleElement height_needle = {
    .header = {.kind = KIND_NEEDLE, .bitmap_id = 0x1300, .position_x = RADALT_CENTRE_X,
               .position_y = RADALT_CENTRE_Y, .offset_x = HEIGHT_NEEDLE_OFFSET_X,
               .offset_y = HEIGHT_NEEDLE_OFFSET_Y, .gauge = &gauge_header, .children = height_needle_children,
               .failures = radalt_needle_failures, .draw_flags = RADALT_DRAW_FLAGS},
    .variable = {.id = ALTITUDE_VAR},
    .variable_callback = height_above_ground_value,
    .aux_point = {RADALT_TABLE[0].x, RADALT_TABLE[0].y},
    .table = height_table.entry,
    .table_count = RADALT_TABLE_COUNT,
    .aux_setting = 0,
};

constinit StaticImageElement radalt_mask = {
    .header = {.kind = KIND_STATIC_IMAGE, .bitmap_id = 0x1100, .position_x = 0, .position_y = 0,
               .gauge = &gauge_header, .children = nullptr, .failures = nullptr,
               .draw_flags = RADALT_IMAGE_DRAW_FLAGS},
};

// The lit lamp. Its suppress bit is clear as stored; the height callback switches it.
constinit StaticImageElement dh_lamp = {
    .header = {.kind = KIND_STATIC_IMAGE, .bitmap_id = 0x1200, .position_x = DH_LAMP_X, .position_y = DH_LAMP_Y,
               .gauge = &gauge_header, .children = nullptr, .failures = nullptr, .draw_flags = RADALT_DRAW_FLAGS},
};

constinit RootCell gauge_root_cell = {&radalt_dial.header, 0};

// The knob's halves, left lowering and right raising the decision height. The frame's install
// hands this list to the host and its kill takes it back.
constinit MouseArea radalt_mouse_areas[] = {
    area_group_begin(),
    area_child({.x = DH_DECREASE_AREA.x, .y = DH_DECREASE_AREA.y, .width = DH_DECREASE_AREA.width,
                .height = DH_DECREASE_AREA.height, .cursor = POINTER_LOWER, .event_mask = MASK_CLICK,
                .handler = dh_decrease_click}),  // dh_decrease_area
    area_child({.x = DH_INCREASE_AREA.x, .y = DH_INCREASE_AREA.y, .width = DH_INCREASE_AREA.width,
                .height = DH_INCREASE_AREA.height, .cursor = POINTER_RAISE, .event_mask = MASK_CLICK,
                .handler = dh_increase_click}),  // dh_increase_area
    area_group_end(),
    area_list_end(),
};
extern MouseArea gauge_mouse_areas[] __attribute__((alias("radalt_mouse_areas")));

}  // extern "C"
