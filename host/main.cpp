// gauge_host: loads a gauge plug-in into our stand-in host and describes its records, or drives
// it through phases, services, variable values, clicks and drags, and draws it.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "host.h"

namespace {

using host::Bitmap;
using host::Host;
using host::Phase;
using host::Plugin;

const char* PROGRAM_HELP =
    "usage: gauge_host COMMAND ...\n"
    "\n"
    "Loads a gauge plug-in (.gau) into our stand-in host.\n"
    "\n"
    "commands:\n"
    "  describe FILE.gau           print the plug-in's records and bitmap resources\n"
    "  run FILE.gau [ACTION...]    drive the gauge, then print what it called\n"
    "\n"
    "gauge_host COMMAND --help shows a command's options.\n"
    "Exit status: 0 done, 1 the plug-in fails to load or an action fails, 2 bad usage,\n"
    "3 the gauge called a host entry that does not exist.\n";

const char* DESCRIBE_HELP =
    "usage: gauge_host describe FILE.gau\n"
    "\n"
    "Prints the plug-in's records as a tree: its exported ImportTable and Linkage, the gauge\n"
    "header with its routines (as offsets into the module), every element under its parent,\n"
    "the mouse-area list, and the bitmap resources.\n";

// Plain text only: parse_actions decides what run accepts, so a new action has to be added there
// and in Runner::run as well.
const char* RUN_HELP =
    "usage: gauge_host run FILE.gau [ACTION...]\n"
    "\n"
    "Runs the actions in the order given and prints, for each, every host entry the gauge\n"
    "called (entry(arguments) -> result), the key events it fired and the handlers it reached.\n"
    "\n"
    "actions:\n"
    "  --set ID=VALUE        set host variable ID (VALUE may be nan, inf, -inf)\n"
    "  --phase NAME[=ARG]    call a header routine: query, install, initialize, update,\n"
    "                        generate, draw, kill; all = the seven in order with ARG 0\n"
    "  --service ID          call the service callback with a service id\n"
    "  --result ENTRY=VALUE  the result our host entry ENTRY returns from now on\n"
    "  --value               print each element's value as its value callback gives it\n"
    "  --click X,Y           click at gauge pixel X,Y\n"
    "  --drag X,Y:X,Y:...    press at the first point, move through the rest, release\n"
    "  --render OUT.png      draw the gauge into a PNG file\n";

const char* ENTRIES[] = {"elements_query",   "elements_install", "elements_initialize", "elements_update",
                         "elements_generate", "elements_draw",    "elements_kill",       "mouse_areas_bind",
                         "mouse_areas_add",  "mouse_areas_remove", "fire_key_event",     "bind_variable",
                         "refresh_variable"};

// Thrown for a bad command line; main turns it into exit status 2. It does not derive from
// std::exception, so main's other handler, with status 1, cannot pick it up.
struct Usage {
  std::string message;
};

std::string hex(uint32_t v) {
  char t[16];
  std::snprintf(t, sizeof t, "0x%X", v);
  return t;
}

// Turns a value into short text that loses nothing: whole numbers below 1e15 print without an
// exponent, others with the fewest digits that strtod reads back exactly. For 0.1, precision 1
// already gives "0.1", while a third needs 16 digits.
std::string number(double v) {
  // NaN compares unequal to itself, so neither test below could accept it. It and the infinities
  // get fixed spellings that parse_double reads back.
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  char t[40];
  // The limit keeps %.0f well inside the 40-byte buffer. 1e15 itself falls through to the loop and
  // prints as "1e+15".
  if (v == std::trunc(v) && std::fabs(v) < 1e15) {
    std::snprintf(t, sizeof t, "%.0f", v);
    return t;
  }
  std::snprintf(t, sizeof t, "%.17g", v);
  // The shortest text that reads back as the same value.
  for (int precision = 1; precision <= 17; ++precision) {
    char s[40];
    std::snprintf(s, sizeof s, "%.*g", precision, v);
    if (std::strtod(s, nullptr) == v) return s;
  }
  return t;
}

// Accepts -2147483648 to 4294967295; negatives wrap to two's complement, so "-1" gives 0xFFFFFFFF.
// Base 0 lets strtoull take 0x as hex and a leading 0 as octal, so "010" is 8. Use *out only when
// the result is true, as it can be written before the last check fails.
bool parse_u32(const std::string& text, uint32_t* out) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  bool negative = text[0] == '-';
  unsigned long long v = std::strtoull(text.c_str() + (negative ? 1 : 0), &end, 0);
  // A lone "-" leaves strtoull an empty string, which gives 0 with *end at the terminator, hence
  // the size test. errno catches numbers beyond 64 bits, the comparison those beyond 32.
  if (*end != 0 || errno != 0 || v > 0xFFFFFFFFull || (negative && text.size() == 1)) return false;
  *out = negative ? static_cast<uint32_t>(0u - static_cast<uint32_t>(v)) : static_cast<uint32_t>(v);
  return !(negative && v > 0x80000000ull);
}

// Unlike parse_u32 this reads base 10 only, so "010" is 10, and refuses a value outside int. The
// empty test matters because strtoll returns 0 for "" with nothing left over, which looks like
// success.
bool parse_int(const std::string& text, int* out) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(text.c_str(), &end, 10);
  if (*end != 0 || errno != 0 || v < -2147483647ll - 1 || v > 2147483647ll) return false;
  *out = static_cast<int>(v);
  return true;
}

// Handles the words for NaN and infinity itself, in upper or lower case, then leaves the rest to
// strtod, which must use up the whole text: "1.5" passes, "1.5x" does not.
bool parse_double(std::string text, double* out) {
  std::string lower;
  for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "nan" || lower == "+nan" || lower == "-nan") {
    *out = lower[0] == '-' ? -std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  if (lower == "inf" || lower == "+inf" || lower == "infinity") {
    *out = std::numeric_limits<double>::infinity();
    return true;
  }
  if (lower == "-inf" || lower == "-infinity") {
    *out = -std::numeric_limits<double>::infinity();
    return true;
  }
  if (text.empty()) return false;
  char* end = nullptr;
  *out = std::strtod(text.c_str(), &end);
  return *end == 0;
}

// Splits at the first comma, so "3,4,5" fails when parse_int meets "4,5". A bad second number
// leaves out->first already set.
bool parse_point(const std::string& text, std::pair<int, int>* out) {
  size_t comma = text.find(',');
  return comma != std::string::npos && parse_int(text.substr(0, comma), &out->first) &&
         parse_int(text.substr(comma + 1), &out->second);
}

// One action of `run`, parsed before the plug-in is loaded so that bad usage runs nothing.
struct Action {
  enum Kind { set, phase, all_phases, service, result, value, click, drag, render } kind;
  // A variable id for set, the argument for phase, a service id for service, or the value to
  // return for result. It stays 0 for a phase given without ARG.
  uint32_t id = 0;
  double number = 0;
  Phase phase_value = Phase::query;
  std::string text;
  // One point for click, one or more for drag; Runner::run reads points[0] for a click without
  // checking.
  std::vector<std::pair<int, int>> points;
};

// Returns the word after the option and moves the caller's index onto it, so the loop's own ++i
// then steps past both. With "--set" at i = 3 it returns args[4] and leaves i at 4.
std::string need(const std::vector<std::string>& args, size_t* i, const std::string& option) {
  if (*i + 1 >= args.size()) throw Usage{option + " needs a value"};
  return args[++*i];
}

// Each branch checks its operand and sets kind, so Runner::run can use the fields without parsing
// again. The first bad word throws Usage and the list built so far is dropped.
std::vector<Action> parse_actions(const std::vector<std::string>& args, size_t first) {
  std::vector<Action> actions;
  for (size_t i = first; i < args.size(); ++i) {
    const std::string& option = args[i];
    Action a{};
    if (option == "--set") {
      std::string v = need(args, &i, option);
      size_t eq = v.find('=');
      if (eq == std::string::npos || !parse_u32(v.substr(0, eq), &a.id) || !parse_double(v.substr(eq + 1), &a.number))
        throw Usage{"--set " + v + ": expected ID=VALUE"};
      a.kind = Action::set;
    } else if (option == "--phase") {
      std::string v = need(args, &i, option);
      size_t eq = v.find('=');
      std::string name = v.substr(0, eq);
      if (eq != std::string::npos && !parse_u32(v.substr(eq + 1), &a.id))
        throw Usage{"--phase " + v + ": the argument is no 32-bit number"};
      if (name == "all") {
        if (eq != std::string::npos) throw Usage{"--phase all takes no argument"};
        a.kind = Action::all_phases;
      } else if (host::parse_phase(name, &a.phase_value)) {
        a.kind = Action::phase;
      } else {
        throw Usage{"--phase " + name + ": no such phase (query, install, initialize, update, generate, draw, kill, all)"};
      }
    } else if (option == "--service") {
      std::string v = need(args, &i, option);
      if (!parse_u32(v, &a.id)) throw Usage{"--service " + v + ": expected a 32-bit service id"};
      a.kind = Action::service;
    } else if (option == "--result") {
      std::string v = need(args, &i, option);
      size_t eq = v.find('=');
      a.text = v.substr(0, eq);
      bool known = false;
      for (const char* e : ENTRIES) known |= a.text == e;
      // The name is judged before the value, so "--result foo" complains about the unknown entry,
      // not about the missing value.
      if (!known) throw Usage{"--result " + v + ": no host entry named '" + a.text + "'"};
      if (eq == std::string::npos || !parse_u32(v.substr(eq + 1), &a.id))
        throw Usage{"--result " + v + ": expected ENTRY=VALUE with a 32-bit VALUE"};
      a.kind = Action::result;
    } else if (option == "--value") {
      a.kind = Action::value;
    } else if (option == "--click") {
      std::string v = need(args, &i, option);
      a.points.resize(1);
      if (!parse_point(v, &a.points[0])) throw Usage{"--click " + v + ": expected X,Y"};
      a.kind = Action::click;
    } else if (option == "--drag") {
      std::string v = need(args, &i, option);
      // Cuts the text at the colons: "1,2:3,4" gives "1,2" with colon at 3, then "3,4" from start
      // 4, where find returns npos and the loop ends once the point is stored. An empty piece, as
      // in "1,2:", fails parse_point.
      size_t start = 0;
      while (true) {
        size_t colon = v.find(':', start);
        std::pair<int, int> p;
        if (!parse_point(v.substr(start, colon == std::string::npos ? std::string::npos : colon - start), &p))
          throw Usage{"--drag " + v + ": expected X,Y:X,Y:..."};
        a.points.push_back(p);
        if (colon == std::string::npos) break;
        start = colon + 1;
      }
      a.kind = Action::drag;
    } else if (option == "--render") {
      a.text = need(args, &i, option);
      a.kind = Action::render;
    } else {
      throw Usage{"run: unknown action '" + option + "'"};
    }
    actions.push_back(a);
  }
  return actions;
}

// ---------------------------------------------------------------- describe

// A word as text: an address inside the module as its offset from the module's base (the same
// in every run), any other word in hex.
std::string word_text(const Plugin& plugin, uint32_t word) {
  const void* p = reinterpret_cast<const void*>(static_cast<uintptr_t>(word));
  // With the module at 0x10000000, the word 0x10001234 becomes "+0x1234", while 0x5, outside the
  // module, stays "0x5".
  if (word == 0 || !plugin.contains(p, 1)) return hex(word);
  std::string s("+");
  return s.append(hex(word - static_cast<uint32_t>(reinterpret_cast<uintptr_t>(plugin.module()))));
}

// Prints one plug-in for the describe command. print walks the top-level records in order, element
// recurses through the tree, and the small methods turn one field into text. The routines whose
// offsets it shows are not called.
struct Describer {
  const Plugin& plugin;

  std::string offset(const void* p) const {
    if (p == nullptr) return "0";
    return word_text(plugin, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)));
  }
  template <typename F>
  std::string routine(F f) const {
    return offset(reinterpret_cast<const void*>(f));
  }

  // Catches LoadError so that one picture that fails to load is marked in its place and the rest
  // of the tree still prints.
  std::string bitmap(uint32_t id) const {
    try {
      Bitmap b = plugin.bitmap(id);
      return hex(id) + " (" + std::to_string(b.width) + " x " + std::to_string(b.rows()) + ")";
    } catch (const host::LoadError&) {
      return hex(id) + " (missing)";
    }
  }

  // The list ends at an entry whose condition is 0. A null pointer gives "none" and an empty list
  // "end", so the two can be told apart; one entry with condition 1 and response 2 gives "{1, 2}
  // end".
  std::string failures(const FailureEntry* f) const {
    if (f == nullptr) return "none";
    std::string s;
    for (; f->condition != 0; ++f)
      s.append("{").append(std::to_string(f->condition)).append(", ").append(std::to_string(f->response)).append("} ");
    return s.append("end");
  }

  // Adds a fraction when the scaled value is whole: 0.00390625 times 16384 is 64, so the text is
  // "0.00390625 (64/16384)". The printed 16384 is fixed text and has to agree with
  // LEVER_FULL_SCALE.
  static std::string scale(double v) {
    std::string s = number(v);
    double n = v * host_full_scale;
    if (v != 0 && std::isfinite(n) && n == std::round(n)) s += " (" + number(n) + "/16384)";
    return s;
  }
  static constexpr double host_full_scale = v800::LEVER_FULL_SCALE;

  void element(const ElementHeader* e, int depth) const {
    std::string pad(2 + depth * 2, ' ');
    // Indexed by e->kind, so the order must follow the kind constants and kind must be 0 to 4.
    const char* kinds[] = {"static image", "needle", "?", "slider", "icon"};
    std::printf("%s%s, bitmap %s, at %d,%d", pad.c_str(), kinds[e->kind], bitmap(e->bitmap_id).c_str(), e->position_x,
                e->position_y);
    std::printf(", offset %d,%d, draw flags %s, failures %s\n", e->offset_x, e->offset_y, hex(e->draw_flags).c_str(),
                failures(e->failures).c_str());
    std::string more = pad + "  ";
    // The kind decides which layout the record has, so each cast holds only under its own case.
    switch (e->kind) {
      case KIND_NEEDLE: {
        auto* n = reinterpret_cast<const v800::NeedleElement*>(e);
        std::printf("%svariable %u, value callback %s, table", more.c_str(), n->variable.id,
                    routine(n->value_callback).c_str());
        for (uint32_t i = 0; i < n->table_count; ++i)
          std::printf(" (%d,%d) %s", n->table[i].x, n->table[i].y, number(n->table[i].value).c_str());
        std::printf("\n");
        break;
      }
      case KIND_SLIDER: {
        auto* s = reinterpret_cast<const v800::SliderElement*>(e);
        std::printf("%sx variable %u, x scale %s, x value callback %s\n", more.c_str(), s->x_variable.id,
                    scale(s->x_scale).c_str(), routine(s->x_value_callback).c_str());
        std::printf("%sy variable %u, y scale %s, y value callback %s\n", more.c_str(), s->y_variable.id,
                    scale(s->y_scale).c_str(), routine(s->y_value_callback).c_str());
        break;
      }
      case KIND_ICON: {
        auto* i = reinterpret_cast<const v800::IconElement*>(e);
        std::printf("%svariable %u, value callback %s, display mode %u, pictures", more.c_str(), i->variable.id,
                    routine(i->value_callback).c_str(), i->display_mode);
        for (uint32_t k = 0; k < i->picture_count && k < 16; ++k) std::printf(" %s", bitmap(e->bitmap_id + k).c_str());
        std::printf("\n");
        break;
      }
      default: break;
    }
    if (e->children)
      for (ElementHeader** c = e->children; *c; ++c) element(*c, depth + 1);
  }

  void print() const {
    const ImportTable* t = plugin.import_table();
    const Linkage* l = plugin.linkage();
    const v800::GaugeHeader* h = plugin.header();
    std::printf("file: %s\n", plugin.path().c_str());
    std::printf("gauge: %s\n", plugin.gauge_name().c_str());
    std::printf("ImportTable (%s): services_id %s, services %s, end %s %s\n", offset(t).c_str(),
                hex(t->services_id).c_str(), offset(t->services).c_str(), hex(t->end_id).c_str(),
                offset(t->end_pointer).c_str());
    std::printf("Linkage (%s): record_id %s, version %s, load_routine %s, unload_routine %s, gauges %s %s\n",
                offset(l).c_str(), hex(l->record_id).c_str(), hex(l->version).c_str(),
                routine(l->load_routine).c_str(), routine(l->unload_routine).c_str(), offset(l->gauges[0]).c_str(),
                offset(l->gauges[1]).c_str());
    std::printf("GaugeHeader (%s): version %u, size_x %u, size_y %u\n", offset(h).c_str(), h->version, h->size_x,
                h->size_y);
    std::printf("  routines: query %s, install %s, initialize %s, update %s, generate %s, draw %s, kill %s\n",
                routine(h->query).c_str(), routine(h->install).c_str(), routine(h->initialize).c_str(),
                routine(h->update).c_str(), routine(h->generate).c_str(), routine(h->draw).c_str(),
                routine(h->kill).c_str());
    std::printf("  service_callback %s, root_cell %s, mouse_areas %s\n", routine(h->service_callback).c_str(),
                offset(h->root_cell).c_str(), offset(h->mouse_areas).c_str());
    std::printf("elements:\n");
    element(plugin.root(), 0);
    std::printf("mouse areas:\n");
    const char* kinds[] = {"list end", "group begin", "child", "group end"};
    int index = 0;
    for (const MouseArea* a : plugin.mouse_areas()) {
      std::printf("  %d %s: box %d,%d %dx%d, cursor %d, mask %s, handler %s\n", index++, kinds[a->kind], a->x, a->y,
                  a->width, a->height, a->cursor, hex(a->event_mask).c_str(), routine(a->pointer_handler).c_str());
    }
    std::printf("bitmaps:\n");
    // Looks each resource up by id and language together, where element's pictures go by id alone.
    // One that fails prints its error text and the loop goes on.
    for (auto [id, language] : plugin.bitmap_resources()) {
      try {
        Bitmap b = plugin.bitmap(id, language);
        std::printf("  %s language %u: %d x %d, %u bits, %s, %u palette entries, %zu bytes\n", hex(id).c_str(),
                    language, b.width, b.rows(), b.bit_count, b.height > 0 ? "bottom-up" : "top-down",
                    b.palette_entries, b.resource_size);
      } catch (const host::LoadError& e) {
        std::printf("  %s language %u: %s\n", hex(id).c_str(), language, e.what());
      }
    }
  }
};

// ---------------------------------------------------------------- run

struct Runner {
  Host& host;
  // The cursor into host.trace() that the printing methods share. flush moves it on, so no entry
  // prints twice, and entries left by one step appear at the next flush.
  size_t printed = 0;  // trace entries printed so far

  // Arguments go through word_text, which keeps module addresses the same from run to run.
  // fire_key_event differs: its id prints as unsigned decimal and its value as signed, so
  // 0xFFFFFFFF reads -1. It must carry two arguments, as the extra line reads both.
  void entry(const host::TraceEntry& t) const {
    std::string args;
    for (size_t i = 0; i < t.arguments.size(); ++i) {
      if (i) args += ", ";
      if (t.entry == "fire_key_event")
        args += i == 0 ? std::to_string(t.arguments[i]) : std::to_string(static_cast<int32_t>(t.arguments[i]));
      else
        args += word_text(host.plugin(), t.arguments[i]);
    }
    std::printf("  %s(%s) -> %s\n", t.entry.c_str(), args.c_str(), hex(t.result).c_str());
    if (t.entry == "fire_key_event")
      std::printf("  key event %u (%s) value %d\n", t.arguments[0], hex(t.arguments[0]).c_str(),
                  static_cast<int32_t>(t.arguments[1]));
  }
  // Prints pending entries up to but not including `end`. An end at or before `printed` prints
  // nothing.
  void flush(size_t end) {
    const auto& trace = host.trace();
    for (; printed < end && printed < trace.size(); ++printed) entry(trace[printed]);
  }
  void flush() { flush(host.trace().size()); }

  // Compares addresses, so the area must come from the plug-in's own list; its index then matches
  // the number describe prints.
  int area_index(const MouseArea* a) const {
    auto areas = host.plugin().mouse_areas();
    for (size_t i = 0; i < areas.size(); ++i)
      if (areas[i] == a) return static_cast<int>(i);
    return -1;
  }
  // Prints one click, press or move with the gauge's calls in place. If `printed` is 2 and the
  // handler's trace range is 4 to 6, entries 2 and 3 come above its line, 4 and 5 below.
  void handler(const char* what, const host::HandlerCall& c) {
    if (c.area == nullptr) {
      std::printf("%s %d,%d: no area\n", what, c.x, c.y);
      return;
    }
    flush(c.trace_begin);
    std::printf("%s %d,%d: mouse area %d (box %d,%d %dx%d), handler returned %s\n", what, c.x, c.y,
                area_index(c.area), c.area->x, c.area->y, c.area->width, c.area->height, hex(c.result).c_str());
    flush(c.trace_end);
  }

  // The argument goes to host.call for any phase but is printed for install and generate alone.
  // The call comes first, so flush can list what it traced below the result line.
  void phase(Phase p, uint32_t argument) {
    bool has_argument = p == Phase::install || p == Phase::generate;
    uint32_t r = host.call(p, argument);
    std::printf("phase %s", host::phase_name(p));
    if (has_argument) std::printf("(%s)", hex(argument).c_str());
    std::printf(" -> %s\n", hex(r).c_str());
    flush();
  }

  // index also counts the elements that have no value to print, so the number is the element's
  // place in plugin().elements(). Flushing per element puts the calls made for a value under its
  // line.
  void value() {
    int index = 0;
    for (ElementHeader* e : host.plugin().elements()) {
      switch (e->kind) {
        case KIND_NEEDLE:
        case KIND_ICON: {
          uint32_t id = reinterpret_cast<VariableElement*>(e)->variable.id;
          double v = host.value(e);
          std::printf("value element %d (%s %s, variable %u): %s\n", index, e->kind == KIND_NEEDLE ? "needle" : "icon",
                      hex(e->bitmap_id).c_str(), id, number(v).c_str());
          break;
        }
        case KIND_SLIDER: {
          auto* s = reinterpret_cast<v800::SliderElement*>(e);
          double x = host.slider_x(s);
          double y = host.slider_y(s);
          std::printf("value element %d (slider %s, variables %u, %u): x %s, y %s\n", index, hex(e->bitmap_id).c_str(),
                      s->x_variable.id, s->y_variable.id, number(x).c_str(), number(y).c_str());
          break;
        }
        default: break;
      }
      flush();
      ++index;
    }
  }

  void run(const Action& a) {
    switch (a.kind) {
      case Action::set:
        host.set_variable(a.id, a.number);
        std::printf("set variable %u = %s\n", a.id, number(a.number).c_str());
        break;
      case Action::phase: phase(a.phase_value, a.id); break;
      case Action::all_phases:
        for (Phase p : {Phase::query, Phase::install, Phase::initialize, Phase::update, Phase::generate, Phase::draw,
                        Phase::kill})
          phase(p, 0);
        break;
      case Action::service:
        host.service(a.id);
        std::printf("service %u\n", a.id);
        flush();
        break;
      case Action::result:
        host.set_result(a.text, a.id);
        std::printf("result %s = %s\n", a.text.c_str(), hex(a.id).c_str());
        break;
      case Action::value: value(); break;
      case Action::click: handler("click", host.click(a.points[0].first, a.points[0].second)); break;
      case Action::drag: {
        auto calls = host.drag(a.points);
        // The whole drag has run by now; handler uses each call's trace range to divide the
        // entries among the points.
        for (size_t i = 0; i < calls.size(); ++i) handler(i == 0 ? "drag press" : "drag move", calls[i]);
        break;
      }
      case Action::render: {
        host::Image image = host.render();
        // Flushed before write_png, which throws on failure, so the calls made while drawing are
        // printed even when the file cannot be written.
        flush();
        image.write_png(a.text);
        std::printf("render %s: %d x %d\n", a.text.c_str(), image.width, image.height);
        break;
      }
    }
    // Pushes out each action's lines before the next one runs, so they are not lost in the buffer
    // if gauge code ends the process.
    std::fflush(stdout);
  }
};

// A help flag counts even in the place of an option's value, so "--render --help" prints help
// instead of drawing.
bool wants_help(const std::vector<std::string>& args, size_t from) {
  for (size_t i = from; i < args.size(); ++i)
    if (args[i] == "--help" || args[i] == "-h") return true;
  return false;
}

int main_guarded(const std::vector<std::string>& args) {
  if (args.size() < 2) throw Usage{"no command given (describe, run)"};
  const std::string& command = args[1];
  if (command == "--help" || command == "-h") {
    std::fputs(PROGRAM_HELP, stdout);
    return 0;
  }
  if (command != "describe" && command != "run") throw Usage{"unknown command '" + command + "'"};
  // Comes before the file check, so "run --help" works without a plug-in.
  if (wants_help(args, 2)) {
    std::fputs(command == "describe" ? DESCRIBE_HELP : RUN_HELP, stdout);
    return 0;
  }
  if (args.size() < 3) throw Usage{command + ": no plug-in file given"};
  const std::string& file = args[2];
  std::vector<Action> actions;
  if (command == "describe") {
    if (args.size() > 3) throw Usage{"describe: unexpected argument '" + args[3] + "'"};
  } else {
    actions = parse_actions(args, 3);
  }

  // Declared outside the try so that it outlives it, and before the session that refers to it:
  // locals are destroyed in reverse order, so the plug-in goes last.
  std::unique_ptr<Plugin> plugin;
  try {
    plugin = std::make_unique<Plugin>(file);
  } catch (const host::LoadError& e) {
    std::fprintf(stderr, "gauge_host: %s: %s\n", file.c_str(), e.what());
    return 1;
  }
  if (command == "describe") {
    Describer{*plugin}.print();
    return 0;
  }
  Host session(*plugin);
  Runner runner{session};
  std::printf("load %s (gauge %s)\n", file.c_str(), plugin->gauge_name().c_str());
  for (const Action& a : actions) runner.run(a);
  session.unload();
  std::printf("unload\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  try {
    return main_guarded(args);
  } catch (const Usage& u) {
    // Flushed first so that lines already printed come before the error when both streams go to
    // one place.
    std::fflush(stdout);
    std::fprintf(stderr, "gauge_host: %s (see gauge_host --help)\n", u.message.c_str());
    return 2;
  } catch (const std::exception& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "gauge_host: %s\n", e.what());
    return 1;
  }
}
