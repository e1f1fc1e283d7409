// kx4g_dual_MP: the dual manifold-pressure gauge. Two needles, R and L, over one scale; both
// show their host variables unchanged.
#include "dual_mp_table.h"
#include "needle.h"

// Builds two needles on one pivot, chained background, right, left, with each needle showing its
// own variable through bound_value. The order of the chain matters because the needles overlap:
// the left one, being the child, is drawn over the right.
inline constexpr uint32_t RIGHT_MP_VAR = 187;
inline constexpr uint32_t LEFT_MP_VAR = 152;

extern "C" {

extern NeedleElement right_mp_needle;
extern NeedleElement left_mp_needle;

// The tables are kept apart because their end values differ for the same painted 40: 42060 / 40 is
// 1051.5 per inch on the right needle, 42000 / 40 is 1050 on the left. Sharing one table would
// shift the other needle's reading.
constinit NonlinearityEntry right_mp_table[] = {table_entry(right_mp_place.entry[0]), table_entry(right_mp_place.entry[1])};
constinit NonlinearityEntry left_mp_table[] = {table_entry(left_mp_place.entry[0]), table_entry(left_mp_place.entry[1])};

constinit FailureEntry dual_mp_background_failures[] = {FAILURE_LIST_END};
constinit FailureEntry right_mp_needle_failures[] = {FAILURE_LIST_END};
constinit FailureEntry left_mp_needle_failures[] = {FAILURE_LIST_END};

constinit ElementHeader* dual_mp_background_children[] = {&right_mp_needle.header, nullptr};
constinit ElementHeader* right_mp_needle_children[] = {&left_mp_needle.header, nullptr};

// The chain, root first.
constinit StaticImageElement dual_mp_background = background_image(dual_mp_background_children, dual_mp_background_failures);
// The two needles have the same pivot and picture offset, so the separate bitmaps, 0x1200 here and
// 0x1100 for the left, are what set their pictures apart.
constinit NeedleElement right_mp_needle = needle({
    .bitmap = 0x1200, .place = right_mp_place, .variable = RIGHT_MP_VAR, .table = right_mp_table,
    .value_callback = bound_value, .children = right_mp_needle_children, .failures = right_mp_needle_failures});
constinit NeedleElement left_mp_needle = needle({
    .bitmap = 0x1100, .place = left_mp_place, .variable = LEFT_MP_VAR, .table = left_mp_table,
    .value_callback = bound_value, .failures = left_mp_needle_failures});

constinit ElementHeader* dual_mp_root_cell = &dual_mp_background.header;

constinit MouseArea dual_mp_mouse_areas[] = {area_group_begin(), area_group_end(), area_list_end()};

constinit GaugeHeader gauge_header = gauge_header_800("kx4g_dual_MP", &dual_mp_root_cell, dual_mp_mouse_areas);

}  // extern "C"
