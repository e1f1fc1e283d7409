// kx4_airspeed: the airspeed indicator. Its one needle shows its variable through
// airspeed_value, held to 30 and 260 knots, and is the only needle drawn with flags of its own.
#include "airspeed_table.h"
#include "clamp.h"
#include "needle.h"

inline constexpr uint32_t AIRSPEED_VAR = 61;
inline constexpr uint32_t AIRSPEED_DRAW_FLAGS = DRAW_FLAGS_800 | DRAW_FLAG_BIT_14;
static_assert(AIRSPEED_DRAW_FLAGS == 0x4083);

constexpr ValueCallback airspeed_value = clamped_value<airspeed_bounds>;

extern "C" {

extern NeedleElement airspeed_needle;

constinit NonlinearityEntry airspeed_table[] = {table_entry(airspeed_place.entry[0]), table_entry(airspeed_place.entry[1])};

constinit FailureEntry airspeed_background_failures[] = {FAILURE_LIST_END};
constinit FailureEntry airspeed_needle_failures[] = {FAILURE_LIST_END};

constinit ElementHeader* airspeed_background_children[] = {&airspeed_needle.header, nullptr};

// The chain, root first.
constinit StaticImageElement airspeed_background = background_image(airspeed_background_children, airspeed_background_failures);
constinit NeedleElement airspeed_needle = needle({
    .bitmap = 0x1100, .place = airspeed_place, .variable = AIRSPEED_VAR, .table = airspeed_table,
    .value_callback = airspeed_value, .draw_flags = AIRSPEED_DRAW_FLAGS, .failures = airspeed_needle_failures});

constinit ElementHeader* airspeed_root_cell = &airspeed_background.header;

constinit MouseArea airspeed_mouse_areas[] = {area_group_begin(), area_group_end(), area_list_end()};

constinit GaugeHeader gauge_header = gauge_header_800("kx4_airspeed", &airspeed_root_cell, airspeed_mouse_areas);

}  // extern "C"
