// kx4g_volts: the battery voltmeter. Its needle shows its variable unchanged.
#include "needle.h"
#include "volts_table.h"

// Builds a one-needle gauge from constant data, reached from the header through the root cell and
// the background's child list. The needle takes its pivot, picture offset and table points from
// volts_place, and bound_value passes its variable on without clamping.
inline constexpr uint32_t BATTERY_VOLTS_VAR = 752;

extern "C" {

extern NeedleElement volts_needle;

// Both points come from the same place record as the pivot, so a change to the painted scale is
// made there and not here.
constinit NonlinearityEntry volts_table[] = {table_entry(volts_place.entry[0]), table_entry(volts_place.entry[1])};

constinit FailureEntry volts_background_failures[] = {FAILURE_LIST_END};
constinit FailureEntry volts_needle_failures[] = {FAILURE_LIST_END};

constinit ElementHeader* volts_background_children[] = {&volts_needle.header, nullptr};

// The chain, root first.
constinit StaticImageElement volts_background = background_image(volts_background_children, volts_background_failures);
constinit NeedleElement volts_needle = needle({
    .bitmap = 0x1100, .place = volts_place, .variable = BATTERY_VOLTS_VAR, .table = volts_table,
    .value_callback = bound_value, .failures = volts_needle_failures});

constinit ElementHeader* volts_root_cell = &volts_background.header;

constinit MouseArea volts_mouse_areas[] = {area_group_begin(), area_group_end(), area_list_end()};

constinit GaugeHeader gauge_header = gauge_header_800("kx4g_volts", &volts_root_cell, volts_mouse_areas);

}  // extern "C"
