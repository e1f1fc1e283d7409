// The record layouts of the version-610 gauge interface, the older one: a shorter gauge header
// without a mouse-area list or service callback in use, a two-word root cell, and shorter static
// image and needle records whose needle callback gets the needle's bound variable. The records
// both interfaces share are in shared.h.
#pragma once

#include "shared.h"

#pragma pack(push, 4)

namespace v610 {

inline constexpr uint32_t LINKAGE_VERSION_610 = 0;  // Linkage.version beside a version-610 header
inline constexpr uint32_t GAUGE_VERSION_610 = 610;
inline constexpr uint32_t GAUGE_SIZE_X_610 = 57;

// The root cell: the root element's address, then 0. Plug-in data; the host reads it and
// writes nothing here.
struct RootCell {
  ElementHeader* root;  // the root element, always a StaticImageElement: the install routine
                        // reads its image_handle
  uint32_t end;         // 0
};
CHECK_SIZE(RootCell, 8);
CHECK_OFFSET(RootCell, end, 4);

// The version-610 gauge header: 22 words, listed by Linkage; words 0-21 of the version-800
// header, nothing after them. Plug-in data; the host reads it and writes nothing here.
struct GaugeHeader {
  uint32_t version;            // GAUGE_VERSION_610
  const char* name;            // the gauge's name, NUL-terminated ASCII; need not be the file's
  RootCell* root_cell;         // the gauge's root cell
  PhaseRoutine query;          // the header routines, each called by the host at its phase
  PhaseRoutineArg install;     //   (install and generate with a word from the host); install,
  PhaseRoutine initialize;     //   initialize and update are each gauge's own, install handing
  PhaseRoutine update;         //   the gauge's mouse-area list to the host and kill taking it
  PhaseRoutineArg generate;    //   back
  PhaseRoutine draw;
  PhaseRoutine kill;
  uint32_t reserved_1;         // 0
  uint32_t size_x;             // the host's size value for the gauge
  uint32_t size_y;
  uint32_t reserved_2[7];      // 0
  MouseArea* mouse_areas;      // 0: the gauge hands its list over in code instead
  ServiceCallback service_callback;  // 0: a version-610 gauge gets no service ids
};
CHECK_SIZE(GaugeHeader, 88);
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

// A picture shown at its position; version 610, 20 words.
struct StaticImageElement {
  ElementHeader header;     // kind KIND_STATIC_IMAGE
  uint32_t image_handle;    // the plug-in leaves 0; the host writes its handle of the picture
                            // here during elements_install. On the root image the install
                            // routine reads it and hands the host the value + 4
  uint32_t host_state[4];   // the plug-in leaves 0; the host's working words
};
CHECK_SIZE(StaticImageElement, 80);
CHECK_OFFSET(StaticImageElement, image_handle, 60);
CHECK_OFFSET(StaticImageElement, host_state, 64);

// A needle the host turns about its pivot to the point its table gives for the value shown;
// version 610, 56 words: the version-800 needle without its last three words, the callback in
// word 22.
struct NeedleElement {
  ElementHeader header;                // kind KIND_NEEDLE; position is the pivot on the gauge,
                                       // offset the pivot inside the needle's picture
  BoundVariable variable;              // the host variable the needle shows (id 0: none); its
                                       // address is what the callback gets
  VariableCallback variable_callback;  // gets the needle's variable; returns the value to show
  uint32_t reserved_1[3];              // 0
  AuxPoint aux_point;                  // plug-in data, handed to the host as it stands
  NonlinearityEntry* table;            // the needle's table, table_count entries
  uint32_t table_count;
  uint32_t aux_setting;                // plug-in data, handed to the host as it stands
  uint32_t host_state[25];             // the plug-in leaves 0; the host's working words
};
CHECK_SIZE(NeedleElement, 224);
CHECK_OFFSET(NeedleElement, variable, 60);
CHECK_OFFSET(NeedleElement, variable_callback, 88);
CHECK_OFFSET(NeedleElement, reserved_1, 92);
CHECK_OFFSET(NeedleElement, aux_point, 104);
CHECK_OFFSET(NeedleElement, table, 112);
CHECK_OFFSET(NeedleElement, table_count, 116);
CHECK_OFFSET(NeedleElement, aux_setting, 120);
CHECK_OFFSET(NeedleElement, host_state, 124);
static_assert(offsetof(NeedleElement, variable) + offsetof(BoundVariable, value) == 72);

}  // namespace v610

#pragma pack(pop)
