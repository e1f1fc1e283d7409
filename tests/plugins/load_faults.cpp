// Test plug-ins with records of their own, each broken in one way that our host must catch while
// it loads the file (one build per LOAD_* definition). Built without the frame: this file
// defines the exported records and the DLL entry itself.
//
// Where the records lie: LOAD_READ_ONLY keeps the root image in read-only data, where the host
// cannot write its image handle; LOAD_CODE_IN_DATA names a data word as the update routine;
// LOAD_OVERLAP gives a needle a child list that lies on the needle's own bound value (0.0, an
// ended list, when the checks read it; a child the moment the host writes a value there).
// The DLL entry: LOAD_ENTRY_FAULT_ATTACH and LOAD_ENTRY_FAULT_DETACH write to address 0x60 when
// the loader calls it at load and at unload; LOAD_ENTRY_FAILS refuses the load. LOAD_BITMAP is
// well formed, but the header of its root picture (test_load_bitmap.rc) claims 5000 columns.
#include "records/host_services.h"
#include "records/v800.h"

extern "C" {

extern v800::GaugeHeader load_header;

constinit ImportTable load_import_table __asm__("_ImportTable") = {IMPORT_SERVICES_ID, nullptr, 0, nullptr};

void GAUGE_CALL load_module_routine() {}

constinit Linkage load_linkage __asm__("_Linkage") = {
    LINKAGE_RECORD_ID, load_module_routine, load_module_routine, 0, 0, v800::LINKAGE_VERSION_800, {&load_header, nullptr}};

static HostServices* services() { return *static_cast<HostServices* volatile*>(&load_import_table.services); }

uint32_t GAUGE_CALL load_query() { return services()->elements_query(*load_header.root_cell); }
uint32_t GAUGE_CALL load_phase() { return 0; }
uint32_t GAUGE_CALL load_phase_arg(uint32_t) { return 0; }
void GAUGE_CALL load_service(uint32_t, uint32_t, uint32_t) {}
double GAUGE_CALL load_value(ElementHeader*) { return 0.0; }

int GAUGE_CALL dll_entry(void*, uint32_t reason, void*) {
  constexpr uint32_t PROCESS_DETACH = 0, PROCESS_ATTACH = 1;
  uint32_t* volatile nowhere = reinterpret_cast<uint32_t*>(0x60);
#if defined(LOAD_ENTRY_FAULT_ATTACH)
  if (reason == PROCESS_ATTACH) *nowhere = reason;
#elif defined(LOAD_ENTRY_FAULT_DETACH)
  if (reason == PROCESS_DETACH) *nowhere = reason;
#elif defined(LOAD_ENTRY_FAILS)
  if (reason == PROCESS_ATTACH) return 0;
#endif
  (void)PROCESS_DETACH;
  (void)PROCESS_ATTACH;
  (void)nowhere;
  (void)reason;
  return 1;
}

constexpr ElementHeader header(uint32_t kind, ElementHeader** children) {
  ElementHeader e{};
  e.kind = kind;
  e.bitmap_id = 0x100;
  e.gauge = &load_header;
  e.children = children;
  e.draw_flags = 0x83;
  return e;
}

constinit NonlinearityEntry load_table[] = {{0, 0, 0.0, {0, 0}}, {1, 1, 1.0, {0, 0}}};

#if defined(LOAD_OVERLAP)
// The needle's bound value, 72 bytes into the record, named as a word list for the child list.
extern ElementHeader* load_needle_value[] __asm__("load_needle_value");
__asm__(".set load_needle_value, _load_needle + 72");
#define NEEDLE_CHILDREN load_needle_value
#else
#define NEEDLE_CHILDREN nullptr
#endif

constexpr v800::NeedleElement needle() {
  v800::NeedleElement n{};
  n.header = header(KIND_NEEDLE, NEEDLE_CHILDREN);
  n.variable.id = 1;
  n.table = load_table;
  n.table_count = 2;
  n.value_callback = load_value;
  return n;
}
constinit v800::NeedleElement load_needle = needle();
constinit ElementHeader* load_root_children[] = {&load_needle.header, nullptr};

#if defined(LOAD_READ_ONLY)
constinit const v800::StaticImageElement load_root = {header(KIND_STATIC_IMAGE, load_root_children), 0, {}};
constinit ElementHeader* load_root_cell = const_cast<ElementHeader*>(&load_root.header);
#else
constinit v800::StaticImageElement load_root = {header(KIND_STATIC_IMAGE, load_root_children), 0, {}};
constinit ElementHeader* load_root_cell = &load_root.header;
#endif

#if defined(LOAD_CODE_IN_DATA)
// The first word of the needle's table, named as a routine.
uint32_t GAUGE_CALL load_update() __asm__("load_table_as_code");
__asm__(".set load_table_as_code, _load_table");
#else
uint32_t GAUGE_CALL load_update() { return 0; }
#endif

constexpr MouseArea area(uint32_t kind) {
  MouseArea a{};
  a.kind = kind;
  a.cursor = -1;
  return a;
}
constinit MouseArea load_areas[] = {area(AREA_GROUP_BEGIN), area(AREA_GROUP_END), area(AREA_LIST_END)};

constinit v800::GaugeHeader load_header = {
    v800::GAUGE_VERSION_800, "test_load", &load_root_cell, load_query, load_phase_arg, load_phase, load_update,
    load_phase_arg, load_phase, load_phase, 0, 100, 0, {}, load_areas, load_service, {}};

}  // extern "C"
