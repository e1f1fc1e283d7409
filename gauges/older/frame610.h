// What a version-610 plug-in's source includes: the records, the host's service table, the
// version-610 frame's routines, the steps every version-610 gauge's own install, initialize and
// update routines take, and constant builders for the gauge's records.
//
// A plug-in defines three records under the names the frame links to: `gauge_header`, its one
// gauge header, which the frame's Linkage lists; `gauge_root_cell`, its root cell; and
// `gauge_mouse_areas`, its mouse-area list, which install hands to the host and kill takes back
// (a gauge names its list its own way and binds it with an alias).
#pragma once

#include "frame/shared_builders.h"
#include "gauges/instruments/needle_place.h"
#include "records/host_services.h"
#include "records/v610.h"

// A version-610 plug-in is built on the version-610 layouts only.
using namespace v610;

extern "C" {

// Defined by each plug-in.
extern GaugeHeader gauge_header;
extern RootCell gauge_root_cell;
extern MouseArea gauge_mouse_areas[];

// The frame's exported ImportTable, whose second word the host fills with its service table.
extern ImportTable gauge_import_table __asm__("_ImportTable");

// The frame's header routines. Query, generate and draw forward the root element to the host
// entry of their phase; kill takes the mouse-area list back from the host, then forwards the
// root to elements_kill. Each returns the result of the last host entry it called.
uint32_t GAUGE_CALL forward_query_610();
uint32_t GAUGE_CALL forward_generate_610(uint32_t argument);
uint32_t GAUGE_CALL forward_draw_610();
uint32_t GAUGE_CALL kill_610();

// Module routines; they do nothing.
void GAUGE_CALL on_module_load_610();
void GAUGE_CALL on_module_unload_610();

}  // extern "C"

// The host's service table, read afresh from ImportTable.services at every call: a volatile
// read, since the host may move its table between any two calls.
inline HostServices* host_services() {
  return *static_cast<HostServices* volatile*>(&gauge_import_table.services);
}

// ---------------------------------------------------------------- steps of the gauges' routines

// The first steps of every version-610 install routine: the root element to elements_install
// with the install argument; then the gauge's mouse-area list to mouse_areas_bind, with the
// handle the host has just left in the root image plus 4 (a 32-bit sum that wraps; nothing is
// read through it), and to mouse_areas_add. Returns mouse_areas_add's result.
inline uint32_t install_root_and_areas(uint32_t argument) {
  ElementHeader* root = gauge_root_cell.root;
  host_services()->elements_install(root, argument);
  const uint32_t handle_plus_4 = reinterpret_cast<StaticImageElement*>(root)->image_handle + 4u;
  host_services()->mouse_areas_bind(gauge_mouse_areas, &gauge_header, handle_plus_4);
  return host_services()->mouse_areas_add(gauge_mouse_areas, &gauge_header);
}

// The first step of every version-610 initialize routine: the root element to
// elements_initialize. Returns its result.
inline uint32_t initialize_root() {
  return host_services()->elements_initialize(gauge_root_cell.root);
}

// The last step of every version-610 update routine: the root element to elements_update.
// Returns its result.
inline uint32_t update_root() {
  return host_services()->elements_update(gauge_root_cell.root);
}

// ---------------------------------------------------------------- builders

// The version-610 header: the frame's query, generate, draw and kill around the gauge's own
// install, initialize and update; size 57; no mouse-area list and no service callback.
constexpr GaugeHeader gauge_header_610(const char* name, PhaseRoutineArg install, PhaseRoutine initialize,
                                       PhaseRoutine update) {
  GaugeHeader h{};
  h.version = GAUGE_VERSION_610;
  h.name = name;
  h.root_cell = &gauge_root_cell;
  h.query = forward_query_610;
  h.install = install;
  h.initialize = initialize;
  h.update = update;
  h.generate = forward_generate_610;
  h.draw = forward_draw_610;
  h.kill = kill_610;
  h.size_x = GAUGE_SIZE_X_610;
  h.size_y = 0;
  h.mouse_areas = nullptr;
  h.service_callback = nullptr;
  return h;
}

// A needle's table: its points in order, each entry's reserved words 0.
template <int N>
struct NonlinearityTable {
  NonlinearityEntry entry[N];
};
template <int N>
constexpr NonlinearityTable<N> nonlinearity_table(const TablePoint (&points)[N]) {
  NonlinearityTable<N> table{};
  for (int i = 0; i < N; ++i) {
    table.entry[i].x = points[i].x;
    table.entry[i].y = points[i].y;
    table.entry[i].value = points[i].value;
  }
  return table;
}
