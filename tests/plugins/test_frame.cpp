// A test plug-in: the version-800 frame with a background image only, an empty mouse-area
// list and default_service. It is no deliverable; the host's tests load it.
#include "frame/gauge.h"

extern "C" {

constinit FailureEntry test_background_failures[] = {{0, 0, 0}};
constinit StaticImageElement test_background = background_image(nullptr, test_background_failures);
constinit ElementHeader* test_root_cell = &test_background.header;

constinit MouseArea test_mouse_areas[] = {
    area_group_begin(),
    area_group_end(),
    area_list_end(),
};

constinit GaugeHeader gauge_header = gauge_header_800("test_frame", &test_root_cell, test_mouse_areas);

}  // extern "C"
