// The records of a three-needle engine gauge, built from the plug-in's `combo_row` (see
// combo_gauge.h). Included once, by the plug-in's own source, after its row.
#pragma once

#include "combo_gauge.h"

// Lays out a complete gauge as constant-initialized records joined by pointers. gauge_header leads
// through combo_root_cell to the background, and each child list leads on to the next needle: fuel
// pressure, oil pressure, then oil temperature. The name and variable ids are read from combo_row
// while compiling, so the row has to be a constant defined before the inclusion.
static_assert(combo_row.name != nullptr, "a combo row names its gauge");
// A field left out of the row keeps ComboRow's default of 0, so the omission stops the build here.
static_assert(combo_row.fuel_press_variable != 0 && combo_row.oil_press_variable != 0 &&
                  combo_row.oil_temp_variable != 0,
              "every needle of a combo gauge shows a host variable (id 0 binds none)");

extern "C" {

// Declared ahead because the child lists below take the needles' addresses, while the needles' own
// records point back to those lists.
extern NeedleElement fuel_press_needle;
extern NeedleElement oil_press_needle;
extern NeedleElement oil_temp_needle;

// needle() stores a table_count of 2, so each table must hold two entries, low end first. Here the
// fuel needle points at pixel 145,226 for 0 and at 173,114 for -4320, the marks painted 0 and 30.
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

// The chain, root first.
constinit StaticImageElement combo_background = background_image(combo_background_children, combo_background_failures);
constinit NeedleElement fuel_press_needle = needle({
    .bitmap = 0x1100, .place = fuel_press_place, .variable = combo_row.fuel_press_variable, .table = fuel_press_table,
    .value_callback = bound_value, .children = fuel_press_needle_children, .failures = fuel_press_needle_failures});
constinit NeedleElement oil_press_needle = needle({
    .bitmap = 0x1100, .place = oil_press_place, .variable = combo_row.oil_press_variable, .table = oil_press_table,
    .value_callback = bound_value, .children = oil_press_needle_children, .failures = oil_press_needle_failures});
// With no children given, the field stays null and the chain ends here.
constinit NeedleElement oil_temp_needle = needle({
    .bitmap = 0x1300, .place = oil_temp_place, .variable = combo_row.oil_temp_variable, .table = oil_temp_table,
    .value_callback = bound_value, .failures = oil_temp_needle_failures});

constinit ElementHeader* combo_root_cell = &combo_background.header;

constinit MouseArea combo_mouse_areas[] = {area_group_begin(), area_group_end(), area_list_end()};

constinit GaugeHeader gauge_header = gauge_header_800(combo_row.name, &combo_root_cell, combo_mouse_areas);

}  // extern "C"
