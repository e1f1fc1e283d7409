// kx4g_cyl_temp: the dual cylinder-head-temperature gauge. Both needles show their variables
// through cht_value, held to the ends of the scales.
#include "clamp.h"
#include "cyl_temp_table.h"
#include "needle.h"

// Builds a two-needle gauge whose records form one chain: background, left needle, right needle.
// The needles share one clamping callback but have their own variable, table and place, so the
// mirrored scales are expressed in the tables alone.
inline constexpr uint32_t LEFT_CHT_VAR = 415;
inline constexpr uint32_t RIGHT_CHT_VAR = 454;

// One instantiation serves both needles, since it reads the value from whichever element it is
// handed. It returns 459.0 for 300 and 1059.0 for 1100.
constexpr ValueCallback cht_value = clamped_value<cht_bounds>;

extern "C" {

extern NeedleElement left_cht_needle;
extern NeedleElement right_cht_needle;

// The minus sign on this table's end value gives the turning direction; the callback's result
// stays between 459 and 1059 for this needle too.
constinit NonlinearityEntry left_cht_table[] = {table_entry(left_cht_place.entry[0]), table_entry(left_cht_place.entry[1])};
constinit NonlinearityEntry right_cht_table[] = {table_entry(right_cht_place.entry[0]), table_entry(right_cht_place.entry[1])};

constinit FailureEntry cyl_temp_background_failures[] = {FAILURE_LIST_END};
constinit FailureEntry left_cht_needle_failures[] = {FAILURE_LIST_END};
constinit FailureEntry right_cht_needle_failures[] = {FAILURE_LIST_END};

constinit ElementHeader* cyl_temp_background_children[] = {&left_cht_needle.header, nullptr};
// The right needle hangs from the left one, not from the background, so dropping the left needle
// means relinking the background's list.
constinit ElementHeader* left_cht_needle_children[] = {&right_cht_needle.header, nullptr};

// The chain, root first.
constinit StaticImageElement cyl_temp_background = background_image(cyl_temp_background_children, cyl_temp_background_failures);
constinit NeedleElement left_cht_needle = needle({
    .bitmap = 0x1100, .place = left_cht_place, .variable = LEFT_CHT_VAR, .table = left_cht_table,
    .value_callback = cht_value, .children = left_cht_needle_children, .failures = left_cht_needle_failures});
constinit NeedleElement right_cht_needle = needle({
    .bitmap = 0x1100, .place = right_cht_place, .variable = RIGHT_CHT_VAR, .table = right_cht_table,
    .value_callback = cht_value, .failures = right_cht_needle_failures});

constinit ElementHeader* cyl_temp_root_cell = &cyl_temp_background.header;

constinit MouseArea cyl_temp_mouse_areas[] = {area_group_begin(), area_group_end(), area_list_end()};

constinit GaugeHeader gauge_header = gauge_header_800("kx4g_cyl_temp", &cyl_temp_root_cell, cyl_temp_mouse_areas);

}  // extern "C"
