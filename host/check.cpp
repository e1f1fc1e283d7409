// The record checks both interface versions share, and the choice of the interface version
// that a plug-in's Linkage names.
#include "check.h"

#include "basics.h"
#include "module.h"

namespace host {

namespace {

// Limits on what a well-formed plug-in can hold; a record beyond them is taken as broken.
constexpr size_t MAX_ELEMENTS = 64;
constexpr size_t MAX_CHILDREN = 64;
constexpr size_t MAX_FAILURES = 32;
constexpr size_t MAX_MOUSE_AREAS = 64;
constexpr size_t MAX_NAME = 64;
constexpr uint32_t MAX_TABLE_COUNT = 32;

[[noreturn]] void fail(const std::string& message) { throw LoadError(message); }

std::string address(const void* p) { return hex(word(p)); }

// Every interface version our host loads.
const InterfaceVersion* const INTERFACES[] = {&INTERFACE_800, &INTERFACE_610};

// "0x800" for one interface, "0x800 or 0x0" for two.
template <typename Format>
std::string expected(Format format) {
  std::string out;
  for (const InterfaceVersion* i : INTERFACES) out.append(out.empty() ? "" : " or ").append(format(*i));
  return out;
}

void import_table(const RecordCheck& check, const ImportTable* t) {
  check.inside(t, sizeof *t, "ImportTable", "the exported record lies outside the module");
  if (t->services_id != IMPORT_SERVICES_ID)
    fail("ImportTable.services_id: " + hex(t->services_id) + ", expected " + hex(IMPORT_SERVICES_ID));
  if (t->end_id != 0) fail("ImportTable.end_id: " + hex(t->end_id) + ", expected 0 (end of the list)");
  if (t->end_pointer != nullptr)
    fail("ImportTable.end_pointer: " + address(t->end_pointer) + ", expected 0 (end of the list)");
}

// The interface whose Linkage version the record carries, and the one header it lists.
const InterfaceVersion& linkage(const RecordCheck& check, const Linkage* l) {
  check.inside(l, sizeof *l, "Linkage", "the exported record lies outside the module");
  if (l->record_id != LINKAGE_RECORD_ID)
    fail("Linkage.record_id: " + hex(l->record_id) + ", expected " + hex(LINKAGE_RECORD_ID));
  check.routine(reinterpret_cast<const void*>(l->load_routine), "Linkage.load_routine");
  check.routine(reinterpret_cast<const void*>(l->unload_routine), "Linkage.unload_routine");
  const InterfaceVersion* found = nullptr;
  for (const InterfaceVersion* i : INTERFACES)
    if (l->version == i->linkage_version) found = i;
  if (found == nullptr)
    fail("Linkage.version: " + hex(l->version) + ", expected " +
         expected([](const InterfaceVersion& i) { return hex(i.linkage_version); }));
  if (l->gauges[0] == nullptr) fail("Linkage.gauges: no gauge header listed");
  if (l->gauges[1] != nullptr) fail("Linkage.gauges: more than one gauge header (word 7 is not 0)");
  return *found;
}

}  // namespace

LoadedGauge check_records(HMODULE module, const ImportTable* table, const Linkage* l) {
  RecordCheck check(module);
  import_table(check, table);
  const InterfaceVersion& chosen = linkage(check, l);
  // The Linkage version tells which header layout follows; the header's own version must agree.
  auto* version = static_cast<const uint32_t*>(l->gauges[0]);
  check.inside(version, sizeof *version, "Linkage.gauges", "the header lies outside the module");
  if (*version != chosen.header_version)
    fail("GaugeHeader.version: " + std::to_string(*version) + ", expected " +
         std::to_string(chosen.header_version));
  check.inside(l->gauges[0], chosen.header_size, "Linkage.gauges",
               "the " + std::to_string(chosen.header_size) + "-byte header runs outside the module");
  LoadedGauge gauge;
  gauge.interface_version = &chosen;
  gauge.header = l->gauges[0];
  gauge.version = *version;
  chosen.load(check, l->gauges[0], gauge);
  return gauge;
}

// ---------------------------------------------------------------- RecordCheck

bool RecordCheck::contains(const void* address, size_t bytes) const {
  return module_contains(module_, address, bytes);
}

void RecordCheck::inside(const void* p, size_t bytes, const std::string& field, const std::string& what) const {
  if (p == nullptr) fail(field + ": 0, expected a record");
  if (!contains(p, bytes)) fail(field + ": " + address(p) + " points outside the module (" + what + ")");
}

void RecordCheck::pointer(const void* p, size_t bytes, const std::string& field) const {
  if (p == nullptr) fail(field + ": 0, expected a pointer into the module");
  if (!contains(p, bytes)) fail(field + ": " + address(p) + " points outside the module");
}

void RecordCheck::routine(const void* p, const std::string& field) const {
  if (p == nullptr) fail(field + ": 0, expected a routine");
  if (!contains(p, 1)) fail(field + ": " + address(p) + " points outside the module");
}

void RecordCheck::callback(const void* p, const std::string& field, const std::string& where) const {
  if (p == nullptr) fail(field + ": 0, expected a callback (element " + where + ")");
  if (!contains(p, 1)) fail(field + ": " + address(p) + " points outside the module (element " + where + ")");
}

void RecordCheck::needle_table(const NonlinearityEntry* table, uint32_t count, const std::string& record,
                               const std::string& where) const {
  if (count < 1 || count > MAX_TABLE_COUNT)
    fail(record + ".table_count: " + std::to_string(count) + ", expected 1 to " + std::to_string(MAX_TABLE_COUNT) +
         " (element " + where + ")");
  if (table == nullptr || !contains(table, count * sizeof(NonlinearityEntry)))
    fail(record + ".table: " + address(table) + " does not lie inside the module (element " + where + ")");
}

void RecordCheck::name(const char* s) const {
  if (s == nullptr) fail("GaugeHeader.name: 0, expected a gauge name");
  if (!contains(s, 1)) fail("GaugeHeader.name: " + address(s) + " points outside the module");
  size_t n = 0;
  for (;; ++n) {
    if (!contains(s + n, 1)) fail("GaugeHeader.name: the string runs outside the module");
    unsigned char c = static_cast<unsigned char>(s[n]);
    if (c == 0) break;
    if (c < 0x20 || c > 0x7E) fail("GaugeHeader.name: character " + std::to_string(n) + " is not printable ASCII");
    if (n == MAX_NAME) fail("GaugeHeader.name: longer than " + std::to_string(MAX_NAME) + " characters");
  }
  if (n == 0) fail("GaugeHeader.name: empty");
}

void RecordCheck::routines(const LoadedGauge& gauge) const {
  for (size_t i = 0; i < PHASE_COUNT; ++i) routine(gauge.routines[i], std::string("GaugeHeader.") + PHASES[i].name);
}

// What the walk of one element tree carries: the elements on the path from the root (a cycle
// returns to one of them) and how many it has met.
struct RecordCheck::Walk {
  const void* header;
  const ElementLayouts& layouts;
  std::vector<Element>& out;
  std::set<const ElementHeader*> path;
  size_t count = 0;
};

void RecordCheck::element_tree(ElementHeader* root, const void* header, const ElementLayouts& layouts,
                               std::vector<Element>& out) {
  Walk walk{header, layouts, out, {}, 0};
  element(walk, root, 0, "root");
}

void RecordCheck::element(Walk& walk, ElementHeader* e, int depth, const std::string& where) {
  if (walk.path.count(e)) fail("ElementHeader.children: the element tree has a cycle (element " + where + ")");
  if (++walk.count > MAX_ELEMENTS)
    fail("ElementHeader.children: more than " + std::to_string(MAX_ELEMENTS) + " elements in the tree");
  inside(e, sizeof(ElementHeader), "ElementHeader (element " + where + ")", "the element lies outside the module");
  size_t size = walk.layouts.record_size(e->kind);
  const ElementKindInfo* kind = element_kind(e->kind);
  if (kind == nullptr)
    fail("ElementHeader.kind: " + std::to_string(e->kind) + " is no known element kind (element " + where + ")");
  if (size == 0)
    fail("ElementHeader.kind: " + std::to_string(e->kind) + " (" + kind->name + ") is no element kind of version " +
         walk.layouts.version + " (element " + where + ")");
  inside(e, size, std::string(kind->record) + " (element " + where + ")", "the record runs outside the module");
  if (e->gauge != walk.header)
    fail("ElementHeader.gauge: " + address(e->gauge) + ", expected the gauge header " + address(walk.header) +
         " (element " + where + ")");
  if (e->failures != nullptr) failure_list(e->failures, where);
  Element view;
  view.record = e;
  view.kind = kind;
  view.depth = depth;
  walk.layouts.read(*this, e, where, view);
  walk.out.push_back(view);
  walk.path.insert(e);
  children(walk, e, depth, where);
  walk.path.erase(e);
}

void RecordCheck::children(Walk& walk, ElementHeader* e, int depth, const std::string& where) {
  if (e->children == nullptr) return;
  for (size_t i = 0;; ++i) {
    if (i == MAX_CHILDREN)
      fail("ElementHeader.children: list not ended by 0 within " + std::to_string(MAX_CHILDREN) +
           " entries (element " + where + ")");
    ElementHeader** slot = e->children + i;
    if (!contains(slot, sizeof *slot))
      fail("ElementHeader.children: the child list runs outside the module (element " + where + ")");
    if (*slot == nullptr) return;
    element(walk, *slot, depth + 1, where + "." + std::to_string(i));
  }
}

void RecordCheck::failure_list(const FailureEntry* f, const std::string& where) const {
  for (size_t i = 0;; ++i) {
    if (i == MAX_FAILURES)
      fail("ElementHeader.failures: list not ended within " + std::to_string(MAX_FAILURES) + " entries (element " +
           where + ")");
    if (!contains(f + i, sizeof *f))
      fail("ElementHeader.failures: the failure list runs outside the module (element " + where + ")");
    if (f[i].condition == 0) return;
  }
}

void RecordCheck::mouse_list(const MouseArea* list, const std::string& field) const {
  pointer(list, sizeof(MouseArea), field);
  int depth = 0;
  for (size_t i = 0;; ++i) {
    if (i == MAX_MOUSE_AREAS)
      fail(field + ": no AREA_LIST_END within " + std::to_string(MAX_MOUSE_AREAS) + " records");
    const MouseArea* a = list + i;
    std::string where(" (mouse area ");
    where.append(std::to_string(i)).append(")");
    if (!contains(a, sizeof *a)) fail(field + ": the list runs outside the module" + where);
    switch (a->kind) {
      case AREA_LIST_END:
        if (depth != 0)
          fail("MouseArea.kind: AREA_LIST_END with " + std::to_string(depth) + " group(s) still open" + where);
        return;
      case AREA_GROUP_BEGIN: ++depth; break;
      case AREA_CHILD: break;
      case AREA_GROUP_END:
        if (--depth < 0) fail("MouseArea.kind: AREA_GROUP_END without an open group" + where);
        break;
      default: fail("MouseArea.kind: " + std::to_string(a->kind) + " is no known area kind" + where);
    }
    const void* handler = reinterpret_cast<const void*>(a->pointer_handler);
    if (area_has_box(a->kind) && handler != nullptr && !contains(handler, 1))
      fail("MouseArea.pointer_handler: " + address(handler) + " points outside the module" + where);
  }
}

namespace {

BOOL CALLBACK add_language(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR param) {
  reinterpret_cast<std::vector<uint16_t>*>(param)->push_back(language);
  return TRUE;
}

}  // namespace

std::vector<uint16_t> RecordCheck::bitmap_languages(uint32_t id) const {
  std::vector<uint16_t> out;
  EnumResourceLanguagesA(module_, RT_BITMAP, MAKEINTRESOURCEA(id), add_language, reinterpret_cast<LONG_PTR>(&out));
  return out;
}

}  // namespace host
