// A test plug-in: the version-800 frame with a background image only (no failure list, an area
// list of its end record alone), and a service callback that refreshes a free-standing
// variable (host variable 328, never bound) at service id 6 and does nothing at any other id.
// It is no deliverable; the host's tests load it.
#include "frame/gauge.h"

extern "C" {

constinit StaticImageElement refresh_background = background_image(nullptr, nullptr);
constinit ElementHeader* refresh_root_cell = &refresh_background.header;
constinit MouseArea refresh_mouse_areas[] = {area_list_end()};
constinit BoundVariable refreshed_variable = bound_variable(328);

void GAUGE_CALL refresh_service(uint32_t, uint32_t service_id, uint32_t) {
  if (service_id == 6) host_services()->refresh_variable(&refreshed_variable);
}

constinit GaugeHeader gauge_header =
    gauge_header_800("test_refresh", &refresh_root_cell, refresh_mouse_areas, refresh_service);

}  // extern "C"
