// The record layouts of the version-800 gauge interface: the records whose layout differs from
// the older interface's, and the element kinds only version 800 has.
#pragma once

#include "shared.h"

#pragma pack(push, 4)

namespace v800 {

inline constexpr uint32_t LINKAGE_VERSION_800 = 0x800;
inline constexpr uint32_t GAUGE_VERSION_800 = 800;
inline constexpr uint32_t GAUGE_SIZE_X_800 = 100;

// The version-800 gauge header: 49 words.
struct GaugeHeader {
  uint32_t version;            // 800
  const char* name;            // the gauge name, NUL-terminated ASCII
  ElementHeader** root_cell;   // one word holding the root element's address
  PhaseRoutine query;
  PhaseRoutineArg install;
  PhaseRoutine initialize;
  PhaseRoutine update;
  PhaseRoutineArg generate;
  PhaseRoutine draw;
  PhaseRoutine kill;
  uint32_t reserved_1;
  uint32_t size_x;             // 100
  uint32_t size_y;             // 0
  uint32_t reserved_2[7];
  MouseArea* mouse_areas;
  ServiceCallback service_callback;
  uint32_t reserved_3[27];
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

// A picture shown at its position; version 800.
struct StaticImageElement {
  ElementHeader header;     // kind 0
  uint32_t image_handle;    // set by the host during elements_install
  uint32_t host_state[8];
};
CHECK_SIZE(StaticImageElement, 96);
CHECK_OFFSET(StaticImageElement, image_handle, 60);
CHECK_OFFSET(StaticImageElement, host_state, 64);

// A needle the host turns about its pivot; version 800, 59 words.
struct NeedleElement {
  ElementHeader header;                // kind 1
  BoundVariable variable;
  VariableCallback variable_callback;  // 0 in version 800
  uint32_t reserved_1[3];
  AuxPoint aux_point;
  NonlinearityEntry* table;
  uint32_t table_count;
  uint32_t aux_setting;
  uint32_t host_state[25];
  ValueCallback value_callback;
  uint32_t reserved_2[2];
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

// A picture the host moves by the values of its x and y variables; 48 words.
struct SliderElement {
  ElementHeader header;            // kind 3
  BoundVariable x_variable;        // id 0 in every slider
  void* x_variable_callback;       // 0
  double x_scale;                  // 0.0
  uint32_t reserved_1;
  BoundVariable y_variable;        // the host variable the slider shows
  void* y_variable_callback;       // 0
  double y_scale;                  // pixels per unit of value
  uint32_t reserved_2;
  uint32_t host_state_1[5];
  ValueCallback x_value_callback;  // bound_value
  ValueCallback y_value_callback;  // y_bound_value
  uint32_t host_state_2[4];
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

// One of two pictures, chosen by the value the value callback returns; version 800, 35 words.
struct IconElement {
  ElementHeader header;             // kind 4; bitmap_id is picture 0, bitmap_id + 1 picture 1
  BoundVariable variable;
  void* variable_callback;          // 0
  uint32_t display_mode;            // 3
  uint32_t reserved_1[4];
  uint32_t picture_count;           // 2
  uint32_t reserved_2[4];
  ValueCallback value_callback;
  uint32_t reserved_3;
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

inline constexpr uint32_t ICON_DISPLAY_MODE = 3;
inline constexpr uint32_t ICON_PICTURE_COUNT = 2;

}  // namespace v800

#pragma pack(pop)
