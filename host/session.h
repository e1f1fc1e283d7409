// The session: our panel service table, the phases, the variable store, the value callbacks,
// the trace of host entry calls, and hit-testing of clicks and drags. One Host drives one
// Plugin at a time in a process.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "guard.h"
#include "image.h"
#include "plugin.h"
#include "records/host_services.h"
#include "tables.h"

namespace host {

// What refresh_variable wrote into the record it was given, from the variable store.
struct VariableWrite {
  uint32_t variable = 0;
  double value = 0;
};

// One call of a host entry by gauge code: entry name, arguments as words, the result returned.
struct TraceEntry {
  std::string entry;
  std::vector<uint32_t> arguments;
  uint32_t result = 0;
  std::optional<VariableWrite> wrote;    // refresh_variable's write
  std::optional<uint32_t> bound;         // bind_variable's: the id in the record it was given
};

struct KeyEvent {
  uint32_t id = 0;
  int32_t value = 0;
  bool operator==(const KeyEvent&) const = default;
};

// What one pointer-handler call did.
struct HandlerCall {
  const MouseArea* area = nullptr;  // nullptr: the point reached no handler
  int x = 0;
  int y = 0;
  uint32_t result = 0;
  std::vector<KeyEvent> events;     // key events fired during the call, in order
  std::vector<TraceEntry> trace;    // the host entries the handler called, in order
};

// One entry of our service table: the name that traces and `run --result` use, its byte
// offset in HostServices, how many words its caller passes, and our routine there. Every other
// word of the table, and every word after it to the end of a page, is a trap: a gauge calling
// one ends the call into the plug-in with a fault naming the word's offset (exit status 3).
struct HostEntry {
  const char* name;
  size_t offset;
  size_t arguments;
  const void* routine;
};
std::span<const HostEntry> host_entries();
// The entry of that name; nullptr for a name that is none.
const HostEntry* find_host_entry(const std::string& name);

// Every call into plug-in code (the module routines, header routines, service callback, value
// callbacks and pointer handlers) runs guarded (guard.h) under the control word of a Windows
// host (fpu.h). When the plug-in's code faults, breaks the calling convention or calls a trap
// word of our table, the call throws GaugeFault once our host has control again, its message
// the one line that names the routine by its record field and what the host was doing:
//   gauge fault: GaugeHeader.initialize (during initialize) at +0x1034: access violation reading 0x00000060
//   gauge fault: MouseArea.pointer_handler (during click at 10,20) at +0x1040: calling convention: popped 0 bytes of arguments, expected 8
//   unexpected host entry at 0xA4 (called from GaugeHeader.update (during update))
// The trace keeps every entry the gauge called until then. After a fault the session's
// destructor leaves the unload routine uncalled: the plug-in's state is past knowing. A host
// entry that finds a fault in what gauge code handed it (a version-610 gauge's area list) does
// not throw through the plug-in's code: it records the fault, and the call into the plug-in
// throws it as a LoadError once the plug-in's code has returned.
class Host {
 public:
  // Writes the address of our service table into ImportTable.services, then calls the load
  // routine that Linkage names. Throws std::logic_error while another Host is open, GaugeFault
  // when the load routine faults.
  explicit Host(Plugin& plugin);
  // Calls the unload routine (if unload() was not called and no call faulted); a fault then is
  // dropped.
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  Plugin& plugin() { return plugin_; }
  const Plugin& plugin() const { return plugin_; }
  void unload();

  // The result our entry returns from now on (default 0), by entry name, e.g. "elements_install".
  void set_result(const std::string& entry, uint32_t result);

  // Calls a header routine; install and generate pass `argument`. Throws LoadError when a host
  // entry recorded a fault during the call (a version-610 install handing over a broken area
  // list, say); the trace keeps every entry called.
  uint32_t call(Phase phase, uint32_t argument = 0);
  // Calls the gauge's service callback with a service id (first and third words 0). False,
  // calling nothing, when the gauge has none (every version-610 gauge).
  bool service(uint32_t service_id);

  // The variable store: host variable id -> value; a variable never set reads 0.0.
  void set_variable(uint32_t id, double value);
  double variable(uint32_t id) const;

  // Writes the element's bound variables from the store into the plug-in's record, then calls
  // its value callback and returns the result: a needle's or icon's value, a slider's y value.
  // Throws std::invalid_argument for an element without a value.
  double call_value_callback(ElementHeader* element);
  // The same for a slider's x value and y value.
  double call_x_value_callback(ElementHeader* slider);
  double call_y_value_callback(ElementHeader* slider);

  // The mouse-area list the host holds for the gauge, through its AREA_LIST_END record: the
  // header's (version 800), or the one a version-610 gauge handed over with mouse_areas_add
  // and has not taken back with mouse_areas_remove; empty while it holds none.
  std::vector<MouseArea*> mouse_areas() const { return area_list(areas_); }
  // The first area in list order whose box holds the point and which has a pointer handler.
  const MouseArea* hit(int x, int y) const;
  // A click: the handler of the area under the point, with the point in gauge pixels.
  HandlerCall click(int x, int y);
  // A drag: press at the first point, then move through the rest with the button held. The
  // pressed area's handler gets the press; it gets every move too when its mask has MASK_LEVER,
  // wherever the pointer is. One HandlerCall per handler call, each also handed to `each` as
  // soon as it is made (so that a fault in a later step loses none of the earlier ones).
  std::vector<HandlerCall> drag(const std::vector<std::pair<int, int>>& points,
                                const std::function<void(const HandlerCall&)>& each = {});

  // Draws the element tree at the current variable values, calling the value callbacks of
  // every element shown, in tree order.
  Image render();

  const std::vector<TraceEntry>& trace() const { return trace_; }
  const std::vector<KeyEvent>& key_events() const { return key_events_; }
  void clear_trace();

 private:
  friend struct Entries;
  friend class SessionTestHook;

  // Appends a call of a host entry to the trace and returns the entry's configured result.
  uint32_t append_trace(const char* entry, std::vector<uint32_t> arguments, std::optional<VariableWrite> wrote = {},
                        std::optional<uint32_t> bound = {});
  // A fault a host entry found, kept (the first of a call) until the plug-in's code returns.
  void record_entry_error(const std::string& message);
  // Throws the recorded fault as a LoadError, if there is one, and forgets it.
  void raise_entry_error();
  // Whether an area list handed to `entry` passes the record checks and comes with the gauge's
  // own header; records the fault when not.
  bool check_area_list(const char* entry, const MouseArea* areas, const void* gauge);
  void append_key_event(uint32_t id, int32_t value) { key_events_.push_back(KeyEvent{id, value}); }
  // Ends a guarded call into the plug-in: throws GaugeFault when it failed, naming `routine`
  // (its record field, e.g. "GaugeHeader.initialize") and what the host was `doing` (e.g.
  // "initialize", "click at 10,20"); otherwise throws a fault a host entry recorded, if any.
  void finish(const guard::Outcome& outcome, const std::string& routine, const std::string& doing);
  const Element& value_element(ElementHeader* record, bool slider) const;
  double read(const Element& element, const ValueReader& reader, const char* doing);
  HandlerCall call_handler(const MouseArea* area, int x, int y, const char* doing);

  Plugin& plugin_;
  const LoadedGauge& gauge_;
  guard::TrapBlock table_;  // our service table at the start of a page of trap words
  MouseArea* areas_ = nullptr;
  uint32_t first_image_handle_ = 0x10000;  // elements_install writes this + element index
  std::optional<std::string> entry_error_;
  std::map<std::string, uint32_t> results_;
  std::map<uint32_t, double> variables_;
  std::vector<TraceEntry> trace_;
  std::vector<KeyEvent> key_events_;
  bool unloaded_ = false;
  bool faulted_ = false;  // a call into the plug-in failed: none is made again
};

// For tests that must see what plain use of a session cannot show: the table our host hands
// the plug-in, pointing the plug-in at another table, which session is open, and the handler
// of one given area called as a click calls it (where areas overlap, a click may never reach it).
class SessionTestHook {
 public:
  static HostServices* services(Host& host) { return host.table_.services(); }
  // Writes `table` into the plug-in's ImportTable.services, as the host does at the start.
  static void point_plugin_at(Host& host, HostServices* table) { host.plugin_.import_table()->services = table; }
  // The handle elements_install writes into the root image from now on; the gauge's further
  // static images get the next values up (wrapping).
  static void set_first_image_handle(Host& host, uint32_t handle) { host.first_image_handle_ = handle; }
  static Host* current();
  static HandlerCall call_handler(Host& host, const MouseArea* area, int x, int y) {
    return host.call_handler(area, x, y, "click");
  }
};

}  // namespace host
