// Version-610 test plug-ins with records of their own, built without a frame: this file defines
// the exported records and the DLL entry itself.
//
// test_older is well formed, with its picture in resource language 1031. Its install routine
// hands the host the area list its argument picks (0: its own list; 1: a list holding a record
// of kind 7; 2: an address outside the module; 3: its own list with no gauge header; 4: a list
// on the root image's host state, an ended list while those words are 0), its kill
// takes its own list back, and its generate routine with argument 1 takes back a list it never
// handed over.
//
// Each BROKEN_610_* build breaks its records in one way that our host must refuse before any of
// the plug-in's code runs.
#include "records/host_services.h"
#include "records/v610.h"

extern "C" {

extern v610::GaugeHeader older_header;
extern v610::RootCell older_root_cell;

constinit ImportTable older_import_table __asm__("_ImportTable") = {IMPORT_SERVICES_ID, nullptr, 0, nullptr};

void GAUGE_CALL older_module_routine() {}

constinit Linkage older_linkage __asm__("_Linkage") = {
    LINKAGE_RECORD_ID, older_module_routine, older_module_routine, 0, 0, v610::LINKAGE_VERSION_610,
    {&older_header, nullptr}};

static HostServices* services() { return *static_cast<HostServices* volatile*>(&older_import_table.services); }

constexpr MouseArea area(uint32_t kind) {
  MouseArea a{};
  a.kind = kind;
  a.cursor = -1;
  return a;
}

uint32_t GAUGE_CALL older_click(PointerPosition*, uint32_t) { return services()->fire_key_event(0x10001, 1); }

constexpr MouseArea box() {
  MouseArea a = area(AREA_CHILD);
  a.width = 10;
  a.height = 10;
  a.event_mask = MASK_CLICK;
  a.pointer_handler = older_click;
  return a;
}

constinit MouseArea older_areas[] = {area(AREA_GROUP_BEGIN), box(), area(AREA_GROUP_END), area(AREA_LIST_END)};
constinit MouseArea older_other_areas[] = {area(AREA_GROUP_BEGIN), area(AREA_GROUP_END), area(AREA_LIST_END)};
constinit MouseArea older_odd_areas[] = {area(AREA_GROUP_BEGIN), area(7), area(AREA_GROUP_END), area(AREA_LIST_END)};

ElementHeader* root() { return older_root_cell.root; }

uint32_t GAUGE_CALL older_query() { return services()->elements_query(root()); }
uint32_t GAUGE_CALL older_install(uint32_t argument) {
  services()->elements_install(root(), argument);
  MouseArea* list = older_areas;
  v610::GaugeHeader* gauge = &older_header;
  if (argument == 1) list = older_odd_areas;
  if (argument == 2) list = reinterpret_cast<MouseArea*>(0x10);
  if (argument == 3) gauge = nullptr;
  if (argument == 4) list = reinterpret_cast<MouseArea*>(reinterpret_cast<v610::StaticImageElement*>(root())->host_state);
  return services()->mouse_areas_add(list, gauge);
}
uint32_t GAUGE_CALL older_initialize() { return services()->elements_initialize(root()); }
uint32_t GAUGE_CALL older_update() { return services()->elements_update(root()); }
uint32_t GAUGE_CALL older_generate(uint32_t argument) {
  if (argument == 1) services()->mouse_areas_remove(older_other_areas, &older_header);
  return services()->elements_generate(root(), argument);
}
uint32_t GAUGE_CALL older_draw() { return services()->elements_draw(root()); }
uint32_t GAUGE_CALL older_kill() {
  services()->mouse_areas_remove(older_areas, &older_header);
  return services()->elements_kill(root());
}
double GAUGE_CALL older_value(BoundVariable* variable) { return variable->value; }
int GAUGE_CALL dll_entry(void*, uint32_t, void*) { return 1; }

constinit FailureEntry older_failures[] = {{1, 1, 0}, {0, 0, 0}};
constinit NonlinearityEntry older_table[] = {{10, 5, 0.0, {0, 0}}, {5, 10, 1.0, {0, 0}}};

constexpr ElementHeader header(uint32_t kind, ElementHeader** children) {
  ElementHeader e{};
  e.kind = kind;
  e.bitmap_id = 0x100;
  e.gauge = &older_header;
  e.children = children;
  e.failures = older_failures;
  e.draw_flags = 0x4003;
  return e;
}

constexpr v610::NeedleElement needle(VariableCallback callback) {
  v610::NeedleElement n{};
  n.header = header(KIND_NEEDLE, nullptr);
  n.header.offset_y = 1;
  n.variable.id = 5;
  n.variable_callback = callback;
  n.table = older_table;
  n.table_count = 2;
  return n;
}

#if defined(BROKEN_610_CALLBACK)
constinit v610::NeedleElement older_needle = needle(nullptr);
#else
constinit v610::NeedleElement older_needle = needle(older_value);
#endif

#if defined(BROKEN_610_SLIDER)
constinit v610::StaticImageElement older_slider = {header(KIND_SLIDER, nullptr), 0, {}};
constinit ElementHeader* older_root_children[] = {&older_slider.header, nullptr};
#else
constinit ElementHeader* older_root_children[] = {&older_needle.header, nullptr};
#endif

#if defined(BROKEN_610_ROOT_KIND)
constinit v610::NeedleElement older_root_needle = needle(older_value);
#define ROOT &older_root_needle.header
#else
constinit v610::StaticImageElement older_root = {header(KIND_STATIC_IMAGE, older_root_children), 0, {}};
#define ROOT &older_root.header
#endif

#if defined(BROKEN_610_ROOT_CELL)
constinit v610::RootCell older_root_cell = {ROOT, 1};
#else
constinit v610::RootCell older_root_cell = {ROOT, 0};
#endif

#if defined(BROKEN_610_VERSION)
#define VERSION 800
#else
#define VERSION v610::GAUGE_VERSION_610
#endif

constinit v610::GaugeHeader older_header = {
    VERSION,     "test_older",   &older_root_cell, older_query, older_install, older_initialize, older_update,
    older_generate, older_draw, older_kill, 0, 57, 0, {}, nullptr, nullptr};

}  // extern "C"
