// Our stand-in host: loads a real plug-in through the Windows loader, checks its records,
// hands it a panel service table, drives its phases and callbacks, hit-tests clicks and drags,
// and draws its element tree. One Host drives one Plugin at a time in a process.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "records/host_services.h"
#include "records/v800.h"

namespace host {

// A file that is not a plug-in, or a plug-in whose records fail a check. what() is one line
// that names the record and field at fault, e.g. "GaugeHeader.root_cell: points outside the module".
struct LoadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The resource language of every version-800 picture (English, United States).
inline constexpr uint16_t LANGUAGE_EN_US = 1033;

// A bitmap resource as the plug-in carries it, and its pixels decoded.
struct Bitmap {
  uint32_t id = 0;
  uint16_t language = 0;
  size_t resource_size = 0;       // bytes of the resource (info header, palette, pixel rows)
  uint32_t header_size = 0;       // BITMAPINFOHEADER.biSize
  int32_t width = 0;
  int32_t height = 0;             // as stored: positive means bottom-up rows
  uint16_t planes = 0;
  uint16_t bit_count = 0;
  uint32_t compression = 0;
  uint32_t palette_entries = 0;   // colours in the palette (0 for 24-bit)
  std::vector<uint8_t> rgb;       // width x |height| pixels, top row first, R G B
  int rows() const { return height < 0 ? -height : height; }
  uint32_t pixel(int x, int y) const;  // 0xRRGGBB, top-left origin
};

// A picture our host draws.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // top row first, R G B
  uint32_t pixel(int x, int y) const;  // 0xRRGGBB
  void write_png(const std::string& path) const;  // throws std::runtime_error on failure
};

// A loaded plug-in. The constructor loads the file and checks every record before any of its
// code runs; the destructor unloads it.
class Plugin {
 public:
  explicit Plugin(const std::string& path);  // throws LoadError
  ~Plugin();
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  const std::string& path() const { return path_; }
  HMODULE module() const { return module_; }
  ImportTable* import_table() const { return import_table_; }
  Linkage* linkage() const { return linkage_; }
  v800::GaugeHeader* header() const { return header_; }
  ElementHeader* root() const;  // read from the root cell
  std::string gauge_name() const;

  // Every element, depth first, root first, children in list order.
  std::vector<ElementHeader*> elements() const;
  // Every MouseArea record of the gauge's list, through its AREA_LIST_END record.
  std::vector<MouseArea*> mouse_areas() const;

  // The bitmap resource `id` in the given language; throws LoadError when it is missing.
  Bitmap bitmap(uint32_t id, uint16_t language = LANGUAGE_EN_US) const;
  // Every bitmap resource of the file: {id, language}.
  std::vector<std::pair<uint32_t, uint16_t>> bitmap_resources() const;

  // Whether [address, address + bytes) lies inside the loaded module image.
  bool contains(const void* address, size_t bytes) const;

 private:
  std::string path_;
  HMODULE module_ = nullptr;
  ImportTable* import_table_ = nullptr;
  Linkage* linkage_ = nullptr;
  v800::GaugeHeader* header_ = nullptr;
};

enum class Phase { query, install, initialize, update, generate, draw, kill };
const char* phase_name(Phase phase);
bool parse_phase(const std::string& name, Phase* phase);

// One call of a host entry by gauge code: entry name, arguments as words, the result returned.
struct TraceEntry {
  std::string entry;
  std::vector<uint32_t> arguments;
  uint32_t result = 0;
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
  size_t trace_begin = 0;           // the host entry calls the handler made: trace()[begin, end)
  size_t trace_end = 0;
};

class Host {
 public:
  // Writes the address of our service table into ImportTable.services, then calls the load
  // routine that Linkage names.
  explicit Host(Plugin& plugin);
  // Calls the unload routine (if unload() was not called).
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  Plugin& plugin() { return plugin_; }
  void unload();

  // The table handed to the plug-in. A test may point ImportTable.services at another table
  // (use_services) to see that the plug-in reads the address afresh.
  HostServices* services() { return &services_; }
  void use_services(HostServices* table);
  // The result our entry returns (default 0), by entry name, e.g. "elements_install".
  void set_result(const std::string& entry, uint32_t result);

  // Calls a header routine; install and generate pass `argument`.
  uint32_t call(Phase phase, uint32_t argument = 0);
  // Calls the gauge's service callback with a service id (first and third words 0).
  void service(uint32_t service_id);

  // The variable store: host variable id -> value; a variable never set reads 0.0.
  void set_variable(uint32_t id, double value);
  double variable(uint32_t id) const;

  // Writes the element's bound variable(s) from the store, then calls its value callback and
  // returns the result: a needle's or icon's value callback, a slider's y value callback.
  double value(ElementHeader* element);
  // A slider's two values, the same way.
  double slider_x(v800::SliderElement* slider);
  double slider_y(v800::SliderElement* slider);

  // The first area in list order whose box holds the point and which has a pointer handler.
  const MouseArea* hit(int x, int y) const;
  // A click: the handler of the area under the point, with the point in gauge pixels.
  HandlerCall click(int x, int y);
  // A drag: press at the first point, then move through the rest with the button held. The
  // pressed area's handler gets the press; it gets every move too when its mask has MASK_LEVER,
  // wherever the pointer is. One HandlerCall per handler call.
  std::vector<HandlerCall> drag(const std::vector<std::pair<int, int>>& points);

  // Where a needle points for a value, as the host turns its picture: degrees clockwise on
  // screen from pointing right (0 = right, 90 = down).
  double needle_angle(const v800::NeedleElement* needle, double value) const;
  // The icon picture index (0 or 1) a value selects.
  static int icon_picture(double value, uint32_t picture_count);

  // Draws the element tree at the current variable values, calling the value callbacks.
  Image render();

  const std::vector<TraceEntry>& trace() const { return trace_; }
  const std::vector<KeyEvent>& key_events() const { return key_events_; }
  void clear_trace();

  // Used by the service entries: records a call and returns the entry's configured result.
  uint32_t record(const char* entry, std::vector<uint32_t> arguments);
  void fire(uint32_t id, int32_t value);
  static Host* current();

 private:
  Plugin& plugin_;
  HostServices services_{};
  std::map<std::string, uint32_t> results_;
  std::map<uint32_t, double> variables_;
  std::vector<TraceEntry> trace_;
  std::vector<KeyEvent> key_events_;
  bool unloaded_ = false;
};

// Path of a file as Windows sees it: a Unix path (leading '/') maps to Wine's Z: drive.
std::string windows_path(const std::string& path);

}  // namespace host
