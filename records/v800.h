// The record layouts of the version-800 gauge interface: the records whose layout differs from
// the older interface's, and the element kinds only version 800 has.
#pragma once

#include "shared.h"

#pragma pack(push, 4)

namespace v800 {

inline constexpr uint32_t LINKAGE_VERSION_800 = 0x800;
inline constexpr uint32_t GAUGE_VERSION_800 = 800;
inline constexpr uint32_t GAUGE_SIZE_X_800 = 100;

// The version-800 gauge header: 49 words, listed by Linkage. Plug-in data; the host reads it and
// writes nothing here.
struct GaugeHeader {
  uint32_t version;            // GAUGE_VERSION_800
  const char* name;            // the gauge's name, NUL-terminated ASCII
  ElementHeader** root_cell;   // a word holding the root element's address
  PhaseRoutine query;          // the header routines, each called by the host at its phase
  PhaseRoutineArg install;     //   (install and generate with a word from the host)
  PhaseRoutine initialize;
  PhaseRoutine update;
  PhaseRoutineArg generate;
  PhaseRoutine draw;
  PhaseRoutine kill;
  uint32_t reserved_1;         // 0
  uint32_t size_x;             // the host's size value for the gauge
  uint32_t size_y;
  uint32_t reserved_2[7];      // 0
  MouseArea* mouse_areas;      // the gauge's mouse-area list, which the host hit-tests
  ServiceCallback service_callback;  // called by the host with each service id
  uint32_t reserved_3[27];     // 0
};
CHECK_SIZE(GaugeHeader, 196);
CHECK_OFFSET(GaugeHeader, name, 4);
CHECK_OFFSET(GaugeHeader, root_cell, 8);
CHECK_OFFSET(GaugeHeader, query, 12);
CHECK_OFFSET(GaugeHeader, install, 16);
CHECK_OFFSET(GaugeHeader, initialize, 20);
CHECK_OFFSET(GaugeHeader, update, 24);
CHECK_OFFSET(GaugeHeader, generate, 28);
CHECK_OFFSET(GaugeHeader, draw, 32);
CHECK_OFFSET(GaugeHeader, kill, 36);
CHECK_OFFSET(GaugeHeader, reserved_1, 40);
CHECK_OFFSET(GaugeHeader, size_x, 44);
CHECK_OFFSET(GaugeHeader, size_y, 48);
CHECK_OFFSET(GaugeHeader, reserved_2, 52);
CHECK_OFFSET(GaugeHeader, mouse_areas, 80);
CHECK_OFFSET(GaugeHeader, service_callback, 84);
CHECK_OFFSET(GaugeHeader, reserved_3, 88);

// A picture shown at its position; version 800, 24 words.
struct StaticImageElement {
  ElementHeader header;     // kind KIND_STATIC_IMAGE
  uint32_t image_handle;    // the plug-in leaves 0; the host writes its handle of the picture
                            // here during elements_install
  uint32_t host_state[8];   // the plug-in leaves 0; the host's working words
};
CHECK_SIZE(StaticImageElement, 96);
CHECK_OFFSET(StaticImageElement, image_handle, 60);
CHECK_OFFSET(StaticImageElement, host_state, 64);

// A needle the host turns about its pivot to the point its table gives for the value shown;
// version 800, 59 words.
struct NeedleElement {
  ElementHeader header;                // kind KIND_NEEDLE; position is the pivot on the gauge,
                                       // offset the pivot inside the needle's picture
  BoundVariable variable;              // the host variable the needle shows
  VariableCallback variable_callback;  // 0: a version-800 needle has a value callback instead
  uint32_t reserved_1[3];              // 0
  AuxPoint aux_point;                  // plug-in data, handed to the host as it stands
  NonlinearityEntry* table;            // the needle's table, table_count entries
  uint32_t table_count;
  uint32_t aux_setting;                // plug-in data, handed to the host as it stands
  uint32_t host_state[25];             // the plug-in leaves 0; the host's working words
  ValueCallback value_callback;        // gets the needle; returns the value to show
  uint32_t reserved_2[2];              // 0
};
CHECK_SIZE(NeedleElement, 236);
CHECK_OFFSET(NeedleElement, variable, 60);
CHECK_OFFSET(NeedleElement, variable_callback, 88);
CHECK_OFFSET(NeedleElement, reserved_1, 92);
CHECK_OFFSET(NeedleElement, aux_point, 104);
CHECK_OFFSET(NeedleElement, table, 112);
CHECK_OFFSET(NeedleElement, table_count, 116);
CHECK_OFFSET(NeedleElement, aux_setting, 120);
CHECK_OFFSET(NeedleElement, host_state, 124);
CHECK_OFFSET(NeedleElement, value_callback, 224);
CHECK_OFFSET(NeedleElement, reserved_2, 228);

// A picture the host moves from its position by x value x x_scale and y value x y_scale
// pixels; version 800, 48 words.
struct SliderElement {
  ElementHeader header;            // kind KIND_SLIDER
  BoundVariable x_variable;        // the host variable of the x movement (id 0: none)
  void* x_variable_callback;       // 0
  double x_scale;                  // pixels per unit of the x value
  uint32_t reserved_1;             // 0
  BoundVariable y_variable;        // the host variable of the y movement
  void* y_variable_callback;       // 0
  double y_scale;                  // pixels per unit of the y value; positive moves down
  uint32_t reserved_2;             // 0
  uint32_t host_state_1[5];        // the plug-in leaves 0; the host's working words
  ValueCallback x_value_callback;  // gets the slider; returns the x value
  ValueCallback y_value_callback;  // gets the slider; returns the y value
  uint32_t host_state_2[4];        // the plug-in leaves 0; the host's working words
};
CHECK_SIZE(SliderElement, 192);
CHECK_OFFSET(SliderElement, x_variable, 60);
CHECK_OFFSET(SliderElement, x_variable_callback, 88);
CHECK_OFFSET(SliderElement, x_scale, 92);
CHECK_OFFSET(SliderElement, reserved_1, 100);
CHECK_OFFSET(SliderElement, y_variable, 104);
CHECK_OFFSET(SliderElement, y_variable_callback, 132);
CHECK_OFFSET(SliderElement, y_scale, 136);
CHECK_OFFSET(SliderElement, reserved_2, 144);
CHECK_OFFSET(SliderElement, host_state_1, 148);
CHECK_OFFSET(SliderElement, x_value_callback, 168);
CHECK_OFFSET(SliderElement, y_value_callback, 172);
CHECK_OFFSET(SliderElement, host_state_2, 176);
static_assert(offsetof(SliderElement, y_variable) + offsetof(BoundVariable, value) == 116);

// Denominator of every slider's y scale.
inline constexpr int32_t LEVER_FULL_SCALE = 16384;

// One of several pictures, chosen by the value the value callback returns; version 800,
// 35 words.
struct IconElement {
  ElementHeader header;             // kind KIND_ICON; bitmap_id is picture 0, the next ids the
                                    // pictures after it
  BoundVariable variable;           // the host variable the icon shows
  void* variable_callback;          // 0
  uint32_t display_mode;            // the host's display mode number
  uint32_t reserved_1[4];           // 0
  uint32_t picture_count;           // how many pictures, from bitmap_id up
  uint32_t reserved_2[4];           // 0
  ValueCallback value_callback;     // gets the icon; returns the value that picks the picture
  uint32_t reserved_3;              // 0
};
CHECK_SIZE(IconElement, 140);
CHECK_OFFSET(IconElement, variable, 60);
CHECK_OFFSET(IconElement, variable_callback, 88);
CHECK_OFFSET(IconElement, display_mode, 92);
CHECK_OFFSET(IconElement, reserved_1, 96);
CHECK_OFFSET(IconElement, picture_count, 112);
CHECK_OFFSET(IconElement, reserved_2, 116);
CHECK_OFFSET(IconElement, value_callback, 132);
CHECK_OFFSET(IconElement, reserved_3, 136);

}  // namespace v800

#pragma pack(pop)
