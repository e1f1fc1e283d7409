/*
 * Performs a list of command-line actions against one gauge session and prints what each did. The
 * free run() gives every action to one Runner, whose run() calls perform(), and that picks the
 * helper for the action's kind. The helpers call the session, print the outcome and then the trace
 * entries it caused. They share a cursor into the session's trace, so anything that prints entries
 * must also move the cursor on, and a step's name, which the failure line needs.
 */
#include "run.h"

#include <cstdio>
#include <string>

#include "host/basics.h"
#include "host/gauge_fault.h"
#include "text.h"

namespace gauge_host {

namespace {

using host::hex;

std::string point(const std::pair<int, int>& p) { return std::to_string(p.first) + "," + std::to_string(p.second); }

struct Runner {
  host::Host& session;
  size_t printed = 0;  // trace entries printed so far
  std::string doing{};  // the step in progress as its output line begins, e.g. "click 10,20"

  void entry(const host::TraceEntry& t) const {
    // A key event shows its first argument unsigned and the later ones signed, so 0xFFFFFFFF as a
    // value reads -1; other entries go through word_text.
    bool key_event = t.entry == "fire_key_event";
    std::string args;
    for (size_t i = 0; i < t.arguments.size(); ++i) {
      if (i) args += ", ";
      if (key_event)
        args += i == 0 ? std::to_string(t.arguments[i]) : std::to_string(static_cast<int32_t>(t.arguments[i]));
      else
        args += word_text(session.plugin(), t.arguments[i]);
    }
    std::string wrote;
    if (t.wrote) wrote = ", wrote variable " + std::to_string(t.wrote->variable) + " = " + number(t.wrote->value);
    // A bound variable replaces the text of a write when an entry carries both.
    if (t.bound) wrote = ", variable " + std::to_string(*t.bound);
    std::printf("  %s(%s) -> %s%s\n", t.entry.c_str(), args.c_str(), hex(t.result).c_str(), wrote.c_str());
    // Reads arguments 0 and 1, so a fire_key_event entry must carry at least two.
    if (key_event)
      std::printf("  key event %u (%s) value %d\n", t.arguments[0], hex(t.arguments[0]).c_str(),
                  static_cast<int32_t>(t.arguments[1]));
  }
  // Prints the trace entries made since the last print.
  void flush() {
    const auto& trace = session.trace();
    for (; printed < trace.size(); ++printed) entry(trace[printed]);
  }

  int area_index(const MouseArea* a) const {
    // Areas are matched by address, not by content; -1 means the pointer is not in the session's
    // present list.
    auto areas = session.mouse_areas();
    for (size_t i = 0; i < areas.size(); ++i)
      if (areas[i] == a) return static_cast<int>(i);
    return -1;
  }
  // A handler call and its own slice of the trace; every entry before it is printed.
  void handler(const char* what, const host::HandlerCall& c) {
    if (c.area == nullptr) {
      std::printf("%s %d,%d: no area\n", what, c.x, c.y);
      return;
    }
    std::printf("%s %d,%d: mouse area %d (box %d,%d %dx%d), handler returned %s\n", what, c.x, c.y, area_index(c.area),
                c.area->x, c.area->y, c.area->width, c.area->height, hex(c.result).c_str());
    for (const host::TraceEntry& t : c.trace) entry(t);
    // Moves the cursor past the entries just printed. This is right only if all earlier entries
    // were flushed before the call, which is why click and drag flush first.
    printed += c.trace.size();
  }

  void phase(host::Phase p, uint32_t argument) {
    std::string name = std::string("phase ") + host::phase_name(p);
    if (host::phase_info(p).takes_argument) name.append("(").append(hex(argument)).append(")");
    doing = name;
    uint32_t r;
    try {
      r = session.call(p, argument);
    } catch (const host::LoadError&) {
      // The step's line comes out before the rethrow, so that the entries run() then flushes
      // appear below it.
      std::printf("%s: a host entry found a fault\n", name.c_str());
      throw;
    }
    std::printf("%s -> %s\n", name.c_str(), hex(r).c_str());
    flush();
  }

  void service(uint32_t id) {
    doing = "service " + std::to_string(id);
    if (session.service(id))
      std::printf("service %u\n", id);
    else
      std::printf("service %u: the gauge has no service callback; nothing called\n", id);
    flush();
  }

  void values() {
    int index = 0;
    for (const host::Element& e : session.plugin().gauge().elements) {
      std::string bitmap = hex(e.record->bitmap_id);
      doing = "value element " + std::to_string(index);
      // With an x callback the element has two values, and e.value then stands for y. Elements
      // without callbacks print nothing but still use up an index.
      if (e.x_value.callback() != nullptr) {
        double x = session.call_x_value_callback(e.record);
        double y = session.call_y_value_callback(e.record);
        std::printf("value element %d (%s %s, variables %u, %u): x %s, y %s\n", index, e.kind->name, bitmap.c_str(),
                    e.x_value.variable->id, e.value.variable->id, number(x).c_str(), number(y).c_str());
      } else if (e.value.callback() != nullptr) {
        double v = session.call_value_callback(e.record);
        std::printf("value element %d (%s %s, variable %u): %s\n", index, e.kind->name, bitmap.c_str(),
                    e.value.variable->id, number(v).c_str());
      }
      flush();
      ++index;
    }
  }

  void render(const std::string& file) {
    doing = "render " + file;
    host::Image image = session.render();
    // Printed before the file is written, so a failed write does not lose the entries.
    flush();
    image.write_png(file);
    std::printf("render %s: %d x %d\n", file.c_str(), image.width, image.height);
  }

  // A fault found during the action (an area list a version-610 gauge handed over) ends the
  // run; every host entry called before it is printed first. So does a fault of the plug-in's
  // own code, after a line naming the step it ended.
  void run(const Action& a) {
    try {
      perform(a);
    } catch (const host::LoadError&) {
      flush();
      std::fflush(stdout);
      throw;
    } catch (const host::GaugeFault&) {
      std::printf("%s: failed\n", doing.c_str());
      flush();
      std::fflush(stdout);
      throw;
    }
    std::fflush(stdout);
  }

  void perform(const Action& a) {
    switch (a.kind) {
      case Action::set:
        session.set_variable(a.id, a.number);
        std::printf("set variable %u = %s\n", a.id, number(a.number).c_str());
        break;
      case Action::phase: phase(a.phase_value, a.id); break;
      case Action::all_phases:
        for (const host::PhaseInfo& p : host::PHASES) phase(p.phase, 0);
        break;
      case Action::service: service(a.id); break;
      case Action::result:
        session.set_result(a.text, a.id);
        std::printf("result %s = %s\n", a.text.c_str(), hex(a.id).c_str());
        break;
      case Action::value: values(); break;
      case Action::click:
        flush();
        doing = "click " + point(a.points[0]);
        handler("click", session.click(a.points[0].first, a.points[0].second));
        break;
      case Action::drag: {
        flush();
        // Each step is printed as it is made, so that a step that fails keeps those before it.
        size_t step = 0;
        doing = "drag press " + point(a.points[0]);
        // The callback runs after each step and names the next one in advance. With three points,
        // step reaches 3 after the last call and points[3] is not read.
        session.drag(a.points, [&](const host::HandlerCall& c) {
          handler(step == 0 ? "drag press" : "drag move", c);
          if (++step < a.points.size()) doing = "drag move " + point(a.points[step]);
        });
        break;
      }
      case Action::render: render(a.text); break;
    }
  }
};

}  // namespace

void run(host::Host& session, const std::vector<Action>& actions) {
  // One Runner serves all actions, since its cursor must carry over from one to the next.
  Runner runner{session};
  for (const Action& a : actions) runner.run(a);
}

}  // namespace gauge_host
