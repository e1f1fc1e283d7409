// kx4g_amps_1: the left generator's ammeter. Its needle shows its variable through
// amps_value, held to -100 and 100.
#include "amps_table.h"
#include "clamp.h"
#include "needle.h"

// Builds a one-needle gauge from constant data: the header points to the root cell, the cell to
// the background, and the background's child list to the needle, which joins its variable to a
// clamping callback and a two-entry table.
inline constexpr uint32_t LEFT_GENERATOR_AMPS_VAR = 762;

// An input of 130 comes back as 100.0 and -130 as -100.0; a NaN also gives -100.0, because it
// fails the lower test.
constexpr ValueCallback amps_value = clamped_value<amps_bounds>;

extern "C" {

extern NeedleElement amps_needle;

constinit NonlinearityEntry amps_table[] = {table_entry(amps_place.entry[0]), table_entry(amps_place.entry[1])};

constinit FailureEntry amps_background_failures[] = {FAILURE_LIST_END};
constinit FailureEntry amps_needle_failures[] = {FAILURE_LIST_END};

constinit ElementHeader* amps_background_children[] = {&amps_needle.header, nullptr};

// The chain, root first.
constinit StaticImageElement amps_background = background_image(amps_background_children, amps_background_failures);
constinit NeedleElement amps_needle = needle({
    .bitmap = 0x1100, .place = amps_place, .variable = LEFT_GENERATOR_AMPS_VAR, .table = amps_table,
    .value_callback = amps_value, .failures = amps_needle_failures});

constinit ElementHeader* amps_root_cell = &amps_background.header;

constinit MouseArea amps_mouse_areas[] = {area_group_begin(), area_group_end(), area_list_end()};

constinit GaugeHeader gauge_header = gauge_header_800("kx4g_amps_1", &amps_root_cell, amps_mouse_areas);

}  // extern "C"
