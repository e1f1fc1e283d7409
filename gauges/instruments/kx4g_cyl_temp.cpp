// kx4g_cyl_temp: the dual cylinder-head-temperature gauge. Both needles show their variables
// through cht_value, held to the ends of the scales.
#include "clamp.h"
#include "cyl_temp_table.h"
#include "needle.h"

constexpr ValueCallback cht_value = clamped_value<cht_bounds>;

extern "C" {

extern NeedleElement left_cht_needle;
extern NeedleElement right_cht_needle;

constinit NonlinearityEntry left_cht_table[] = {table_entry(left_cht_place.entry[0]), table_entry(left_cht_place.entry[1])};
constinit NonlinearityEntry right_cht_table[] = {table_entry(right_cht_place.entry[0]), table_entry(right_cht_place.entry[1])};

constinit FailureEntry cyl_temp_background_failures[] = {FAILURE_LIST_END};
constinit FailureEntry left_cht_needle_failures[] = {FAILURE_LIST_END};
constinit FailureEntry right_cht_needle_failures[] = {FAILURE_LIST_END};

constinit ElementHeader* cyl_temp_background_children[] = {&left_cht_needle.header, nullptr};
constinit ElementHeader* left_cht_needle_children[] = {&right_cht_needle.header, nullptr};

// The chain, root first. A needle: bitmap, place, variable, table, value callback, draw flags.
constinit StaticImageElement cyl_temp_background = background_image(cyl_temp_background_children, cyl_temp_background_failures);
constinit NeedleElement left_cht_needle = needle(0x1100, left_cht_place, 415, left_cht_table, cht_value, 0x83,
                                                 left_cht_needle_children, left_cht_needle_failures);
constinit NeedleElement right_cht_needle = needle(0x1100, right_cht_place, 454, right_cht_table, cht_value, 0x83,
                                                  nullptr, right_cht_needle_failures);

constinit ElementHeader* cyl_temp_root_cell = &cyl_temp_background.header;

constinit MouseArea cyl_temp_mouse_areas[] = {area_group_begin(), area_group_end(), area_list_end()};

constinit GaugeHeader gauge_header = gauge_header_800("kx4g_cyl_temp", &cyl_temp_root_cell, cyl_temp_mouse_areas);

}  // extern "C"
