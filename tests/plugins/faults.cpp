// A test plug-in whose records are sound but whose own code fails while it runs, one way per
// routine or callback, for the guard around every call our host makes into a plug-in. Built
// without the frame: this file defines the exported records and the DLL entry itself.
//   query, install, generate, kill   call their host entry and return, as the frame's do
//   initialize                       calls elements_initialize, then reads address 0x60
//   update                           calls elements_update, then the table word at 0xA4, past
//                                    the last entry
//   draw                             calls the table word at 0x400
//   service callback                 id 13: an illegal instruction; id 14: a loop that never
//                                    returns; every other id does nothing
//   needle 1 (variable 1)            a sound value callback: the variable's value
//   needle 2 (variable 2)            a value callback that pops none of its 4 argument bytes
//   mouse area 1 (0,0 10x10)         fires key event 0x20001, then pops none of its 8 bytes
//   mouse area 2 (10,0 40x10, lever) fires key event 0x20002 with x * 1000 + y, then reads
//                                    address 0x60 once the pointer reaches column 30
// FAULTS_AT_LOAD makes the load routine read address 0x60.
#include "frame/shared_builders.h"
#include "records/host_services.h"
#include "records/v800.h"

extern "C" {

extern v800::GaugeHeader faults_header;

constinit ImportTable faults_import_table __asm__("_ImportTable") = {IMPORT_SERVICES_ID, nullptr, 0, nullptr};

static HostServices* services() { return *static_cast<HostServices* volatile*>(&faults_import_table.services); }

// An address in no module: reading it is an access violation.
static uint32_t read_at(uintptr_t address) {
  __asm__("" : "+r"(address));  // an address the compiler cannot see through
  return *reinterpret_cast<const volatile uint32_t*>(address);
}

// Calls the word at byte `offset` of the host's table as an element entry is called.
static uint32_t call_table_word(uint32_t offset, ElementHeader* root) {
  auto* words = reinterpret_cast<const uint8_t*>(services());
  ElementsEntry entry = *reinterpret_cast<const volatile ElementsEntry*>(words + offset);
  return entry(root);
}

void GAUGE_CALL faults_load() {
#ifdef FAULTS_AT_LOAD
  read_at(0x60);
#endif
}
void GAUGE_CALL faults_unload() {}

constinit Linkage faults_linkage __asm__("_Linkage") = {
    LINKAGE_RECORD_ID, faults_load, faults_unload, 0, 0, v800::LINKAGE_VERSION_800, {&faults_header, nullptr}};

int GAUGE_CALL dll_entry(void*, uint32_t, void*) { return 1; }

static ElementHeader* root() { return *faults_header.root_cell; }

uint32_t GAUGE_CALL faults_query() { return services()->elements_query(root()); }
uint32_t GAUGE_CALL faults_install(uint32_t argument) { return services()->elements_install(root(), argument); }
uint32_t GAUGE_CALL faults_initialize() {
  services()->elements_initialize(root());
  return read_at(0x60);
}
uint32_t GAUGE_CALL faults_update() {
  services()->elements_update(root());
  return call_table_word(0xA4, root());
}
uint32_t GAUGE_CALL faults_generate(uint32_t argument) { return services()->elements_generate(root(), argument); }
uint32_t GAUGE_CALL faults_draw() { return call_table_word(0x400, root()); }
uint32_t GAUGE_CALL faults_kill() { return services()->elements_kill(root()); }

void GAUGE_CALL faults_service(uint32_t, uint32_t service_id, uint32_t) {
  if (service_id == 13) __builtin_trap();
  // Service id 14 never returns: a loop the compiler keeps, in the plug-in's own code.
  if (service_id == 14) {
    volatile uint32_t spin = 0;
    for (;;) spin = spin + 1;
  }
}

double GAUGE_CALL faults_value(ElementHeader* element) {
  return reinterpret_cast<VariableElement*>(element)->variable.value;
}
uint32_t GAUGE_CALL faults_click_body(PointerPosition*, uint32_t) {
  services()->fire_key_event(0x20001, 0);
  return 1;
}
uint32_t GAUGE_CALL faults_lever(PointerPosition* position, uint32_t) {
  services()->fire_key_event(0x20002, position->x * 1000 + position->y);
  if (position->x >= 30) return read_at(0x60);
  return 2;
}

// The wrong-convention routines: each calls its sound body, then returns with a plain `ret`,
// leaving its caller's argument words on the stack.
double GAUGE_CALL faults_value_pops_none(ElementHeader* element);
uint32_t GAUGE_CALL faults_click_pops_none(PointerPosition* position, uint32_t second);
}  // extern "C"

asm(R"(
  .text
  .globl _faults_value_pops_none@4
_faults_value_pops_none@4:
  pushl 4(%esp)
  call _faults_value@4
  ret
  .globl _faults_click_pops_none@8
_faults_click_pops_none@8:
  pushl 8(%esp)
  pushl 8(%esp)
  call _faults_click_body@8
  ret
)");

extern "C" {

constinit FailureEntry faults_failures[] = {FAILURE_LIST_END};

constexpr ElementHeader element_header(uint32_t kind, ElementHeader** children) {
  ElementHeader e{};
  e.kind = kind;
  e.bitmap_id = 0x100;
  e.gauge = &faults_header;
  e.children = children;
  e.failures = faults_failures;
  e.draw_flags = 0x83;
  return e;
}

constinit NonlinearityEntry faults_table[] = {{20, 10, 0.0, {0, 0}}, {10, 20, 100.0, {0, 0}}};

constexpr v800::NeedleElement needle(uint32_t variable, ElementHeader** children, ValueCallback callback) {
  v800::NeedleElement n{};
  n.header = element_header(KIND_NEEDLE, children);
  n.header.position_x = 10;
  n.header.position_y = 10;
  n.variable = bound_variable(variable);
  n.table = faults_table;
  n.table_count = 2;
  n.value_callback = callback;
  return n;
}

constinit v800::NeedleElement faults_bad_needle = needle(2, nullptr, faults_value_pops_none);
constinit ElementHeader* faults_needle_children[] = {&faults_bad_needle.header, nullptr};
constinit v800::NeedleElement faults_needle = needle(1, faults_needle_children, faults_value);
constinit ElementHeader* faults_root_children[] = {&faults_needle.header, nullptr};
constinit v800::StaticImageElement faults_root = {element_header(KIND_STATIC_IMAGE, faults_root_children), 0, {}};
constinit ElementHeader* faults_root_cell = &faults_root.header;

constinit MouseArea faults_areas[] = {
    area_group_begin(),
    area_child(0, 0, 10, 10, POINTER_ACTION, MASK_CLICK, faults_click_pops_none),
    area_child(10, 0, 40, 10, POINTER_ACTION, MASK_CLICK | MASK_LEVER, faults_lever),
    area_group_end(),
    area_list_end(),
};

constinit v800::GaugeHeader faults_header = {
    v800::GAUGE_VERSION_800, "test_faults", &faults_root_cell, faults_query, faults_install, faults_initialize,
    faults_update, faults_generate, faults_draw, faults_kill, 0, v800::GAUGE_SIZE_X_800, 0, {}, faults_areas,
    faults_service, {}};

}  // extern "C"
