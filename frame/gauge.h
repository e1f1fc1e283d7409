// What a version-800 plug-in's source includes: the records, the host's service table, the
// frame's routines and shared callbacks, and constant builders that keep each gauge's data
// reading like its table (those of the records both interfaces share in shared_builders.h). A
// plug-in defines `gauge_header`; the frame exports ImportTable and Linkage around it.
#pragma once

#include "frame/shared_builders.h"
#include "records/host_services.h"
#include "records/v800.h"

// A version-800 plug-in is built on the version-800 layouts only.
using namespace v800;

extern "C" {

// Defined by each plug-in: its one gauge header, which the frame's Linkage lists.
extern GaugeHeader gauge_header;

// The frame's header routines: each forwards the root element to the host entry of its phase.
uint32_t GAUGE_CALL forward_query();
uint32_t GAUGE_CALL forward_install(uint32_t argument);
uint32_t GAUGE_CALL forward_initialize();
uint32_t GAUGE_CALL forward_update();
uint32_t GAUGE_CALL forward_generate(uint32_t argument);
uint32_t GAUGE_CALL forward_draw();
uint32_t GAUGE_CALL forward_kill();

// Module routines; they do nothing.
void GAUGE_CALL on_module_load();
void GAUGE_CALL on_module_unload();

// The service callback of every gauge but the flap lever: accepts any id, does nothing.
void GAUGE_CALL default_service(uint32_t unused_1, uint32_t service_id, uint32_t unused_2);

// Returns the element's first bound variable's value (element byte 72) unchanged.
double GAUGE_CALL bound_value(ElementHeader* element);

// A slider's y value callback: returns the y variable's value (element byte 116) unchanged.
double GAUGE_CALL y_bound_value(ElementHeader* element);

// The host's service table, read afresh from ImportTable.services at every call.
HostServices* host_services();

}  // extern "C"

// ---------------------------------------------------------------- builders

// The version-800 header: the seven forwarding routines, size 100, the gauge's mouse list and
// its service callback.
constexpr GaugeHeader gauge_header_800(const char* name, ElementHeader** root_cell, MouseArea* mouse_areas,
                                       ServiceCallback service_callback = default_service) {
  GaugeHeader h{};
  h.version = GAUGE_VERSION_800;
  h.name = name;
  h.root_cell = root_cell;
  h.query = forward_query;
  h.install = forward_install;
  h.initialize = forward_initialize;
  h.update = forward_update;
  h.generate = forward_generate;
  h.draw = forward_draw;
  h.kill = forward_kill;
  h.size_x = GAUGE_SIZE_X_800;
  h.size_y = 0;
  h.mouse_areas = mouse_areas;
  h.service_callback = service_callback;
  return h;
}

// The draw flags of every element of a version-800 gauge, unless the gauge gives its own.
inline constexpr uint32_t DRAW_FLAGS_800 = DRAW_FLAG_BIT_7 | DRAW_FLAG_BIT_1 | DRAW_FLAG_BIT_0;
static_assert(DRAW_FLAGS_800 == 0x83);

// What an element header holds, by name; a field left out takes the value given here.
struct ElementFields {
  ElementKind kind = KIND_STATIC_IMAGE;
  uint32_t bitmap = 0;                   // bitmap resource id of the element's picture
  int32_t x = 0;                         // position on the gauge (a needle's pivot)
  int32_t y = 0;
  int32_t offset_x = 0;                  // a needle's pivot inside its picture
  int32_t offset_y = 0;
  uint32_t draw_flags = DRAW_FLAGS_800;
  ElementHeader** children = nullptr;    // the element drawn over this one, then 0
  FailureEntry* failures = nullptr;
};

// An element header of a version-800 gauge, belonging to the plug-in's `gauge_header`.
constexpr ElementHeader element_header(const ElementFields& f) {
  ElementHeader e{};
  e.kind = f.kind;
  e.bitmap_id = f.bitmap;
  e.position_x = f.x;
  e.position_y = f.y;
  e.offset_x = f.offset_x;
  e.offset_y = f.offset_y;
  e.gauge = &gauge_header;
  e.children = f.children;
  e.failures = f.failures;
  e.draw_flags = f.draw_flags;
  return e;
}
// The same header from positional arguments, in the order kind, bitmap, x, y, children,
// failures, draw flags, offset x and y.
constexpr ElementHeader element_header(ElementKind kind, uint32_t bitmap_id, int32_t x, int32_t y,
                                       ElementHeader** children, FailureEntry* failures,
                                       uint32_t draw_flags = DRAW_FLAGS_800, int32_t offset_x = 0,
                                       int32_t offset_y = 0) {
  return element_header({.kind = kind, .bitmap = bitmap_id, .x = x, .y = y, .offset_x = offset_x,
                         .offset_y = offset_y, .draw_flags = draw_flags, .children = children,
                         .failures = failures});
}

// The background of every version-800 gauge: bitmap 0x100 at 0,0.
inline constexpr uint32_t BACKGROUND_BITMAP = 0x100;
constexpr StaticImageElement background_image(ElementHeader** children, FailureEntry* failures) {
  StaticImageElement s{};
  s.header = element_header(
      {.kind = KIND_STATIC_IMAGE, .bitmap = BACKGROUND_BITMAP, .children = children, .failures = failures});
  return s;
}

// Fires a key event through the host's table, read at the moment of the call.
inline void fire_key_event(uint32_t event_id, int32_t value) {
  host_services()->fire_key_event(event_id, value);
}
