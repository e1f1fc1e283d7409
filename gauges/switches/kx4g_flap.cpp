// kx4g_flap: the flap lever. The handle is a slider that moves down its slot as host variable
// 328 grows; a click on the upper part of the gauge fires one flap step up, on the lower part
// one step down. At the host's refresh service the gauge has the host bring a variable record
// of its own on 328 up to date.
#include <bit>

#include "frame/slider.h"
#include "gauges/flap_events.h"
#include "icon.h"

inline constexpr uint32_t FLAP_LEVER_VAR = 328;

// The service id at which the gauge has its own variable refreshed.
inline constexpr uint32_t SERVICE_ID_REFRESH = 6;

// The handle moves 99 rows down over LEVER_FULL_SCALE units: unlike the engine levers, it moves
// down as its value grows.
inline constexpr double FLAP_Y_SCALE = 99.0 / LEVER_FULL_SCALE;
static_assert(FLAP_Y_SCALE == 0.00604248046875);
static_assert(std::bit_cast<uint64_t>(FLAP_Y_SCALE) == 0x3F78C00000000000ull);

namespace {
constexpr PointerHandler flaps_up_click = switch_click<FLAPS_RAISE_STEP>;
constexpr PointerHandler flaps_down_click = switch_click<FLAPS_LOWER_STEP>;
}  // namespace

extern "C" {

void GAUGE_CALL flap_service(uint32_t unused_1, uint32_t service_id, uint32_t unused_2);

// ---------------------------------------------------------------- elements: background, handle

constinit FailureEntry flap_background_failures[] = {FAILURE_LIST_END};
constinit FailureEntry flap_handle_slider_failures[] = {FAILURE_LIST_END};

// The handle's picture is as large as the background, the handle at its top.
constinit SliderElement flap_handle_slider = vertical_slider({
    .bitmap = 0x1100, .x = 0, .y = 0, .y_variable = FLAP_LEVER_VAR, .y_scale = FLAP_Y_SCALE,
    .failures = flap_handle_slider_failures});
constinit ElementHeader* flap_background_children[] = {&flap_handle_slider.header, nullptr};

constinit StaticImageElement flap_background = background_image(flap_background_children, flap_background_failures);
constinit ElementHeader* flap_root_cell = &flap_background.header;

// A record of the gauge's own on the flap lever variable, outside the element tree: only
// flap_service uses it, and the host writes its value.
constinit BoundVariable flap_handle_variable = bound_variable(FLAP_LEVER_VAR);

// ---------------------------------------------------------------- mouse areas

// The two areas share rows 56-58, where the upper one, first in the list, is meant to win; the
// lower one reaches below the 109-row bitmaps.
constinit MouseArea flap_mouse_areas[] = {
    area_group_begin(),
    area_child({.x = 1, .y = 1, .width = 79, .height = 58, .cursor = POINTER_RAISE, .event_mask = MASK_CLICK,
                .handler = flaps_up_click}),    // columns 1-79, rows 1-58
    area_child({.x = 0, .y = 56, .width = 79, .height = 106, .cursor = POINTER_LOWER, .event_mask = MASK_CLICK,
                .handler = flaps_down_click}),  // columns 0-78, rows 56-161
    area_group_end(),
    area_list_end(),
};

constinit GaugeHeader gauge_header =
    gauge_header_800("kx4g_flap", &flap_root_cell, flap_mouse_areas, flap_service);

// ---------------------------------------------------------------- service

// At the refresh service, at every call, the host writes the variable's current value into
// flap_handle_variable; every other id is ignored, and so is the host's result.
void GAUGE_CALL flap_service(uint32_t unused_1, uint32_t service_id, uint32_t unused_2) {
  (void)unused_1;
  (void)unused_2;
  if (service_id == SERVICE_ID_REFRESH) host_services()->refresh_variable(&flap_handle_variable);
}

}  // extern "C"
