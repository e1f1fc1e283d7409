// Checking a plug-in's records before any of its code runs. The checks both interface
// versions share live in RecordCheck; each interface version brings its own loader path (an
// InterfaceVersion: how Linkage and the header name it, its header check and its element
// layouts), which fills the LoadedGauge that the rest of our host reads.
#pragma once

#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "loaded_gauge.h"
#include "load_error.h"

namespace host {

class RecordCheck;

// How one interface version lays out its element records.
struct ElementLayouts {
  const char* version;  // "800", as load errors name the interface
  // The size of a record of this kind; 0 for a kind the interface does not have.
  size_t (*record_size)(uint32_t kind);
  // Checks the fields of the record's own kind (the record lies inside the module) and fills
  // in the element's view: its variables, value callbacks, table, scales, pictures.
  void (*read)(const RecordCheck& check, ElementHeader* record, const std::string& where, Element& out);
};

// One gauge interface version our host loads.
struct InterfaceVersion {
  const char* name;          // "800"
  uint32_t linkage_version;  // Linkage.version beside a header of this version
  uint32_t header_version;   // GaugeHeader.version
  size_t header_size;        // bytes of its GaugeHeader: exactly these are read
  bool areas_in_header;      // the header names the area list; otherwise the gauge hands it to
                             // the host at install (mouse_areas_add) and takes it back at kill
  // Checks the header (known to lie inside the module) and every record it reaches, and
  // fills in the gauge: routines, service callback, area list, pictures' language, elements.
  void (*load)(RecordCheck& check, void* header, LoadedGauge& gauge);
};

// The loader paths of version 800 (check_v800.cpp) and version 610 (check_v610.cpp).
// check.cpp lists every loader path; a plug-in's Linkage.version picks one.
extern const InterfaceVersion INTERFACE_800;
extern const InterfaceVersion INTERFACE_610;

// Checks the exported records, picks the interface that Linkage names and checks the gauge
// through it. Throws LoadError naming the record and field at fault.
LoadedGauge check_records(HMODULE module, const ImportTable* import_table, const Linkage* linkage);

// The checks every interface version shares, reading nothing before it knows the bytes lie
// inside the module image. Each throws LoadError naming the record and field at fault.
class RecordCheck {
 public:
  explicit RecordCheck(HMODULE module) : module_(module) {}

  bool contains(const void* address, size_t bytes) const;

  // A record of `bytes` at `p`: not 0 and inside the module; `what` says what lies outside.
  void inside(const void* p, size_t bytes, const std::string& field, const std::string& what) const;
  // A pointer to `bytes` of data.
  void pointer(const void* p, size_t bytes, const std::string& field) const;
  // A routine of the header or of Linkage.
  void routine(const void* p, const std::string& field) const;
  // An element's callback; `where` names the element ("root.0").
  void callback(const void* p, const std::string& field, const std::string& where) const;
  // A needle's table: 1 to MAX_TABLE_COUNT entries inside the module; `record` names the
  // needle's record ("NeedleElement").
  void needle_table(const NonlinearityEntry* table, uint32_t count, const std::string& record,
                    const std::string& where) const;

  // GaugeHeader.name: a NUL-terminated printable ASCII name inside the module.
  void name(const char* name) const;
  // The seven header routines of the gauge, as GaugeHeader.query ... GaugeHeader.kill.
  void routines(const LoadedGauge& gauge) const;
  // The element tree from `root` (not 0): no cycles, at most MAX_ELEMENTS elements, kinds the
  // interface has, records inside the module and owned by `header`, ended child and failure
  // lists. Appends each element's view to `out`, depth first.
  void element_tree(ElementHeader* root, const void* header, const ElementLayouts& layouts,
                    std::vector<Element>& out);
  // A mouse-area list: not 0, inside the module, known kinds, balanced groups, ended by
  // AREA_LIST_END, handlers inside the module. `field` names where the list came from
  // ("GaugeHeader.mouse_areas").
  void mouse_list(const MouseArea* list, const std::string& field) const;
  // The resource languages bitmap `id` is stored in, in resource order; empty when there is no
  // such bitmap.
  std::vector<uint16_t> bitmap_languages(uint32_t id) const;

 private:
  struct Walk;
  void element(Walk& walk, ElementHeader* e, int depth, const std::string& where);
  void failure_list(const FailureEntry* f, const std::string& where) const;
  void children(Walk& walk, ElementHeader* e, int depth, const std::string& where);

  HMODULE module_;
};

}  // namespace host
