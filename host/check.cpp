// The record checks both interface versions share, and the choice of the interface version
// that a plug-in's Linkage names.
#include "check.h"

#include "basics.h"
#include "module.h"

namespace host {

namespace {

// Limits on what a well-formed plug-in can hold; a record beyond them is taken as broken.
constexpr size_t MAX_ELEMENTS = 64;
// This limit and the next two count the entry that ends the list: 64 slots hold at most 63
// children and the closing 0. MAX_NAME leaves the NUL out, so a name may have 64 characters.
constexpr size_t MAX_CHILDREN = 64;
constexpr size_t MAX_FAILURES = 32;
constexpr size_t MAX_MOUSE_AREAS = 64;
constexpr size_t MAX_NAME = 64;
constexpr uint32_t MAX_TABLE_COUNT = 32;

// Being noreturn, it lets the code after a failed test rely on the condition: a pointer tested for
// null here may be used on the next line.
[[noreturn]] void fail(const std::string& message) { throw LoadError(message); }

std::string address(const void* p) { return hex(word(p)); }

// " (element root.0)" for a context, "" for none.
std::string suffix(const std::string& context) { return context.empty() ? "" : " (" + context + ")"; }

constexpr RecordField IMPORT_TABLE_FIELDS[] = {FIELD(ImportTable, services_id), HOST_WRITES(ImportTable, services),
                                               FIELD(ImportTable, end_id), FIELD(ImportTable, end_pointer)};
// A member added to the record without a row in its table, or a gap between two rows, stops the
// build here. Otherwise those bytes would escape both the section checks and no_overlaps.
static_assert(fields_cover(IMPORT_TABLE_FIELDS, 0, sizeof(ImportTable)));

// The whole gauges array is one field, so the slot after the first header is checked before
// linkage() reads it.
constexpr RecordField LINKAGE_FIELDS[] = {FIELD(Linkage, record_id),  FIELD(Linkage, load_routine),
                                          FIELD(Linkage, unload_routine), FIELD(Linkage, reserved_1),
                                          FIELD(Linkage, reserved_2), FIELD(Linkage, version),
                                          FIELD(Linkage, gauges)};
static_assert(fields_cover(LINKAGE_FIELDS, 0, sizeof(Linkage)));

// Reserved words are listed as read too, so no host write may land in them either.
constexpr RecordField ELEMENT_HEADER_FIELDS[] = {
    FIELD(ElementHeader, kind),       FIELD(ElementHeader, bitmap_id),  FIELD(ElementHeader, position_x),
    FIELD(ElementHeader, position_y), FIELD(ElementHeader, reserved_1), FIELD(ElementHeader, offset_x),
    FIELD(ElementHeader, offset_y),   FIELD(ElementHeader, gauge),      FIELD(ElementHeader, reserved_2),
    FIELD(ElementHeader, children),   FIELD(ElementHeader, failures),   FIELD(ElementHeader, draw_flags),
    FIELD(ElementHeader, reserved_3), FIELD(ElementHeader, reserved_4)};
static_assert(fields_cover(ELEMENT_HEADER_FIELDS, 0, sizeof(ElementHeader)));

constexpr RecordField MOUSE_AREA_FIELDS[] = {
    FIELD(MouseArea, kind),       FIELD(MouseArea, x),          FIELD(MouseArea, y),
    FIELD(MouseArea, width),      FIELD(MouseArea, height),     FIELD(MouseArea, cursor),
    FIELD(MouseArea, reserved_1), FIELD(MouseArea, event_mask), FIELD(MouseArea, reserved_2),
    FIELD(MouseArea, pointer_handler), FIELD(MouseArea, reserved_3)};
static_assert(fields_cover(MOUSE_AREA_FIELDS, 0, sizeof(MouseArea)));

// A free-standing record: the host reads its id and writes its value.
constexpr RecordField BOUND_VARIABLE_FIELDS[] = {FIELD(BoundVariable, id), FIELD(BoundVariable, reserved_1),
                                                 FIELD(BoundVariable, reserved_2), HOST_WRITES(BoundVariable, value),
                                                 FIELD(BoundVariable, reserved_3)};
static_assert(fields_cover(BOUND_VARIABLE_FIELDS, 0, sizeof(BoundVariable)));

// Every interface version our host loads.
const InterfaceVersion* const INTERFACES[] = {&INTERFACE_800, &INTERFACE_610};

// "0x800" for one interface, "0x800 or 0x0" for two.
template <typename Format>
std::string expected(Format format) {
  std::string out;
  for (const InterfaceVersion* i : INTERFACES) out.append(out.empty() ? "" : " or ").append(format(*i));
  return out;
}

// The order is fixed: inside() proves the address belongs to the module, record() that each field
// may be accessed, and only then are the values read. linkage() follows the same steps.
void import_table(RecordCheck& check, const ImportTable* t) {
  check.inside(t, sizeof *t, "ImportTable", "the exported record lies outside the module");
  check.record(t, "ImportTable", IMPORT_TABLE_FIELDS, "");
  if (t->services_id != IMPORT_SERVICES_ID)
    fail("ImportTable.services_id: " + hex(t->services_id) + ", expected " + hex(IMPORT_SERVICES_ID));
  // Both end words must be 0, so a table that lists a second service is refused.
  if (t->end_id != 0) fail("ImportTable.end_id: " + hex(t->end_id) + ", expected 0 (end of the list)");
  if (t->end_pointer != nullptr)
    fail("ImportTable.end_pointer: " + address(t->end_pointer) + ", expected 0 (end of the list)");
}

// The interface whose Linkage version the record carries, and the one header it lists.
const InterfaceVersion& linkage(RecordCheck& check, const Linkage* l) {
  check.inside(l, sizeof *l, "Linkage", "the exported record lies outside the module");
  check.record(l, "Linkage", LINKAGE_FIELDS, "");
  if (l->record_id != LINKAGE_RECORD_ID)
    fail("Linkage.record_id: " + hex(l->record_id) + ", expected " + hex(LINKAGE_RECORD_ID));
  check.routine(reinterpret_cast<const void*>(l->load_routine), "Linkage.load_routine");
  check.routine(reinterpret_cast<const void*>(l->unload_routine), "Linkage.unload_routine");
  const InterfaceVersion* found = nullptr;
  for (const InterfaceVersion* i : INTERFACES)
    if (l->version == i->linkage_version) found = i;
  // No interface matched, so the message lists every version in INTERFACES; an interface added
  // there shows up in it without a change here.
  if (found == nullptr)
    fail("Linkage.version: " + hex(l->version) + ", expected " +
         expected([](const InterfaceVersion& i) { return hex(i.linkage_version); }));
  // Exactly one header is accepted: the first slot must be filled and the second must be 0.
  if (l->gauges[0] == nullptr) fail("Linkage.gauges: no gauge header listed");
  if (l->gauges[1] != nullptr) fail("Linkage.gauges: more than one gauge header (word 7 is not 0)");
  return *found;
}

}  // namespace

// The gauge returned points into the module's image (its header, for one), so the module must stay
// loaded as long as the gauge is in use.
LoadedGauge check_records(HMODULE module, const PluginFile& file, ImportTable* table, const Linkage* l) {
  RecordCheck check(module, file);
  import_table(check, table);
  const InterfaceVersion& chosen = linkage(check, l);
  // The Linkage version tells which header layout follows; the header's own version must agree.
  auto* version = static_cast<const uint32_t*>(l->gauges[0]);
  // Only the version word is checked and read at first, because the size of the rest of the header
  // depends on the interface. The full header_size is tested once the version agrees.
  check.inside(version, sizeof *version, "Linkage.gauges", "the header lies outside the module");
  check.reads(version, sizeof *version, "GaugeHeader.version", "");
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
  // This has to follow load(), which is still adding reads and writes; a range recorded later
  // would not be compared. The same ranges are then kept in the gauge, so that a later checker can
  // take them as its known records.
  check.no_overlaps();
  gauge.record_bytes = check.seen();
  return gauge;
}

// ---------------------------------------------------------------- RecordCheck

RecordCheck::RecordCheck(HMODULE module, const PluginFile& file, const RecordBytes& known)
    : module_(module), file_(file), known_(known) {}

bool RecordCheck::contains(const void* address, size_t bytes) const {
  return module_contains(module_, address, bytes);
}

// Meaningful only for an address already known to lie in the module. With the module at
// 0x10000000, 0x10002040 gives 0x2040.
uint32_t RecordCheck::offset(const void* p) const { return word(p) - word(module_); }

// Where an address inside the module lies, as an offset from its base: "+0x2040".
std::string RecordCheck::place(const void* p) const { return std::string("+").append(hex(offset(p))); }

// An empty result means the place will do. The caller must have shown that p lies in the module,
// since the section is looked up by offset. Access is a mask, and a section must grant each bit
// asked for.
std::string RecordCheck::misplaced(const void* p, size_t bytes, uint32_t access) const {
  uint32_t at = offset(p);
  const FileSection* s = file_.section_at(at);
  if (s == nullptr) return at < file_.size_of_headers ? "lies in the PE headers" : "lies outside every section";
  // Compares with the room left in the section, so no sum of address and size can wrap. In a
  // section at 0x1000 of 0x200 bytes, offset 0x11F0 leaves 0x10 bytes, so a 32-byte record there
  // is refused.
  if (bytes > s->virtual_size - (at - s->rva)) return "runs past the end of section " + s->name;
  if ((access & ACCESS_READ) && !(s->access & ACCESS_READ))
    return "lies in section " + s->name + ", which is not readable";
  if ((access & ACCESS_WRITE) && !(s->access & ACCESS_WRITE))
    return "lies in section " + s->name + ", which is not writable";
  return "";
}

// holds_code alone decides; the rest only finds the reason to report, so the last return is
// reached for an executable section whose code does not extend to p.
std::string RecordCheck::not_code(const void* p) const {
  uint32_t at = offset(p);
  if (file_.holds_code(at)) return "";
  const FileSection* s = file_.section_at(at);
  if (s == nullptr) return at < file_.size_of_headers ? "lies in the PE headers" : "lies outside every section";
  if (!(s->access & ACCESS_EXECUTE)) return "lies in section " + s->name + ", which is not executable";
  return "lies past the code of section " + s->name + ", in the zeros the loader fills it with";
}

void RecordCheck::inside(const void* p, size_t bytes, const std::string& field, const std::string& what) const {
  if (p == nullptr) fail(field + ": 0, expected a record");
  if (!contains(p, bytes)) fail(field + ": " + address(p) + " points outside the module (" + what + ")");
}

void RecordCheck::pointer(const void* p, size_t bytes, const std::string& field) const {
  if (p == nullptr) fail(field + ": 0, expected a pointer into the module");
  if (!contains(p, bytes)) fail(field + ": " + address(p) + " points outside the module");
}

// Only the first byte is tested, as a routine's length is not known. The module test comes first
// because not_code works on module offsets. Nothing is recorded, so no_overlaps does not cover
// code.
void RecordCheck::routine(const void* p, const std::string& field) const {
  if (p == nullptr) fail(field + ": 0, expected a routine");
  if (!contains(p, 1)) fail(field + ": " + address(p) + " points outside the module");
  std::string why = not_code(p);
  if (!why.empty()) fail(field + ": " + place(p) + " " + why);
}

void RecordCheck::callback(const void* p, const std::string& field, const std::string& where) const {
  if (p == nullptr) fail(field + ": 0, expected a callback (element " + where + ")");
  if (!contains(p, 1)) fail(field + ": " + address(p) + " points outside the module (element " + where + ")");
  std::string why = not_code(p);
  if (!why.empty()) fail(field + ": " + place(p) + " " + why + " (element " + where + ")");
}

void RecordCheck::needle_table(const NonlinearityEntry* table, uint32_t count, const std::string& record,
                               const std::string& where) {
  // Testing the count first keeps the multiplication below small: at most 32 entries are ever
  // asked for.
  if (count < 1 || count > MAX_TABLE_COUNT)
    fail(record + ".table_count: " + std::to_string(count) + ", expected 1 to " + std::to_string(MAX_TABLE_COUNT) +
         " (element " + where + ")");
  if (table == nullptr || !contains(table, count * sizeof(NonlinearityEntry)))
    fail(record + ".table: " + address(table) + " does not lie inside the module (element " + where + ")");
  reads(table, count * sizeof(NonlinearityEntry), record + ".table", "element " + where);
}

// The caller must already have shown that the whole record lies in the module. Fields are tested
// one by one because a record can mix words the host reads with words it writes, and the message
// can then name the exact field.
void RecordCheck::record(const void* p, const char* record, std::span<const RecordField> fields,
                         const std::string& context) {
  for (const RecordField& f : fields) {
    const void* at = static_cast<const uint8_t*>(p) + f.offset;
    std::string field = std::string(record) + "." + f.name;
    // A field the host writes is tested for write access only and goes into seen_.writes; the
    // others need read access and go into seen_.reads. No field lands in both lists, so a record
    // never clashes with itself.
    std::string why = misplaced(at, f.size, f.host_writes ? ACCESS_WRITE : ACCESS_READ);
    if (!why.empty()) fail(field + ": " + place(at) + " " + why + suffix(context));
    ByteRange range{offset(at), static_cast<uint32_t>(f.size), field, context};
    (f.host_writes ? seen_.writes : seen_.reads).push_back(std::move(range));
  }
}

// Like record(), this expects bytes already known to lie in the module. Call it before the bytes
// are used, since it is what proves the section readable.
void RecordCheck::reads(const void* p, size_t bytes, const std::string& field, const std::string& context) {
  std::string why = misplaced(p, bytes, ACCESS_READ);
  if (!why.empty()) fail(field + ": " + place(p) + " " + why + suffix(context));
  seen_.reads.push_back(ByteRange{offset(p), static_cast<uint32_t>(bytes), field, context});
}

void RecordCheck::no_overlaps() const {
  // Ranges are half open: 4 bytes at 0x2040 and 4 at 0x2044 only touch, while 4 at 0x2042 meet
  // both. The sums are 64-bit so that a range near the top of the offsets cannot wrap.
  auto meet = [](const ByteRange& a, const ByteRange& b) {
    return a.offset < b.offset + uint64_t(b.size) && b.offset < a.offset + uint64_t(a.size);
  };
  auto of = [](const ByteRange& r) { return r.context.empty() ? std::string() : " of " + r.context; };
  // Named by the word read; a word written at run time into a known record, by the word written.
  auto reads_written = [&](const ByteRange& r, const std::vector<ByteRange>& writes) {
    for (const ByteRange& w : writes)
      if (meet(r, w))
        fail(r.field + ": +" + hex(r.offset) + " overlaps " + w.field + of(w) + ", which the host writes" +
             suffix(r.context));
  };
  // New reads are compared with known and new writes, then new writes with known reads. Two writes
  // to the same place are not compared.
  for (const ByteRange& r : seen_.reads) {
    reads_written(r, known_.writes);
    reads_written(r, seen_.writes);
  }
  // The known records passed against each other before.
  for (const ByteRange& w : seen_.writes)
    for (const ByteRange& r : known_.reads)
      if (meet(r, w))
        fail(w.field + ": +" + hex(w.offset) + " overlaps " + r.field + of(r) + ", which the host reads" +
             suffix(w.context));
}

// The length is unknown beforehand, so each character is shown to be in the module and readable
// before it is loaded. The walk therefore never reads beyond the first bad byte.
void RecordCheck::name(const char* s) {
  if (s == nullptr) fail("GaugeHeader.name: 0, expected a gauge name");
  if (!contains(s, 1)) fail("GaugeHeader.name: " + address(s) + " points outside the module");
  size_t n = 0;
  for (;; ++n) {
    if (!contains(s + n, 1)) fail("GaugeHeader.name: the string runs outside the module");
    std::string why = misplaced(s + n, 1, ACCESS_READ);
    if (!why.empty()) fail("GaugeHeader.name: " + place(s + n) + " " + why);
    unsigned char c = static_cast<unsigned char>(s[n]);
    if (c == 0) break;
    if (c < 0x20 || c > 0x7E) fail("GaugeHeader.name: character " + std::to_string(n) + " is not printable ASCII");
    // Reached only when character n is not the NUL, so 64 characters followed by a NUL pass and a
    // 65th fails.
    if (n == MAX_NAME) fail("GaugeHeader.name: longer than " + std::to_string(MAX_NAME) + " characters");
  }
  if (n == 0) fail("GaugeHeader.name: empty");
  // The range takes in the NUL, since a host write over it would leave the name without an end.
  seen_.reads.push_back(ByteRange{offset(s), static_cast<uint32_t>(n + 1), "GaugeHeader.name", ""});
}

// The loader path must have filled gauge.routines first, in the order of PHASES, which supplies
// the names. A null routine is refused for every phase.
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

// Elements are named by their path: the first child of the root is root.0, and the third child of
// that one is root.0.2.
void RecordCheck::element_tree(ElementHeader* root, const void* header, const ElementLayouts& layouts,
                               std::vector<Element>& out) {
  Walk walk{header, layouts, out, {}, 0};
  element(walk, root, 0, "root");
}

// Checks one element, appends its view and then descends. The count rises on each entry, repeats
// included, so it limits the depth of the recursion as well as the size of the tree.
void RecordCheck::element(Walk& walk, ElementHeader* e, int depth, const std::string& where) {
  // Only the pointer value is compared here, so this can come before e is known to be valid. If
  // root.0 lists the root as its first child, the walk stops at root.0.0.
  if (walk.path.count(e)) fail("ElementHeader.children: the element tree has a cycle (element " + where + ")");
  if (++walk.count > MAX_ELEMENTS)
    fail("ElementHeader.children: more than " + std::to_string(MAX_ELEMENTS) + " elements in the tree");
  // The kind decides the record's full size, so the common header is checked alone first; the
  // second inside() call then covers the whole record.
  inside(e, sizeof(ElementHeader), "ElementHeader (element " + where + ")", "the element lies outside the module");
  record(e, "ElementHeader", ELEMENT_HEADER_FIELDS, "element " + where);
  size_t size = walk.layouts.record_size(e->kind);
  const ElementKindInfo* kind = element_kind(e->kind);
  if (kind == nullptr)
    fail("ElementHeader.kind: " + std::to_string(e->kind) + " is no known element kind (element " + where + ")");
  // Tested after the unknown kinds, because the message needs kind->name.
  if (size == 0)
    fail("ElementHeader.kind: " + std::to_string(e->kind) + " (" + kind->name + ") is no element kind of version " +
         walk.layouts.version + " (element " + where + ")");
  inside(e, size, std::string(kind->record) + " (element " + where + ")", "the record runs outside the module");
  // Each element must point back to the header being checked, which refuses a tree that belongs to
  // another gauge.
  if (e->gauge != walk.header)
    fail("ElementHeader.gauge: " + address(e->gauge) + ", expected the gauge header " + address(walk.header) +
         " (element " + where + ")");
  if (e->failures != nullptr) failure_list(e->failures, where);
  Element view;
  view.record = e;
  view.kind = kind;
  view.depth = depth;
  walk.layouts.read(*this, e, where, view);
  // Appending before the descent puts a parent ahead of its children: root, root.0, root.0.0,
  // root.1.
  walk.out.push_back(view);
  walk.path.insert(e);
  children(walk, e, depth, where);
  // Taking e off the path again lets the same element appear under two branches without counting
  // as a cycle. It is then checked, and its view appended, once for each place.
  walk.path.erase(e);
}

// A null list marks a leaf. Otherwise the slots are taken one at a time, each checked before it is
// read, because only the closing 0 tells where the list stops.
void RecordCheck::children(Walk& walk, ElementHeader* e, int depth, const std::string& where) {
  if (e->children == nullptr) return;
  for (size_t i = 0;; ++i) {
    if (i == MAX_CHILDREN)
      fail("ElementHeader.children: list not ended by 0 within " + std::to_string(MAX_CHILDREN) +
           " entries (element " + where + ")");
    ElementHeader** slot = e->children + i;
    if (!contains(slot, sizeof *slot))
      fail("ElementHeader.children: the child list runs outside the module (element " + where + ")");
    reads(slot, sizeof *slot, "ElementHeader.children", "element " + where);
    if (*slot == nullptr) return;
    element(walk, *slot, depth + 1, where + "." + std::to_string(i));
  }
}

void RecordCheck::failure_list(const FailureEntry* f, const std::string& where) {
  for (size_t i = 0;; ++i) {
    if (i == MAX_FAILURES)
      fail("ElementHeader.failures: list not ended within " + std::to_string(MAX_FAILURES) + " entries (element " +
           where + ")");
    if (!contains(f + i, sizeof *f))
      fail("ElementHeader.failures: the failure list runs outside the module (element " + where + ")");
    // The ending entry is checked and recorded whole like the others, although only its condition
    // is looked at.
    reads(f + i, sizeof *f, "ElementHeader.failures", "element " + where);
    if (f[i].condition == 0) return;
  }
}

// Walks a flat list in which begin and end records mark the groups. For begin, child, end, list
// end, depth runs 1, 1, 0 and the list passes; without the end record it would still be 1 at the
// list end and be refused.
void RecordCheck::mouse_list(const MouseArea* list, const std::string& field) {
  pointer(list, sizeof(MouseArea), field);
  int depth = 0;
  for (size_t i = 0;; ++i) {
    if (i == MAX_MOUSE_AREAS)
      fail(field + ": no AREA_LIST_END within " + std::to_string(MAX_MOUSE_AREAS) + " records");
    const MouseArea* a = list + i;
    std::string context("mouse area ");
    context.append(std::to_string(i));
    std::string where = suffix(context);
    if (!contains(a, sizeof *a)) fail(field + ": the list runs outside the module" + where);
    // This comes before the kind is read, so even the AREA_LIST_END record must be a complete
    // MouseArea.
    record(a, "MouseArea", MOUSE_AREA_FIELDS, context);
    switch (a->kind) {
      case AREA_LIST_END:
        if (depth != 0)
          fail("MouseArea.kind: AREA_LIST_END with " + std::to_string(depth) + " group(s) still open" + where);
        return;
      case AREA_GROUP_BEGIN: ++depth; break;
      case AREA_CHILD: break;
      case AREA_GROUP_END:
        // Tested at every group end, because a total of 0 at the list end would also come out of
        // an end placed before its begin.
        if (--depth < 0) fail("MouseArea.kind: AREA_GROUP_END without an open group" + where);
        break;
      default: fail("MouseArea.kind: " + std::to_string(a->kind) + " is no known area kind" + where);
    }
    const void* handler = reinterpret_cast<const void*>(a->pointer_handler);
    // A null handler is allowed here, unlike an element's callback. The handler of a kind without
    // a box is not tested, so it must not be relied on.
    if (!area_has_box(a->kind) || handler == nullptr) continue;
    if (!contains(handler, 1)) fail("MouseArea.pointer_handler: " + address(handler) + " points outside the module" + where);
    std::string why = not_code(handler);
    if (!why.empty()) fail("MouseArea.pointer_handler: " + place(handler) + " " + why + where);
  }
}

// This only checks and records the variable. Call no_overlaps afterwards to find a value that
// would be written over a known record.
void RecordCheck::variable_record(const BoundVariable* variable) {
  pointer(variable, sizeof *variable, "BoundVariable");
  record(variable, "BoundVariable", BOUND_VARIABLE_FIELDS, "");
}

namespace {

// Returning TRUE keeps the enumeration going, so every language is collected and not just the
// first.
BOOL CALLBACK add_language(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR param) {
  reinterpret_cast<std::vector<uint16_t>*>(param)->push_back(language);
  return TRUE;
}

}  // namespace

std::vector<uint16_t> RecordCheck::bitmap_languages(uint32_t id) const {
  std::vector<uint16_t> out;
  // The callback runs during this call, so passing the address of a local vector is fine. The
  // call's result is not looked at: if nothing is found, the vector simply stays empty.
  EnumResourceLanguagesA(module_, RT_BITMAP, MAKEINTRESOURCEA(id), add_language, reinterpret_cast<LONG_PTR>(&out));
  return out;
}

}  // namespace host
