// Checking a plug-in's records before any of its code runs. The checks both interface
// versions share live in RecordCheck; each interface version brings its own loader path (an
// InterfaceVersion: how Linkage and the header name it, its header check and its element
// layouts), which fills the LoadedGauge that the rest of our host reads.
//
// Every record is checked where it lies, against the file's own section table: each word our
// host reads lies in a readable section, each word it writes (ImportTable.services, image
// handles, host state, bound values) in a writable one, and each routine, callback and handler
// in the code of an executable section. And since the records are checked once but written
// at run time, no word the host writes may lie in a word of a record it reads (a child list
// in a bound value would change under the first write).
#pragma once

#include <windows.h>

#include <set>
#include <span>
#include <string>
#include <vector>

#include "file_check.h"
#include "loaded_gauge.h"
#include "load_error.h"

namespace host {

class RecordCheck;

// What a checker of a whole plug-in starts from.
inline const RecordBytes NO_RECORDS{};

// One field of a record layout: where it lies in the record and whether our host writes it at
// run time (else it reads it, or it is plug-in data handed over as it stands).
struct RecordField {
  size_t offset;
  size_t size;
  const char* name;  // "children", "variable.value"
  bool host_writes;
};

// The fields of a record type, written as FIELD(Type, member) or HOST_WRITES(Type, member).
#define FIELD(T, m) ::host::RecordField{offsetof(T, m), sizeof(static_cast<T*>(nullptr)->m), #m, false}
#define HOST_WRITES(T, m) ::host::RecordField{offsetof(T, m), sizeof(static_cast<T*>(nullptr)->m), #m, true}
// The five fields of a BoundVariable member: the host reads its id and writes its value.
#define BOUND_VARIABLE_FIELDS(T, m) \
  FIELD(T, m.id), FIELD(T, m.reserved_1), FIELD(T, m.reserved_2), HOST_WRITES(T, m.value), FIELD(T, m.reserved_3)

// Whether the fields lie one after another from byte `from` of a record to byte `to`, as the
// tables of a record's fields must: every byte the host reads belongs to a field.
constexpr bool fields_cover(std::span<const RecordField> fields, size_t from, size_t to) {
  for (const RecordField& f : fields) {
    if (f.offset != from) return false;
    from += f.size;
  }
  return from == to;
}

// How one interface version lays out its element records.
struct ElementLayouts {
  const char* version;  // "800", as load errors name the interface
  // The size of a record of this kind; 0 for a kind the interface does not have.
  size_t (*record_size)(uint32_t kind);
  // Checks the fields of the record's own kind (the record lies inside the module, its
  // ElementHeader checked) and fills in the element's view: its variables, value callbacks,
  // table, scales, pictures.
  void (*read)(RecordCheck& check, ElementHeader* record, const std::string& where, Element& out);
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
// through it. `file` is the module's file as check_plugin_file described it. Throws LoadError
// naming the record and field at fault.
LoadedGauge check_records(HMODULE module, const PluginFile& file, ImportTable* import_table, const Linkage* linkage);

// The checks every interface version shares, reading nothing before it knows the bytes lie
// inside the module image, in a section that grants the access. Each throws LoadError naming
// the record and field at fault. The checker keeps the bytes it has seen read and written; a
// checker for records the gauge hands over at run time meets them with the gauge's (`known`,
// which must outlive it).
class RecordCheck {
 public:
  RecordCheck(HMODULE module, const PluginFile& file, const RecordBytes& known = NO_RECORDS);

  bool contains(const void* address, size_t bytes) const;

  // A record of `bytes` at `p`: not 0 and inside the module; `what` says what lies outside.
  void inside(const void* p, size_t bytes, const std::string& field, const std::string& what) const;
  // A pointer to `bytes` of data.
  void pointer(const void* p, size_t bytes, const std::string& field) const;
  // A routine of the header or of Linkage: inside the module, in an executable section's code.
  void routine(const void* p, const std::string& field) const;
  // An element's callback; `where` names the element ("root.0").
  void callback(const void* p, const std::string& field, const std::string& where) const;
  // A needle's table: 1 to MAX_TABLE_COUNT entries inside the module, readable; `record`
  // names the needle's record ("NeedleElement").
  void needle_table(const NonlinearityEntry* table, uint32_t count, const std::string& record,
                    const std::string& where);

  // A record known to lie inside the module, field by field: each in a readable section, or a
  // writable one for the fields the host writes. `record` names its type ("NeedleElement"),
  // `context` where it is met ("element root.0", or "" for none). Fields are named
  // record.field in errors.
  void record(const void* p, const char* record, std::span<const RecordField> fields, const std::string& context);
  // `bytes` at `p`, inside the module, that the host reads as record data, as field `field`.
  void reads(const void* p, size_t bytes, const std::string& field, const std::string& context);

  // GaugeHeader.name: a NUL-terminated printable ASCII name inside the module.
  void name(const char* name);
  // The seven header routines of the gauge, as GaugeHeader.query ... GaugeHeader.kill.
  void routines(const LoadedGauge& gauge) const;
  // The element tree from `root` (not 0): no cycles, at most MAX_ELEMENTS elements, kinds the
  // interface has, records inside the module and owned by `header`, ended child and failure
  // lists. Appends each element's view to `out`, depth first.
  void element_tree(ElementHeader* root, const void* header, const ElementLayouts& layouts,
                    std::vector<Element>& out);
  // A mouse-area list: not 0, inside the module, known kinds, balanced groups, ended by
  // AREA_LIST_END, handlers in the module's code. `field` names where the list came from
  // ("GaugeHeader.mouse_areas").
  void mouse_list(const MouseArea* list, const std::string& field);
  // A free-standing BoundVariable the gauge hands a host entry: inside the module, its id
  // readable and its value writable.
  void variable_record(const BoundVariable* variable);
  // Last: no byte the host writes lies in a byte of a record it reads. Named by the word read,
  // or, for a word written into the known records, by the word written.
  void no_overlaps() const;
  // The resource languages bitmap `id` is stored in, in resource order; empty when there is no
  // such bitmap.
  std::vector<uint16_t> bitmap_languages(uint32_t id) const;

  // The bytes this checker has seen read and written so far (not those it was given).
  const RecordBytes& seen() const { return seen_; }

 private:
  struct Walk;
  void element(Walk& walk, ElementHeader* e, int depth, const std::string& where);
  void failure_list(const FailureEntry* f, const std::string& where);
  void children(Walk& walk, ElementHeader* e, int depth, const std::string& where);
  // The module offset of an address inside the module, and the same as text: "+0x2040".
  uint32_t offset(const void* p) const;
  std::string place(const void* p) const;
  // Why [p, p + bytes) is no place for data of that access ("lies in section .rdata, which is
  // not writable"), or "" when it is.
  std::string misplaced(const void* p, size_t bytes, uint32_t access) const;
  // Why p is no place for code, or "" when it is.
  std::string not_code(const void* p) const;

  HMODULE module_;
  const PluginFile& file_;
  const RecordBytes& known_;  // the gauge's, for records handed over at run time
  RecordBytes seen_;          // what this checker has seen
};

}  // namespace host
