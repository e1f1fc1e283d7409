// Test plug-ins with records of their own, each broken in one way that our host must refuse
// before any of its code runs (one build per BROKEN_* definition). Built without the frame:
// this file defines the exported records and the DLL entry itself. BROKEN_CALLS_RESERVED is
// well formed and calls a reserved word of the host's table from its query routine.
#include "records/host_services.h"
#include "records/v800.h"

extern "C" {

extern v800::GaugeHeader broken_header;

#ifdef BROKEN_SERVICES_ID
constinit ImportTable broken_import_table __asm__("_ImportTable") = {0x0E, nullptr, 0, nullptr};
#else
constinit ImportTable broken_import_table __asm__("_ImportTable") = {IMPORT_SERVICES_ID, nullptr, 0, nullptr};
#endif

void GAUGE_CALL broken_module_routine() {}

#ifdef BROKEN_RECORD_ID
constexpr uint32_t record_id = 0x14;
#else
constexpr uint32_t record_id = LINKAGE_RECORD_ID;
#endif
#ifdef BROKEN_TWO_HEADERS
constinit Linkage broken_linkage __asm__("_Linkage") = {
    record_id, broken_module_routine, broken_module_routine, 0, 0, v800::LINKAGE_VERSION_800, {&broken_header, &broken_header}};
#else
constinit Linkage broken_linkage __asm__("_Linkage") = {
    record_id, broken_module_routine, broken_module_routine, 0, 0, v800::LINKAGE_VERSION_800, {&broken_header, nullptr}};
#endif

static HostServices* services() { return *static_cast<HostServices* volatile*>(&broken_import_table.services); }

uint32_t GAUGE_CALL broken_query() {
#ifdef BROKEN_CALLS_RESERVED
  auto reserved = reinterpret_cast<uint32_t(GAUGE_CALL*)()>(services()->reserved_30);
  return reserved();
#else
  return services()->elements_query(*broken_header.root_cell);
#endif
}
uint32_t GAUGE_CALL broken_phase() { return 0; }
uint32_t GAUGE_CALL broken_phase_arg(uint32_t) { return 0; }
void GAUGE_CALL broken_service(uint32_t, uint32_t, uint32_t) {}
double GAUGE_CALL broken_value(ElementHeader*) { return 0.0; }
int GAUGE_CALL dll_entry(void*, uint32_t, void*) { return 1; }

constinit FailureEntry broken_failures[] = {{0, 0, 0}};

constexpr ElementHeader header(uint32_t kind, ElementHeader** children) {
  ElementHeader e{};
  e.kind = kind;
  e.bitmap_id = 0x100;
  e.gauge = &broken_header;
  e.children = children;
  e.failures = broken_failures;
  e.draw_flags = 0x83;
  return e;
}

#if defined(BROKEN_CYCLE)
extern v800::StaticImageElement broken_a;
constinit ElementHeader* broken_b_children[] = {&broken_a.header, nullptr};
constinit v800::StaticImageElement broken_b = {header(KIND_STATIC_IMAGE, broken_b_children), 0, {}};
constinit ElementHeader* broken_a_children[] = {&broken_b.header, nullptr};
constinit v800::StaticImageElement broken_a = {header(KIND_STATIC_IMAGE, broken_a_children), 0, {}};
#define ROOT_CHILD &broken_a.header
#elif defined(BROKEN_KIND)
constinit v800::StaticImageElement broken_odd = {header(2, nullptr), 0, {}};
#define ROOT_CHILD &broken_odd.header
#elif defined(BROKEN_GAUGE)
constexpr v800::StaticImageElement stranger() {
  v800::StaticImageElement s{header(KIND_STATIC_IMAGE, nullptr), 0, {}};
  s.header.gauge = nullptr;
  return s;
}
constinit v800::StaticImageElement broken_stranger = stranger();
#define ROOT_CHILD &broken_stranger.header
#elif defined(BROKEN_TABLE_COUNT)
constinit NonlinearityEntry broken_table[] = {{0, 0, 0.0, {0, 0}}, {1, 1, 1.0, {0, 0}}};
constexpr v800::NeedleElement needle() {
  v800::NeedleElement n{};
  n.header = header(KIND_NEEDLE, nullptr);
  n.table = broken_table;
  n.table_count = 0;
  n.value_callback = broken_value;
  return n;
}
constinit v800::NeedleElement broken_needle = needle();
#define ROOT_CHILD &broken_needle.header
#elif defined(BROKEN_CALLBACK)
constexpr v800::IconElement icon() {
  v800::IconElement i{};
  i.header = header(KIND_ICON, nullptr);
  i.picture_count = 2;
  i.value_callback = nullptr;
  return i;
}
constinit v800::IconElement broken_icon = icon();
#define ROOT_CHILD &broken_icon.header
#endif

#ifdef ROOT_CHILD
constinit ElementHeader* broken_root_children[] = {ROOT_CHILD, nullptr};
constinit v800::StaticImageElement broken_root = {header(KIND_STATIC_IMAGE, broken_root_children), 0, {}};
#else
constinit v800::StaticImageElement broken_root = {header(KIND_STATIC_IMAGE, nullptr), 0, {}};
#endif
constinit ElementHeader* broken_root_cell = &broken_root.header;

constexpr MouseArea area(uint32_t kind) {
  MouseArea a{};
  a.kind = kind;
  a.cursor = -1;
  return a;
}
#if defined(BROKEN_NO_LIST_END)
struct NoEnd {
  MouseArea areas[70];
};
constexpr NoEnd no_end() {
  NoEnd n{};
  for (MouseArea& a : n.areas) a = area(AREA_CHILD);
  return n;
}
constinit NoEnd broken_no_end = no_end();
#define MOUSE_AREAS broken_no_end.areas
#elif defined(BROKEN_GROUPS)
constinit MouseArea broken_areas[] = {area(AREA_GROUP_BEGIN), area(AREA_GROUP_BEGIN), area(AREA_GROUP_END),
                                      area(AREA_LIST_END)};
#define MOUSE_AREAS broken_areas
#elif defined(BROKEN_AREA_KIND)
constinit MouseArea broken_areas[] = {area(AREA_GROUP_BEGIN), area(7), area(AREA_GROUP_END), area(AREA_LIST_END)};
#define MOUSE_AREAS broken_areas
#else
constinit MouseArea broken_areas[] = {area(AREA_GROUP_BEGIN), area(AREA_GROUP_END), area(AREA_LIST_END)};
#define MOUSE_AREAS broken_areas
#endif

#if defined(BROKEN_NAME)
#define NAME "bad\tname"
#else
#define NAME "test_broken"
#endif
#if defined(BROKEN_VERSION)
#define VERSION 801
#else
#define VERSION v800::GAUGE_VERSION_800
#endif

#if defined(BROKEN_ROOT_CELL)
// An address far below any module: not constant-evaluable, but a plain static initializer the
// compiler places in the data section like every other record.
#define ROOT_CELL reinterpret_cast<ElementHeader**>(0x10)
v800::GaugeHeader broken_header = {
#else
#define ROOT_CELL &broken_root_cell
constinit v800::GaugeHeader broken_header = {
#endif
    VERSION, NAME, ROOT_CELL, broken_query, broken_phase_arg, broken_phase, broken_phase, broken_phase_arg,
    broken_phase, broken_phase, 0, 100, 0, {}, MOUSE_AREAS, broken_service, {}};

}  // extern "C"
