// A checked gauge as our host reads it, whatever its interface version: the header's routines
// and lists, and each element with the words the host writes and reads in it. The loader of
// the gauge's interface fills it in once its records have passed their checks; the session,
// the drawing rules and the gauge_host program read only this.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "records/shared.h"
#include "tables.h"

namespace host {

struct InterfaceVersion;

// The resource language of every version-800 picture (English, United States).
inline constexpr uint16_t LANGUAGE_EN_US = 1033;

// How the host reaches one value an element shows: the store writes the element's bound
// variables, then the callback turns them into the value.
struct ValueReader {
  const char* label = nullptr;             // the callback as describe names it, e.g. "value callback"
  BoundVariable* variable = nullptr;       // the bound variable whose value this is
  ValueCallback of_element = nullptr;      // a callback given the element
  VariableCallback of_variable = nullptr;  // or one given `variable`
  const void* callback() const {
    return of_element ? reinterpret_cast<const void*>(of_element) : reinterpret_cast<const void*>(of_variable);
  }
};

struct Element {
  ElementHeader* record = nullptr;
  const ElementKindInfo* kind = nullptr;
  int depth = 0;  // 0 for the root, 1 for its children, ...
  // Every bound variable of the record; the host writes them all from the store before it
  // calls any of the element's value callbacks.
  std::array<BoundVariable*, 2> variables{};
  ValueReader value;    // a needle's or icon's value; a slider's y value
  ValueReader x_value;  // a slider's x value
  std::span<const NonlinearityEntry> table;  // a needle's table
  double x_scale = 0;                        // a slider's pixels per unit of its x value
  double y_scale = 0;                        // and of its y value
  uint32_t picture_count = 0;                // an icon's pictures, from bitmap_id up
  uint32_t display_mode = 0;                 // an icon's
  uint32_t* image_handle = nullptr;          // a static image's word the host sets during elements_install
};

// A run of bytes of the module (by offset from its base) and the record field they belong to.
struct ByteRange {
  uint32_t offset = 0;
  uint32_t size = 0;
  std::string field;    // "ElementHeader.children", "NeedleElement.variable.value"
  std::string context;  // where the record was met: "element root.0", "mouse area 3", or ""
};

// What the record checks saw: the bytes our host reads as record data, and those it writes at
// run time. Records the gauge hands over later are checked against them.
struct RecordBytes {
  std::vector<ByteRange> reads;
  std::vector<ByteRange> writes;
};

struct LoadedGauge {
  const InterfaceVersion* interface_version = nullptr;
  void* header = nullptr;  // the gauge header, in its interface's layout
  uint32_t version = 0;    // GaugeHeader.version
  const char* name = nullptr;
  uint32_t size_x = 0;
  uint32_t size_y = 0;
  ElementHeader** root_cell = nullptr;
  // The seven header routines in PHASES order; those of PHASES[i].takes_argument take one word.
  std::array<const void*, PHASE_COUNT> routines{};
  ServiceCallback service_callback = nullptr;  // nullptr: the gauge has none
  // The area list the header names; nullptr where the gauge hands its list to the host at run time.
  MouseArea* mouse_areas = nullptr;
  uint16_t picture_language = LANGUAGE_EN_US;  // the resource language of the gauge's pictures
  std::vector<Element> elements;               // depth first, root first, children in list order
  RecordBytes record_bytes;                    // every record's bytes, as the checks saw them

  ElementHeader* root() const { return elements.empty() ? nullptr : elements[0].record; }
  // The element whose record this is; nullptr for a record that is no element of the gauge.
  const Element* find(const ElementHeader* record) const;
};

// Every record of an area list from `first` through its AREA_LIST_END record; empty for
// nullptr. The list must have passed the loader's checks.
std::vector<MouseArea*> area_list(MouseArea* first);

}  // namespace host
