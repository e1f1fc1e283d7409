// The version-610 plug-in frame, linked into both version-610 plug-ins: the two exported
// records, the query, generate, draw and kill routines, the module routines and the DLL entry.
// Each link binds them to that plug-in's own header, root cell and mouse-area list. The frame
// keeps no state and writes no memory; only the host writes into its records.
#include "frame610.h"

extern "C" {

// Exported under their record names (the asm labels give the linker symbols the .def lists).
constinit ImportTable gauge_import_table __asm__("_ImportTable") = {IMPORT_SERVICES_ID, nullptr, 0, nullptr};

constinit Linkage gauge_linkage __asm__("_Linkage") = {
    LINKAGE_RECORD_ID, on_module_load_610, on_module_unload_610, 0, 0, LINKAGE_VERSION_610, {&gauge_header, nullptr}};

// Query finds the root through the header's root cell; the others name the cell itself. Both
// read the same word.
uint32_t GAUGE_CALL forward_query_610() {
  ElementHeader* root = gauge_header.root_cell->root;
  return host_services()->elements_query(root);
}
uint32_t GAUGE_CALL forward_generate_610(uint32_t argument) {
  return host_services()->elements_generate(gauge_root_cell.root, argument);
}
uint32_t GAUGE_CALL forward_draw_610() {
  return host_services()->elements_draw(gauge_root_cell.root);
}

// The host drops the mouse-area list that install handed it, with the same list and header,
// before the elements go; with no install before it, the same two calls are made.
uint32_t GAUGE_CALL kill_610() {
  host_services()->mouse_areas_remove(gauge_mouse_areas, &gauge_header);
  return host_services()->elements_kill(gauge_root_cell.root);
}

void GAUGE_CALL on_module_load_610() {}
void GAUGE_CALL on_module_unload_610() {}

// The DLL entry: returns 1 for every reason and does nothing else.
int GAUGE_CALL dll_entry_610(void* instance, uint32_t reason, void* reserved) {
  (void)instance;
  (void)reason;
  (void)reserved;
  return 1;
}

}  // extern "C"
