// The version-610 loader path: its 88-byte header without an area list or service callback in
// use, its two-word root cell, its static image and needle layouts (the needle's callback gets
// the needle's bound variable), and the language its pictures are stored in.
#include "basics.h"
#include "check.h"
#include "records/v610.h"

namespace host {

namespace {

using v610::GaugeHeader;
using v610::NeedleElement;
using v610::RootCell;
using v610::StaticImageElement;

constexpr RecordField HEADER_FIELDS[] = {
    FIELD(GaugeHeader, version),    FIELD(GaugeHeader, name),         FIELD(GaugeHeader, root_cell),
    FIELD(GaugeHeader, query),      FIELD(GaugeHeader, install),      FIELD(GaugeHeader, initialize),
    FIELD(GaugeHeader, update),     FIELD(GaugeHeader, generate),     FIELD(GaugeHeader, draw),
    FIELD(GaugeHeader, kill),       FIELD(GaugeHeader, reserved_1),   FIELD(GaugeHeader, size_x),
    FIELD(GaugeHeader, size_y),     FIELD(GaugeHeader, reserved_2),   FIELD(GaugeHeader, mouse_areas),
    FIELD(GaugeHeader, service_callback)};
static_assert(fields_cover(HEADER_FIELDS, 0, sizeof(GaugeHeader)));

constexpr RecordField ROOT_CELL_FIELDS[] = {FIELD(RootCell, root), FIELD(RootCell, end)};
static_assert(fields_cover(ROOT_CELL_FIELDS, 0, sizeof(RootCell)));

// Each element record's fields after its ElementHeader.
constexpr RecordField STATIC_IMAGE_FIELDS[] = {HOST_WRITES(StaticImageElement, image_handle),
                                               HOST_WRITES(StaticImageElement, host_state)};
static_assert(fields_cover(STATIC_IMAGE_FIELDS, sizeof(ElementHeader), sizeof(StaticImageElement)));

constexpr RecordField NEEDLE_FIELDS[] = {
    BOUND_VARIABLE_FIELDS(NeedleElement, variable), FIELD(NeedleElement, variable_callback),
    FIELD(NeedleElement, reserved_1),  FIELD(NeedleElement, aux_point),   FIELD(NeedleElement, table),
    FIELD(NeedleElement, table_count), FIELD(NeedleElement, aux_setting), HOST_WRITES(NeedleElement, host_state)};
static_assert(fields_cover(NEEDLE_FIELDS, sizeof(ElementHeader), sizeof(NeedleElement)));

size_t record_size(uint32_t kind) {
  switch (kind) {
    case KIND_STATIC_IMAGE: return sizeof(v610::StaticImageElement);
    case KIND_NEEDLE: return sizeof(v610::NeedleElement);
  }
  return 0;  // sliders and icons are version 800's alone
}

void read_needle(RecordCheck& check, v610::NeedleElement* n, const std::string& where, Element& out) {
  std::string record = out.kind->record;
  check.record(n, out.kind->record, NEEDLE_FIELDS, "element " + where);
  check.needle_table(n->table, n->table_count, record, where);
  check.callback(reinterpret_cast<const void*>(n->variable_callback), record + ".variable_callback", where);
  out.variables = {&n->variable, nullptr};
  out.value.label = "variable callback";
  out.value.variable = &n->variable;
  out.value.of_variable = n->variable_callback;
  out.table = {n->table, n->table_count};
}

void read_element(RecordCheck& check, ElementHeader* e, const std::string& where, Element& out) {
  switch (e->kind) {
    case KIND_STATIC_IMAGE:
      check.record(e, out.kind->record, STATIC_IMAGE_FIELDS, "element " + where);
      out.image_handle = &reinterpret_cast<v610::StaticImageElement*>(e)->image_handle;
      break;
    case KIND_NEEDLE: read_needle(check, reinterpret_cast<v610::NeedleElement*>(e), where, out); break;
  }
}

constexpr ElementLayouts LAYOUTS_610 = {"610", record_size, read_element};

// The language of the gauge's pictures: the one the root's picture is stored in. A picture in
// several languages is taken in 1033 when it has that one, else in the first; a missing one
// leaves 1033, and drawing then names the missing bitmap.
uint16_t picture_language(const RecordCheck& check, const ElementHeader* root) {
  std::vector<uint16_t> languages = check.bitmap_languages(root->bitmap_id);
  if (languages.empty()) return LANGUAGE_EN_US;
  for (uint16_t l : languages)
    if (l == LANGUAGE_EN_US) return l;
  return languages[0];
}

// Words 20 and 21 (the version-800 area list and service callback) are not read: a version-610
// gauge hands its list over at install and gets no service ids.
void load(RecordCheck& check, void* header, LoadedGauge& gauge) {
  auto* h = static_cast<v610::GaugeHeader*>(header);
  check.record(h, "GaugeHeader", HEADER_FIELDS, "");
  check.name(h->name);
  check.pointer(h->root_cell, sizeof *h->root_cell, "GaugeHeader.root_cell");
  check.record(h->root_cell, "RootCell", ROOT_CELL_FIELDS, "");
  gauge.name = h->name;
  gauge.size_x = h->size_x;
  gauge.size_y = h->size_y;
  gauge.root_cell = &h->root_cell->root;
  gauge.routines = {reinterpret_cast<const void*>(h->query),    reinterpret_cast<const void*>(h->install),
                    reinterpret_cast<const void*>(h->initialize), reinterpret_cast<const void*>(h->update),
                    reinterpret_cast<const void*>(h->generate), reinterpret_cast<const void*>(h->draw),
                    reinterpret_cast<const void*>(h->kill)};
  check.routines(gauge);
  gauge.service_callback = nullptr;
  gauge.mouse_areas = nullptr;
  ElementHeader* root = h->root_cell->root;
  if (root == nullptr) throw LoadError("GaugeHeader.root_cell: the root cell holds 0, not a root element");
  if (h->root_cell->end != 0)
    throw LoadError("GaugeHeader.root_cell: word 1 of the root cell is " + hex(h->root_cell->end) +
                    ", expected 0 (end of the cell)");
  check.element_tree(root, h, LAYOUTS_610, gauge.elements);
  // The install routine reads the root image's handle.
  if (root->kind != KIND_STATIC_IMAGE)
    throw LoadError("ElementHeader.kind: " + std::to_string(root->kind) +
                    " on the root element, expected 0 (static image: the install routine reads its image_handle)");
  gauge.picture_language = picture_language(check, root);
}

}  // namespace

extern const InterfaceVersion INTERFACE_610 = {"610", v610::LINKAGE_VERSION_610, v610::GAUGE_VERSION_610,
                                               sizeof(v610::GaugeHeader), false, load};

}  // namespace host
