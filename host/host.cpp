// The session: our panel service table, the phases, the variable store, value callbacks,
// hit-testing of clicks and drags, and the rules by which needles and icons are drawn.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "host.h"

namespace host {

namespace {

// The service table entries are plain functions that receive no Host, so this pointer is how they
// reach the session. The constructor sets it, the destructor clears it, and at most one session is
// open at a time.
Host* current_host = nullptr;

// Narrows a pointer to one table or trace word. The value survives intact only where pointers are
// 32 bits wide.
uint32_t word(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

// Dereferences without a check, so the entries below may run only while a Host is open. The trap,
// which can report without one, tests current_host itself.
Host& session() { return *Host::current(); }

// The named entries of our service table.
uint32_t GAUGE_CALL elements_query(ElementHeader* root) { return session().record("elements_query", {word(root)}); }
uint32_t GAUGE_CALL elements_install(ElementHeader* root, uint32_t argument) {
  Host& h = session();
  // Every static image gets a handle of ours, as the gauges' install routines expect.
  if (root == h.plugin().root()) {
    // The index advances for every element, not just for images, so a handle also gives the
    // element's place in elements(): an image third in the list gets 0x10002. A call with another
    // root leaves the handles as they are.
    uint32_t index = 0;
    for (ElementHeader* e : h.plugin().elements()) {
      if (e->kind == KIND_STATIC_IMAGE) reinterpret_cast<v800::StaticImageElement*>(e)->image_handle = 0x10000 + index;
      ++index;
    }
  }
  return h.record("elements_install", {word(root), argument});
}
uint32_t GAUGE_CALL elements_initialize(ElementHeader* root) {
  return session().record("elements_initialize", {word(root)});
}
uint32_t GAUGE_CALL elements_update(ElementHeader* root) { return session().record("elements_update", {word(root)}); }
uint32_t GAUGE_CALL elements_generate(ElementHeader* root, uint32_t argument) {
  return session().record("elements_generate", {word(root), argument});
}
uint32_t GAUGE_CALL elements_draw(ElementHeader* root) { return session().record("elements_draw", {word(root)}); }
uint32_t GAUGE_CALL elements_kill(ElementHeader* root) { return session().record("elements_kill", {word(root)}); }
uint32_t GAUGE_CALL mouse_areas_bind(MouseArea* areas, v610::GaugeHeader* gauge, uint32_t handle_plus_4) {
  return session().record("mouse_areas_bind", {word(areas), word(gauge), handle_plus_4});
}
uint32_t GAUGE_CALL mouse_areas_add(MouseArea* areas, v610::GaugeHeader* gauge) {
  return session().record("mouse_areas_add", {word(areas), word(gauge)});
}
uint32_t GAUGE_CALL mouse_areas_remove(MouseArea* areas, v610::GaugeHeader* gauge) {
  return session().record("mouse_areas_remove", {word(areas), word(gauge)});
}
// The event is kept twice: key_events_ holds the signed value, while the trace holds the same bits
// as an unsigned word, so -1 appears there as 0xFFFFFFFF.
uint32_t GAUGE_CALL fire_key_event(uint32_t id, int32_t value) {
  Host& h = session();
  h.fire(id, value);
  return h.record("fire_key_event", {id, static_cast<uint32_t>(value)});
}
uint32_t GAUGE_CALL bind_variable(BoundVariable* variable) {
  return session().record("bind_variable", {word(variable)});
}
// Writes the stored value into the plug-in's own record before returning; an id that was never set
// reads as 0.0. bind_variable, by contrast, only records the call.
uint32_t GAUGE_CALL refresh_variable(BoundVariable* variable) {
  Host& h = session();
  variable->value = h.variable(variable->id);
  return h.record("refresh_variable", {word(variable)});
}

// Every word of the table that names no entry of ours. Its argument count is unknown, so it
// cannot return: it reports the word and ends the process.
template <size_t WORD>
uint32_t GAUGE_CALL trap() {
  std::string name = current_host ? current_host->plugin().gauge_name() : std::string("?");
  std::fprintf(stderr, "unexpected host entry at 0x%02X (gauge %s)\n", static_cast<unsigned>(WORD * 4), name.c_str());
  std::fflush(stderr);
  std::fflush(stdout);
  // _Exit runs no destructors and need not flush streams, hence the two flushes above. The
  // session's unload routine is therefore not called on this path.
  std::_Exit(3);
}

// The word index is a template argument, so each slot gets a function of its own that knows its
// offset without reading any argument: word 3 reports 0x0C.
template <size_t... WORDS>
void fill_traps(uint32_t* words, std::index_sequence<WORDS...>) {
  ((words[WORDS] = word(reinterpret_cast<const void*>(&trap<WORDS>))), ...);
}

// Degrees in [0, 360).
double normal(double degrees) {
  // fmod keeps the sign of its input, so -90 stays -90 and becomes 270 below. A tiny negative such
  // as -1e-20 rounds to exactly 360 when 360 is added, which the last test turns into 0.
  double d = std::fmod(degrees, 360.0);
  if (d < 0) d += 360.0;
  if (d >= 360.0) d -= 360.0;
  return d;
}

}  // namespace

const char* phase_name(Phase phase) {
  switch (phase) {
    case Phase::query: return "query";
    case Phase::install: return "install";
    case Phase::initialize: return "initialize";
    case Phase::update: return "update";
    case Phase::generate: return "generate";
    case Phase::draw: return "draw";
    case Phase::kill: return "kill";
  }
  return "?";
}

// Compares against phase_name, so the spellings live in one place, but a new phase must also join
// this list. On failure *phase is left untouched.
bool parse_phase(const std::string& name, Phase* phase) {
  for (Phase p : {Phase::query, Phase::install, Phase::initialize, Phase::update, Phase::generate, Phase::draw,
                  Phase::kill}) {
    if (name == phase_name(p)) {
      *phase = p;
      return true;
    }
  }
  return false;
}

// The order matters. Traps fill the whole table first and the named entries then overwrite theirs,
// so a word without an entry still reports itself. current_host and the plug-in's table pointer
// are set before the load routine runs, because that routine may already call an entry.
Host::Host(Plugin& plugin) : plugin_(plugin) {
  if (current_host != nullptr) throw std::logic_error("a host session is already open");
  auto* words = reinterpret_cast<uint32_t*>(&services_);
  fill_traps(words, std::make_index_sequence<HOST_SERVICES_WORDS>());
  services_.elements_query = elements_query;
  services_.elements_install = elements_install;
  services_.elements_initialize = elements_initialize;
  services_.elements_update = elements_update;
  services_.elements_generate = elements_generate;
  services_.elements_draw = elements_draw;
  services_.elements_kill = elements_kill;
  services_.mouse_areas_bind = mouse_areas_bind;
  services_.mouse_areas_add = mouse_areas_add;
  services_.mouse_areas_remove = mouse_areas_remove;
  services_.fire_key_event = fire_key_event;
  services_.bind_variable = bind_variable;
  services_.refresh_variable = refresh_variable;
  current_host = this;
  plugin_.import_table()->services = &services_;
  plugin_.linkage()->load_routine();
}

// Unloads while current_host is still set, since the unload routine may call entries that need
// session().
Host::~Host() {
  unload();
  if (current_host == this) current_host = nullptr;
}

Host* Host::current() { return current_host; }

void Host::unload() {
  if (unloaded_) return;
  // Set before the call, so that a second unload, including the one from the destructor, does
  // nothing.
  unloaded_ = true;
  plugin_.linkage()->unload_routine();
}

// Only the pointer is stored, so the table must outlive the plug-in's use of it. The load routine
// has already run with services_ in place.
void Host::use_services(HostServices* table) { plugin_.import_table()->services = table; }

// The key must be the exact name an entry passes to record, such as "elements_draw". The result
// stays in force until it is set again; clear_trace does not reset it.
void Host::set_result(const std::string& entry, uint32_t result) { results_[entry] = result; }

uint32_t Host::record(const char* entry, std::vector<uint32_t> arguments) {
  auto it = results_.find(entry);
  uint32_t result = it == results_.end() ? 0 : it->second;
  trace_.push_back(TraceEntry{entry, std::move(arguments), result});
  return result;
}

void Host::fire(uint32_t id, int32_t value) { key_events_.push_back(KeyEvent{id, value}); }

// Trace ranges held in earlier HandlerCalls no longer match the trace after this, though their
// events are copies and remain valid.
void Host::clear_trace() {
  trace_.clear();
  key_events_.clear();
}

// The argument reaches only install and generate; the other phases ignore it.
uint32_t Host::call(Phase phase, uint32_t argument) {
  v800::GaugeHeader* h = plugin_.header();
  switch (phase) {
    case Phase::query: return h->query();
    case Phase::install: return h->install(argument);
    case Phase::initialize: return h->initialize();
    case Phase::update: return h->update();
    case Phase::generate: return h->generate(argument);
    case Phase::draw: return h->draw();
    case Phase::kill: return h->kill();
  }
  return 0;
}

void Host::service(uint32_t service_id) { plugin_.header()->service_callback(0, service_id, 0); }

void Host::set_variable(uint32_t id, double value) { variables_[id] = value; }

double Host::variable(uint32_t id) const {
  auto it = variables_.find(id);
  return it == variables_.end() ? 0.0 : it->second;
}

// The callback is handed only the element, so the current variable value must be written into the
// record first. A slider yields its y value here; slider_x gives the other axis.
double Host::value(ElementHeader* element) {
  switch (element->kind) {
    case KIND_NEEDLE: {
      auto* n = reinterpret_cast<v800::NeedleElement*>(element);
      n->variable.value = variable(n->variable.id);
      return n->value_callback(element);
    }
    case KIND_ICON: {
      auto* i = reinterpret_cast<v800::IconElement*>(element);
      i->variable.value = variable(i->variable.id);
      return i->value_callback(element);
    }
    case KIND_SLIDER: return slider_y(reinterpret_cast<v800::SliderElement*>(element));
  }
  throw std::invalid_argument("element of kind " + std::to_string(element->kind) + " has no value");
}

// Both variables are refreshed although one callback runs, so that callback sees a consistent pair
// whichever it reads.
double Host::slider_x(v800::SliderElement* slider) {
  slider->x_variable.value = variable(slider->x_variable.id);
  slider->y_variable.value = variable(slider->y_variable.id);
  return slider->x_value_callback(&slider->header);
}

double Host::slider_y(v800::SliderElement* slider) {
  slider->x_variable.value = variable(slider->x_variable.id);
  slider->y_variable.value = variable(slider->y_variable.id);
  return slider->y_value_callback(&slider->header);
}

// The first matching area in list order wins. Boxes are half-open: x 10 with width 20 covers 10 to
// 29. Areas without a handler are passed over, so a later one can take the point.
const MouseArea* Host::hit(int x, int y) const {
  for (const MouseArea* a : plugin_.mouse_areas()) {
    if (a->kind != AREA_CHILD && a->kind != AREA_GROUP_BEGIN) continue;
    if (a->pointer_handler == nullptr) continue;
    // 64-bit sums: a box near the ends of the 32-bit range must not wrap.
    if (x >= a->x && int64_t(x) < int64_t(a->x) + a->width && y >= a->y && int64_t(y) < int64_t(a->y) + a->height)
      return a;
  }
  return nullptr;
}

namespace {
// Both lists are references to the session's own, which grow while the handler runs. The sizes
// taken beforehand mark where its share starts: with 3 events before and 2 fired, indices 3 and 4
// are copied. The trace share is kept as a half-open index range instead.
HandlerCall call_handler(const MouseArea* area, int x, int y, const std::vector<KeyEvent>& events,
                         const std::vector<TraceEntry>& trace) {
  HandlerCall call;
  call.trace_begin = trace.size();
  call.area = area;
  call.x = x;
  call.y = y;
  size_t before = events.size();
  PointerPosition position{x, y};
  call.result = area->pointer_handler(&position, 0);
  call.events.assign(events.begin() + before, events.end());
  call.trace_end = trace.size();
  return call;
}
}  // namespace

HandlerCall Host::click(int x, int y) {
  const MouseArea* area = hit(x, y);
  if (area == nullptr) {
    HandlerCall none;
    none.x = x;
    none.y = y;
    // Equal bounds make an empty range, so a miss can be read like any other call.
    none.trace_begin = none.trace_end = trace_.size();
    return none;
  }
  return call_handler(area, x, y, key_events_, trace_);
}

// The first point is an ordinary click. If it misses, or the area lacks MASK_LEVER, the remaining
// points are ignored and one call is returned.
std::vector<HandlerCall> Host::drag(const std::vector<std::pair<int, int>>& points) {
  std::vector<HandlerCall> calls;
  if (points.empty()) return calls;
  calls.push_back(click(points[0].first, points[0].second));
  const MouseArea* pressed = calls[0].area;
  if (pressed == nullptr || !(pressed->event_mask & MASK_LEVER)) return calls;
  // The button is held: the pressed area follows the pointer wherever it goes.
  for (size_t i = 1; i < points.size(); ++i) calls.push_back(call_handler(pressed, points[i].first, points[i].second, key_events_, trace_));
  return calls;
}

double Host::needle_angle(const v800::NeedleElement* needle, double value) const {
  const NonlinearityEntry* t = needle->table;
  uint32_t count = needle->table_count;
  double px = needle->header.position_x;
  double py = needle->header.position_y;
  auto angle = [&](uint32_t i) {
    return normal(std::atan2(t[i].y - py, t[i].x - px) * 180.0 / 3.14159265358979323846);
  };
  // This must come first: an empty table has no t[0], and NaN fails every comparison below and
  // would carry through the fraction into the angle.
  if (std::isnan(value) || count == 0) return count ? angle(0) : 0.0;
  // The value is matched against the magnitudes of the table values (a negative table value
  // only says which way the scale runs); a value below the first magnitude stops at the first
  // point, as the ammeter's needle does for a discharge.
  double m = value;
  if (m <= std::fabs(t[0].value)) return angle(0);
  if (m >= std::fabs(t[count - 1].value)) return angle(count - 1);
  for (uint32_t i = 0; i + 1 < count; ++i) {
    double low = std::fabs(t[i].value);
    double high = std::fabs(t[i + 1].value);
    // Skips segments that end below m or do not rise, which also keeps the divisor above zero. The
    // first segment to pass has low < m <= high, so the fraction lies in (0, 1].
    if (m > high || high <= low) continue;
    double fraction = (m - low) / (high - low);
    // The sign of the segment's end value picks the direction. From 350 to 20 degrees the
    // difference is -330: a value of 100 at the end makes it +30, so halfway is 365, shown as 5.
    // With -100 it stays -330, and halfway is 185.
    double delta = std::fmod(angle(i + 1) - angle(i), 360.0);
    if (t[i + 1].value >= 0) {
      if (delta <= 0) delta += 360.0;  // clockwise: (0, 360]
    } else {
      if (delta >= 0) delta -= 360.0;  // counter-clockwise: [-360, 0)
    }
    return normal(angle(i) + fraction * delta);
  }
  return angle(count - 1);
}

// Halves round away from zero, so 2.5 picks picture 3. Clamping happens in double before the cast,
// so a huge or infinite value never reaches the conversion to int; with 4 pictures, 7 gives 3.
int Host::icon_picture(double value, uint32_t picture_count) {
  if (std::isnan(value) || picture_count == 0) return 0;
  double r = std::round(value);
  if (r <= 0) return 0;
  if (r >= double(picture_count - 1)) return static_cast<int>(picture_count - 1);
  return static_cast<int>(r);
}

}  // namespace host
