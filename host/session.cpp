// The session: our panel service table and its trace, the phases, the variable store, the
// value callbacks and hit-testing.
#include "session.h"

#include <cstdio>
#include <stdexcept>

#include "basics.h"
#include "check.h"
#include "draw.h"
#include "fpu.h"
#include "gauge_fault.h"
#include "guard.h"
#include "module.h"

namespace host {

namespace {

Host* current_host = nullptr;

template <typename F>
const void* routine(F f) {
  return reinterpret_cast<const void*>(f);
}

}  // namespace

// Our routines in the service table. Each appends its call to the trace under the name of its
// row in the entry table.
struct Entries {
  static Host& session() { return *current_host; }
  static uint32_t trace(const char* entry, std::vector<uint32_t> arguments, std::optional<VariableWrite> wrote = {},
                        std::optional<uint32_t> bound = {}) {
    return session().append_trace(entry, std::move(arguments), wrote, bound);
  }

  static uint32_t GAUGE_CALL elements_query(ElementHeader* root) { return trace("elements_query", {word(root)}); }
  static uint32_t GAUGE_CALL elements_install(ElementHeader* root, uint32_t argument) {
    Host& h = session();
    // Every static image gets a handle of ours, as the gauges' install routines expect.
    if (root == h.gauge_.root()) {
      uint32_t index = 0;
      for (const Element& e : h.gauge_.elements) {
        if (e.image_handle != nullptr) *e.image_handle = h.first_image_handle_ + index;
        ++index;
      }
    }
    return trace("elements_install", {word(root), argument});
  }
  static uint32_t GAUGE_CALL elements_initialize(ElementHeader* root) {
    return trace("elements_initialize", {word(root)});
  }
  static uint32_t GAUGE_CALL elements_update(ElementHeader* root) { return trace("elements_update", {word(root)}); }
  static uint32_t GAUGE_CALL elements_generate(ElementHeader* root, uint32_t argument) {
    return trace("elements_generate", {word(root), argument});
  }
  static uint32_t GAUGE_CALL elements_draw(ElementHeader* root) { return trace("elements_draw", {word(root)}); }
  static uint32_t GAUGE_CALL elements_kill(ElementHeader* root) { return trace("elements_kill", {word(root)}); }
  static uint32_t GAUGE_CALL mouse_areas_bind(MouseArea* areas, v610::GaugeHeader* gauge, uint32_t handle_plus_4) {
    return trace("mouse_areas_bind", {word(areas), word(gauge), handle_plus_4});
  }
  // From here on the host hit-tests the list handed over (a version-610 install); a list that
  // fails its checks is not taken.
  static uint32_t GAUGE_CALL mouse_areas_add(MouseArea* areas, v610::GaugeHeader* gauge) {
    Host& h = session();
    if (h.check_area_list("mouse_areas_add", areas, gauge)) h.areas_ = areas;
    return trace("mouse_areas_add", {word(areas), word(gauge)});
  }
  // The host drops the list (a version-610 kill). Removing a list while none is held, as a kill
  // without an install does, changes nothing; removing another list than the one held is a fault.
  static uint32_t GAUGE_CALL mouse_areas_remove(MouseArea* areas, v610::GaugeHeader* gauge) {
    Host& h = session();
    if (h.check_area_list("mouse_areas_remove", areas, gauge)) {
      if (h.areas_ == areas)
        h.areas_ = nullptr;
      else if (h.areas_ != nullptr)
        h.record_entry_error("mouse_areas_remove: the list " + hex(word(areas)) +
                             " is not the one the host holds (" + hex(word(h.areas_)) + ")");
    }
    return trace("mouse_areas_remove", {word(areas), word(gauge)});
  }
  static uint32_t GAUGE_CALL fire_key_event(uint32_t id, int32_t value) {
    session().append_key_event(id, value);
    return trace("fire_key_event", {id, static_cast<uint32_t>(value)});
  }
  // The trace names the record's variable when the record passes the checks.
  static uint32_t GAUGE_CALL bind_variable(BoundVariable* variable) {
    std::optional<uint32_t> id;
    if (variable_record_ok("bind_variable", variable)) id = variable->id;
    return trace("bind_variable", {word(variable)}, {}, id);
  }
  // A record that fails the checks is not written.
  static uint32_t GAUGE_CALL refresh_variable(BoundVariable* variable) {
    if (!variable_record_ok("refresh_variable", variable)) return trace("refresh_variable", {word(variable)});
    VariableWrite write{variable->id, session().variable(variable->id)};
    variable->value = write.value;
    return trace("refresh_variable", {word(variable)}, write);
  }
  // Whether a free-standing variable record handed to `entry` lies in the plug-in, its id
  // readable and its value writable where no record of the gauge lies; records the fault when not.
  static bool variable_record_ok(const char* entry, const BoundVariable* variable) {
    Host& h = session();
    try {
      RecordCheck check = h.plugin_.record_check();
      check.variable_record(variable);
      check.no_overlaps();
      return true;
    } catch (const std::exception& e) {
      h.record_entry_error(std::string(entry) + ": " + e.what());
      return false;
    }
  }
};

namespace {

// How many words the caller of an entry of this type passes.
template <typename R, typename... Arguments>
constexpr size_t argument_words(R(GAUGE_CALL*)(Arguments...)) {
  return sizeof...(Arguments);
}

const char* entry_name_at(size_t offset);

// Our routine as the table holds it: the entry's body inside a catch-all. A C++ exception must
// never unwind into the plug-in's code, whose frames have no unwind tables; one that escapes a
// body (our host out of memory, say) ends the call into the plug-in at once, naming the entry,
// with exit status 1. A fault a body finds in what the gauge handed it is recorded instead
// (record_entry_error) and reported once the plug-in's code has returned.
template <typename Entry>
struct Shielded;
template <typename... Arguments>
struct Shielded<uint32_t(GAUGE_CALL*)(Arguments...)> {
  template <uint32_t(GAUGE_CALL* Body)(Arguments...), size_t Offset>
  static uint32_t GAUGE_CALL entry(Arguments... arguments) {
    char message[256];
    try {
      return Body(arguments...);
    } catch (const std::exception& e) {
      std::snprintf(message, sizeof message, "%s: %s", entry_name_at(Offset), e.what());
    } catch (...) {
      std::snprintf(message, sizeof message, "%s: an unknown error", entry_name_at(Offset));
    }
    // Out of the handler first: the exception is over before the call is abandoned.
    guard::end_call(message, guard::EXIT_BAD_PLUGIN);
  }
};

// A row names its HostServices field; our routine there has the same name.
#define HOST_ENTRY(field)                                                   \
  {#field, offsetof(HostServices, field), argument_words(HostServices{}.field), \
   routine(Shielded<decltype(HostServices::field)>::entry<Entries::field, offsetof(HostServices, field)>)}
const HostEntry HOST_ENTRIES[] = {
    HOST_ENTRY(elements_query),
    HOST_ENTRY(elements_install),
    HOST_ENTRY(elements_initialize),
    HOST_ENTRY(elements_update),
    HOST_ENTRY(elements_generate),
    HOST_ENTRY(elements_draw),
    HOST_ENTRY(elements_kill),
    HOST_ENTRY(mouse_areas_bind),
    HOST_ENTRY(mouse_areas_add),
    HOST_ENTRY(mouse_areas_remove),
    HOST_ENTRY(fire_key_event),
    HOST_ENTRY(bind_variable),
    HOST_ENTRY(refresh_variable),
};
#undef HOST_ENTRY

const char* entry_name_at(size_t offset) {
  for (const HostEntry& e : HOST_ENTRIES)
    if (e.offset == offset) return e.name;
  return "?";
}

}  // namespace

std::span<const HostEntry> host_entries() { return HOST_ENTRIES; }

const HostEntry* find_host_entry(const std::string& name) {
  for (const HostEntry& e : HOST_ENTRIES)
    if (name == e.name) return &e;
  return nullptr;
}

Host* SessionTestHook::current() { return current_host; }

// ---------------------------------------------------------------- the session

namespace {

// A call into plug-in code: guarded, under the control word of a Windows host.
template <typename Routine, typename... Arguments>
guard::Outcome plugin_call(Routine routine, Arguments... arguments) {
  PluginFpu fpu;
  return guard::call(routine, arguments...);
}

// A value callback's record field: the reader's label is the field's name in words.
std::string callback_field(const Element& element, const ValueReader& reader) {
  std::string field = reader.label != nullptr ? reader.label : "value callback";
  for (char& c : field)
    if (c == ' ') c = '_';
  return std::string(element.kind->record) + "." + field;
}

std::string at(const char* action, int x, int y) {
  return std::string(action) + " at " + std::to_string(x) + "," + std::to_string(y);
}

}  // namespace

Host::Host(Plugin& plugin) : plugin_(plugin), gauge_(plugin.gauge()), areas_(plugin.gauge().mouse_areas) {
  if (current_host != nullptr) throw std::logic_error("a host session is already open");
  for (const HostEntry& e : HOST_ENTRIES) table_.words()[e.offset / 4] = word(e.routine);
  current_host = this;
  plugin_.import_table()->services = table_.services();
  guard::Outcome loaded = plugin_call(plugin_.linkage()->load_routine);
  try {
    finish(loaded, "Linkage.load_routine", "load");
  } catch (...) {
    current_host = nullptr;
    throw;
  }
}

Host::~Host() {
  if (!faulted_) {
    try {
      unload();
    } catch (const LoadError&) {
    } catch (const GaugeFault&) {
    }
  }
  if (current_host == this) current_host = nullptr;
}

void Host::unload() {
  if (unloaded_) return;
  unloaded_ = true;
  finish(plugin_call(plugin_.linkage()->unload_routine), "Linkage.unload_routine", "unload");
}

void Host::finish(const guard::Outcome& outcome, const std::string& routine, const std::string& doing) {
  if (!outcome.ok()) {
    faulted_ = true;
    entry_error_.reset();  // the plug-in's own fault is the one to report
    uint32_t size = nt_headers(plugin_.module())->OptionalHeader.SizeOfImage;
    throw GaugeFault(guard::describe(routine + " (during " + doing + ")", word(plugin_.module()), size, outcome.fault),
                     guard::exit_status(outcome.fault));
  }
  raise_entry_error();
}

void Host::set_result(const std::string& entry, uint32_t result) { results_[entry] = result; }

uint32_t Host::append_trace(const char* entry, std::vector<uint32_t> arguments, std::optional<VariableWrite> wrote,
                            std::optional<uint32_t> bound) {
  auto it = results_.find(entry);
  uint32_t result = it == results_.end() ? 0 : it->second;
  trace_.push_back(TraceEntry{entry, std::move(arguments), result, wrote, bound});
  return result;
}

void Host::record_entry_error(const std::string& message) {
  if (!entry_error_) entry_error_ = message;
}

void Host::raise_entry_error() {
  if (!entry_error_) return;
  std::string message = std::move(*entry_error_);
  entry_error_.reset();
  throw LoadError(message);
}

bool Host::check_area_list(const char* entry, const MouseArea* areas, const void* gauge) {
  try {
    if (gauge != gauge_.header)
      throw LoadError("GaugeHeader argument " + hex(word(gauge)) + ", expected the gauge's header " +
                      hex(word(gauge_.header)));
    RecordCheck check = plugin_.record_check();
    check.mouse_list(areas, "MouseArea list");
    check.no_overlaps();
    return true;
  } catch (const std::exception& e) {
    record_entry_error(std::string(entry) + ": " + e.what());
    return false;
  }
}

void Host::clear_trace() {
  trace_.clear();
  key_events_.clear();
}

uint32_t Host::call(Phase phase, uint32_t argument) {
  const void* routine = gauge_.routines[static_cast<size_t>(phase)];
  guard::Outcome outcome = phase_info(phase).takes_argument
                               ? plugin_call(reinterpret_cast<PhaseRoutineArg>(routine), argument)
                               : plugin_call(reinterpret_cast<PhaseRoutine>(routine));
  finish(outcome, std::string("GaugeHeader.") + phase_name(phase), phase_name(phase));
  return outcome.word;
}

bool Host::service(uint32_t service_id) {
  if (gauge_.service_callback == nullptr) return false;
  finish(plugin_call(gauge_.service_callback, 0u, service_id, 0u), "GaugeHeader.service_callback",
         "service " + std::to_string(service_id));
  return true;
}

void Host::set_variable(uint32_t id, double value) { variables_[id] = value; }

double Host::variable(uint32_t id) const {
  auto it = variables_.find(id);
  return it == variables_.end() ? 0.0 : it->second;
}

// ---------------------------------------------------------------- value callbacks

const Element& Host::value_element(ElementHeader* record, bool slider) const {
  const Element* e = gauge_.find(record);
  if (e == nullptr) throw std::invalid_argument("no element of the gauge at " + hex(word(record)));
  if (slider ? record->kind != KIND_SLIDER : e->value.callback() == nullptr)
    throw std::invalid_argument(std::string("element of kind ") + e->kind->name + " has no " +
                                (slider ? "x and y values" : "value"));
  return *e;
}

double Host::read(const Element& element, const ValueReader& reader, const char* doing) {
  for (BoundVariable* v : element.variables)
    if (v != nullptr) v->value = variable(v->id);
  guard::Outcome outcome = reader.of_element != nullptr ? plugin_call(reader.of_element, element.record)
                                                        : plugin_call(reader.of_variable, reader.variable);
  finish(outcome, callback_field(element, reader), doing);
  return outcome.real;
}

double Host::call_value_callback(ElementHeader* element) {
  const Element& e = value_element(element, false);
  return read(e, e.value, "value read");
}

double Host::call_x_value_callback(ElementHeader* slider) {
  const Element& e = value_element(slider, true);
  return read(e, e.x_value, "value read");
}

double Host::call_y_value_callback(ElementHeader* slider) {
  const Element& e = value_element(slider, true);
  return read(e, e.value, "value read");
}

Image Host::render() {
  std::vector<ElementState> states(gauge_.elements.size());
  for (size_t i = 0; i < states.size(); ++i) {
    const Element& e = gauge_.elements[i];
    // Read at this moment: an earlier element's callback may have set or cleared the flag.
    states[i].shown = !(e.record->draw_flags & DRAW_FLAG_SUPPRESS);
    if (!states[i].shown) continue;
    if (e.x_value.callback() != nullptr) states[i].x_value = read(e, e.x_value, "render");
    if (e.value.callback() != nullptr) states[i].value = read(e, e.value, "render");
  }
  std::map<uint32_t, Bitmap> pictures;
  auto picture = [&](uint32_t id) -> const Bitmap& {
    auto it = pictures.find(id);
    if (it == pictures.end()) it = pictures.emplace(id, plugin_.picture(id)).first;
    return it->second;
  };
  return draw_gauge(gauge_.elements, states, picture);
}

// ---------------------------------------------------------------- mouse areas

const MouseArea* Host::hit(int x, int y) const {
  for (const MouseArea* a : mouse_areas()) {
    if (!area_has_box(a->kind) || a->pointer_handler == nullptr) continue;
    // 64-bit sums: a box near the ends of the 32-bit range must not wrap.
    if (x >= a->x && int64_t(x) < int64_t(a->x) + a->width && y >= a->y && int64_t(y) < int64_t(a->y) + a->height)
      return a;
  }
  return nullptr;
}

HandlerCall Host::call_handler(const MouseArea* area, int x, int y, const char* doing) {
  HandlerCall call;
  call.area = area;
  call.x = x;
  call.y = y;
  size_t events_before = key_events_.size();
  size_t trace_before = trace_.size();
  PointerPosition position{x, y};
  guard::Outcome outcome = plugin_call(area->pointer_handler, &position, 0u);
  finish(outcome, "MouseArea.pointer_handler", at(doing, x, y));
  call.result = outcome.word;
  call.events.assign(key_events_.begin() + events_before, key_events_.end());
  call.trace.assign(trace_.begin() + trace_before, trace_.end());
  return call;
}

namespace {
HandlerCall no_area(int x, int y) {
  HandlerCall none;
  none.x = x;
  none.y = y;
  return none;
}
}  // namespace

HandlerCall Host::click(int x, int y) {
  const MouseArea* area = hit(x, y);
  return area == nullptr ? no_area(x, y) : call_handler(area, x, y, "click");
}

std::vector<HandlerCall> Host::drag(const std::vector<std::pair<int, int>>& points,
                                    const std::function<void(const HandlerCall&)>& each) {
  std::vector<HandlerCall> calls;
  auto made = [&](HandlerCall call) {
    calls.push_back(std::move(call));
    if (each) each(calls.back());
  };
  if (points.empty()) return calls;
  const auto [x, y] = points[0];
  const MouseArea* pressed = hit(x, y);
  made(pressed == nullptr ? no_area(x, y) : call_handler(pressed, x, y, "drag press"));
  if (pressed == nullptr || !(pressed->event_mask & MASK_LEVER)) return calls;
  // The button is held: the pressed area follows the pointer wherever it goes.
  for (size_t i = 1; i < points.size(); ++i)
    made(call_handler(pressed, points[i].first, points[i].second, "drag move"));
  return calls;
}

}  // namespace host
