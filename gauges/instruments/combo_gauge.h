// The three-needle engine gauge, one design for both engines: fuel pressure, oil pressure and
// oil temperature, each shown unchanged. A plug-in's source defines its gauge name and its
// three host variables (combo_gauge_name, fuel_press_variable, oil_press_variable,
// oil_temp_variable) and then includes this file, which holds the records.
#pragma once

#include "combo_table.h"
#include "needle.h"

extern "C" {

extern NeedleElement fuel_press_needle;
extern NeedleElement oil_press_needle;
extern NeedleElement oil_temp_needle;

constinit NonlinearityEntry fuel_press_table[] = {table_entry(fuel_press_place.entry[0]), table_entry(fuel_press_place.entry[1])};
constinit NonlinearityEntry oil_press_table[] = {table_entry(oil_press_place.entry[0]), table_entry(oil_press_place.entry[1])};
constinit NonlinearityEntry oil_temp_table[] = {table_entry(oil_temp_place.entry[0]), table_entry(oil_temp_place.entry[1])};

constinit FailureEntry combo_background_failures[] = {FAILURE_LIST_END};
constinit FailureEntry fuel_press_needle_failures[] = {FAILURE_LIST_END};
constinit FailureEntry oil_press_needle_failures[] = {FAILURE_LIST_END};
constinit FailureEntry oil_temp_needle_failures[] = {FAILURE_LIST_END};

constinit ElementHeader* combo_background_children[] = {&fuel_press_needle.header, nullptr};
constinit ElementHeader* fuel_press_needle_children[] = {&oil_press_needle.header, nullptr};
constinit ElementHeader* oil_press_needle_children[] = {&oil_temp_needle.header, nullptr};

// The chain, root first. A needle: bitmap, place, variable, table, value callback, draw flags.
constinit StaticImageElement combo_background = background_image(combo_background_children, combo_background_failures);
constinit NeedleElement fuel_press_needle = needle(0x1100, fuel_press_place, fuel_press_variable, fuel_press_table, bound_value, 0x83,
                                                   fuel_press_needle_children, fuel_press_needle_failures);
constinit NeedleElement oil_press_needle = needle(0x1100, oil_press_place, oil_press_variable, oil_press_table, bound_value, 0x83,
                                                  oil_press_needle_children, oil_press_needle_failures);
constinit NeedleElement oil_temp_needle = needle(0x1300, oil_temp_place, oil_temp_variable, oil_temp_table, bound_value, 0x83,
                                                 nullptr, oil_temp_needle_failures);

constinit ElementHeader* combo_root_cell = &combo_background.header;

constinit MouseArea combo_mouse_areas[] = {area_group_begin(), area_group_end(), area_list_end()};

constinit GaugeHeader gauge_header = gauge_header_800(combo_gauge_name, &combo_root_cell, combo_mouse_areas);

}  // extern "C"
