// The version-800 plug-in frame, linked into every version-800 plug-in: the two exported
// records, the forwarding header routines, the module routines, the DLL entry and the two
// shared callbacks. It keeps no state and writes no memory; only the host writes into its
// records.
#include "gauge.h"

extern "C" {

// Exported under their record names (the asm labels give the linker symbols the .def lists).
constinit ImportTable gauge_import_table __asm__("_ImportTable") = {IMPORT_SERVICES_ID, nullptr, 0, nullptr};

constinit Linkage gauge_linkage __asm__("_Linkage") = {
    LINKAGE_RECORD_ID, on_module_load, on_module_unload, 0, 0, LINKAGE_VERSION_800, {&gauge_header, nullptr}};

HostServices* host_services() {
  // A volatile read: the host may move its table between any two calls.
  return *static_cast<HostServices* volatile*>(&gauge_import_table.services);
}

// The root element, read from the header that Linkage lists, at every call.
static ElementHeader* root_element() {
  auto* header = static_cast<GaugeHeader*>(*static_cast<void* volatile*>(&gauge_linkage.gauges[0]));
  return *header->root_cell;
}

uint32_t GAUGE_CALL forward_query() {
  ElementHeader* root = root_element();
  return host_services()->elements_query(root);
}
uint32_t GAUGE_CALL forward_install(uint32_t argument) {
  ElementHeader* root = root_element();
  return host_services()->elements_install(root, argument);
}
uint32_t GAUGE_CALL forward_initialize() {
  ElementHeader* root = root_element();
  return host_services()->elements_initialize(root);
}
uint32_t GAUGE_CALL forward_update() {
  ElementHeader* root = root_element();
  return host_services()->elements_update(root);
}
uint32_t GAUGE_CALL forward_generate(uint32_t argument) {
  ElementHeader* root = root_element();
  return host_services()->elements_generate(root, argument);
}
uint32_t GAUGE_CALL forward_draw() {
  ElementHeader* root = root_element();
  return host_services()->elements_draw(root);
}
uint32_t GAUGE_CALL forward_kill() {
  ElementHeader* root = root_element();
  return host_services()->elements_kill(root);
}

void GAUGE_CALL on_module_load() {}
void GAUGE_CALL on_module_unload() {}

// The DLL entry: returns 1 for every reason and does nothing else.
int GAUGE_CALL dll_entry(void* instance, uint32_t reason, void* reserved) {
  (void)instance;
  (void)reason;
  (void)reserved;
  return 1;
}

void GAUGE_CALL default_service(uint32_t unused_1, uint32_t service_id, uint32_t unused_2) {
  (void)unused_1;
  (void)service_id;
  (void)unused_2;
}

double GAUGE_CALL bound_value(ElementHeader* element) {
  return reinterpret_cast<VariableElement*>(element)->variable.value;
}

}  // extern "C"
