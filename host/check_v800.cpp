// The version-800 loader path: its 196-byte header with the area list and service callback in
// it, and its element layouts, read into the gauge view once they have passed their checks.
#include "basics.h"
#include "check.h"
#include "records/v800.h"

namespace host {

namespace {

using v800::GaugeHeader;
using v800::IconElement;
using v800::NeedleElement;
using v800::SliderElement;
using v800::StaticImageElement;

// One row per header member in record order. The rows match version 610's up to service_callback;
// reserved_3 accounts for the bytes that only this longer header has.
constexpr RecordField HEADER_FIELDS[] = {
    FIELD(GaugeHeader, version),    FIELD(GaugeHeader, name),         FIELD(GaugeHeader, root_cell),
    FIELD(GaugeHeader, query),      FIELD(GaugeHeader, install),      FIELD(GaugeHeader, initialize),
    FIELD(GaugeHeader, update),     FIELD(GaugeHeader, generate),     FIELD(GaugeHeader, draw),
    FIELD(GaugeHeader, kill),       FIELD(GaugeHeader, reserved_1),   FIELD(GaugeHeader, size_x),
    FIELD(GaugeHeader, size_y),     FIELD(GaugeHeader, reserved_2),   FIELD(GaugeHeader, mouse_areas),
    FIELD(GaugeHeader, service_callback), FIELD(GaugeHeader, reserved_3)};
// The range runs from byte 0 to the record's size, so the build stops if the table and the struct
// drift apart. A member added to the record needs a row above.
static_assert(fields_cover(HEADER_FIELDS, 0, sizeof(GaugeHeader)));

// Each element record's fields after its ElementHeader.
constexpr RecordField STATIC_IMAGE_FIELDS[] = {HOST_WRITES(StaticImageElement, image_handle),
                                               HOST_WRITES(StaticImageElement, host_state)};
// Coverage starts at sizeof(ElementHeader) because the table lists only what follows the header
// shared by all element records.
static_assert(fields_cover(STATIC_IMAGE_FIELDS, sizeof(ElementHeader), sizeof(StaticImageElement)));

// The rows up to host_state repeat the version-610 needle. The two after it are new here, and
// value_callback is the one read_needle takes the needle's value from.
constexpr RecordField NEEDLE_FIELDS[] = {
    BOUND_VARIABLE_FIELDS(NeedleElement, variable), FIELD(NeedleElement, variable_callback),
    FIELD(NeedleElement, reserved_1),  FIELD(NeedleElement, aux_point),   FIELD(NeedleElement, table),
    FIELD(NeedleElement, table_count), FIELD(NeedleElement, aux_setting), HOST_WRITES(NeedleElement, host_state),
    FIELD(NeedleElement, value_callback), FIELD(NeedleElement, reserved_2)};
static_assert(fields_cover(NEEDLE_FIELDS, sizeof(ElementHeader), sizeof(NeedleElement)));

// The x group and then the y group, each with a variable, its callback, a scale and a reserved
// field. The host-written state comes in two separate pieces, with the two value callbacks between
// them, so it needs two rows.
constexpr RecordField SLIDER_FIELDS[] = {
    BOUND_VARIABLE_FIELDS(SliderElement, x_variable), FIELD(SliderElement, x_variable_callback),
    FIELD(SliderElement, x_scale), FIELD(SliderElement, reserved_1),
    BOUND_VARIABLE_FIELDS(SliderElement, y_variable), FIELD(SliderElement, y_variable_callback),
    FIELD(SliderElement, y_scale), FIELD(SliderElement, reserved_2), HOST_WRITES(SliderElement, host_state_1),
    FIELD(SliderElement, x_value_callback), FIELD(SliderElement, y_value_callback),
    HOST_WRITES(SliderElement, host_state_2)};
static_assert(fields_cover(SLIDER_FIELDS, sizeof(ElementHeader), sizeof(SliderElement)));

// Unlike the other three element tables, this one has no HOST_WRITES row.
constexpr RecordField ICON_FIELDS[] = {
    BOUND_VARIABLE_FIELDS(IconElement, variable), FIELD(IconElement, variable_callback),
    FIELD(IconElement, display_mode), FIELD(IconElement, reserved_1), FIELD(IconElement, picture_count),
    FIELD(IconElement, reserved_2), FIELD(IconElement, value_callback), FIELD(IconElement, reserved_3)};
static_assert(fields_cover(ICON_FIELDS, sizeof(ElementHeader), sizeof(IconElement)));

// The size depends on the kind word found in the plug-in's record; 0 means that this version has
// no layout for the kind. The cases must stay the same as those of read_element, or a kind would
// get a size here but no reader there.
size_t record_size(uint32_t kind) {
  switch (kind) {
    case KIND_STATIC_IMAGE: return sizeof(v800::StaticImageElement);
    case KIND_NEEDLE: return sizeof(v800::NeedleElement);
    case KIND_SLIDER: return sizeof(v800::SliderElement);
    case KIND_ICON: return sizeof(v800::IconElement);
  }
  return 0;
}

// The checks take plain addresses, so the function pointer is cast once here for all the value
// callbacks.
const void* routine_address(ValueCallback f) { return reinterpret_cast<const void*>(f); }

// Fills of_element, the callback form of version 800; the version-610 needle fills of_variable
// instead. The reader keeps a pointer to the variable inside the plug-in's own record, so it is
// usable only while the plug-in stays loaded.
ValueReader element_value(const char* label, BoundVariable& variable, ValueCallback callback) {
  ValueReader r;
  r.label = label;
  r.variable = &variable;
  r.of_element = callback;
  return r;
}

// Needs out.kind set by the caller, since the record name in the messages comes from it. The
// record itself is checked first, because the table pointer, its count and the callback are all
// read out of it afterwards.
void read_needle(RecordCheck& check, v800::NeedleElement* n, const std::string& where, Element& out) {
  std::string record = out.kind->record;
  check.record(n, out.kind->record, NEEDLE_FIELDS, "element " + where);
  check.needle_table(n->table, n->table_count, record, where);
  check.callback(routine_address(n->value_callback), record + ".value_callback", where);
  // A needle follows one variable, so the second place is null; a slider fills both.
  out.variables = {&n->variable, nullptr};
  out.value = element_value("value callback", n->variable, n->value_callback);
  out.table = {n->table, n->table_count};
}

// A slider has two readers. The x axis goes into x_value and the y axis into value, the member
// that needles and icons use for their single reader, so code that reads value alone gets a
// slider's y side.
void read_slider(RecordCheck& check, v800::SliderElement* s, const std::string& where, Element& out) {
  std::string record = out.kind->record;
  check.record(s, out.kind->record, SLIDER_FIELDS, "element " + where);
  check.callback(routine_address(s->x_value_callback), record + ".x_value_callback", where);
  check.callback(routine_address(s->y_value_callback), record + ".y_value_callback", where);
  out.variables = {&s->x_variable, &s->y_variable};
  out.x_value = element_value("x value callback", s->x_variable, s->x_value_callback);
  out.value = element_value("y value callback", s->y_variable, s->y_value_callback);
  out.x_scale = s->x_scale;
  out.y_scale = s->y_scale;
}

// The pictures are not stored as a list: the record gives only a count, and their ids follow on
// from the element's bitmap_id. The count is passed on here as the record has it.
void read_icon(RecordCheck& check, v800::IconElement* i, const std::string& where, Element& out) {
  check.record(i, out.kind->record, ICON_FIELDS, "element " + where);
  check.callback(routine_address(i->value_callback), std::string(out.kind->record) + ".value_callback", where);
  out.variables = {&i->variable, nullptr};
  out.value = element_value("value callback", i->variable, i->value_callback);
  out.picture_count = i->picture_count;
  out.display_mode = i->display_mode;
}

// The kind word decides which record type the ElementHeader pointer is cast to, so each case may
// use only the layout that record_size reports for that kind. A kind without a case leaves out as
// it was.
void read_element(RecordCheck& check, ElementHeader* e, const std::string& where, Element& out) {
  switch (e->kind) {
    case KIND_STATIC_IMAGE:
      check.record(e, out.kind->record, STATIC_IMAGE_FIELDS, "element " + where);
      // The address of the field is kept, not its present value, because the handle is a word the
      // host writes.
      out.image_handle = &reinterpret_cast<v800::StaticImageElement*>(e)->image_handle;
      break;
    case KIND_NEEDLE: read_needle(check, reinterpret_cast<v800::NeedleElement*>(e), where, out); break;
    case KIND_SLIDER: read_slider(check, reinterpret_cast<v800::SliderElement*>(e), where, out); break;
    case KIND_ICON: read_icon(check, reinterpret_cast<v800::IconElement*>(e), where, out); break;
  }
}

// What the shared element_tree needs to know about this version: a name, the record sizes and the
// reader for one element.
constexpr ElementLayouts LAYOUTS_800 = {"800", record_size, read_element};

// Goes from the outside in: the header is checked before its pointers are followed, and the root
// cell before the root is read from it. A failed check throws in the middle, so gauge may be left
// partly filled and must not be used after a LoadError.
void load(RecordCheck& check, void* header, LoadedGauge& gauge) {
  auto* h = static_cast<v800::GaugeHeader*>(header);
  check.record(h, "GaugeHeader", HEADER_FIELDS, "");
  check.name(h->name);
  check.pointer(h->root_cell, sizeof *h->root_cell, "GaugeHeader.root_cell");
  // The root cell is a single pointer here, without the end word of version 610, so it is checked
  // as a plain read and not against a field table.
  check.reads(h->root_cell, sizeof *h->root_cell, "GaugeHeader.root_cell", "");
  gauge.name = h->name;
  gauge.size_x = h->size_x;
  gauge.size_y = h->size_y;
  gauge.root_cell = h->root_cell;
  // The order matters: a routine's index here is its index in host::PHASES, from query at 0 to
  // kill at 6.
  gauge.routines = {reinterpret_cast<const void*>(h->query),    reinterpret_cast<const void*>(h->install),
                    reinterpret_cast<const void*>(h->initialize), reinterpret_cast<const void*>(h->update),
                    reinterpret_cast<const void*>(h->generate), reinterpret_cast<const void*>(h->draw),
                    reinterpret_cast<const void*>(h->kill)};
  // Takes the routines from gauge, so they must be assigned before this call.
  check.routines(gauge);
  // The service callback is not among the seven routines and needs a check of its own.
  check.routine(reinterpret_cast<const void*>(h->service_callback), "GaugeHeader.service_callback");
  gauge.service_callback = h->service_callback;
  ElementHeader* root = *h->root_cell;
  // Tested before element_tree, which starts from this pointer.
  if (root == nullptr) throw LoadError("GaugeHeader.root_cell: the root cell holds 0, not a root element");
  check.element_tree(root, h, LAYOUTS_800, gauge.elements);
  // The list comes with the header in this version, so it is checked at load and only then put
  // into the view.
  check.mouse_list(h->mouse_areas, "GaugeHeader.mouse_areas");
  gauge.mouse_areas = h->mouse_areas;
  // A fixed choice, 1033, where version 610 looks up the language of the root's picture.
  gauge.picture_language = LANGUAGE_EN_US;
}

}  // namespace

// A const object at namespace scope is private to its source file by default; extern makes it
// visible to the others. It is also the only way to reach load, which sits in the unnamed
// namespace. The true says that the header carries the area list.
extern const InterfaceVersion INTERFACE_800 = {"800", v800::LINKAGE_VERSION_800, v800::GAUGE_VERSION_800,
                                        sizeof(v800::GaugeHeader), true, load};

}  // namespace host
