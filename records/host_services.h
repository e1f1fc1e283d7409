// The host's panel service table, reached through ImportTable.services. Entries are addressed
// by byte offset; words the gauges never call are reserved.
#pragma once

#include "shared.h"

#pragma pack(push, 4)

// The mouse-area entries are called by version-610 gauges only, with their own header.
namespace v610 {
struct GaugeHeader;
}

using ElementsEntry = uint32_t(GAUGE_CALL*)(ElementHeader* root);
using ElementsEntryArg = uint32_t(GAUGE_CALL*)(ElementHeader* root, uint32_t argument);
using MouseAreasBindEntry = uint32_t(GAUGE_CALL*)(MouseArea* areas, v610::GaugeHeader* gauge, uint32_t image_handle_plus_4);
using MouseAreasEntry = uint32_t(GAUGE_CALL*)(MouseArea* areas, v610::GaugeHeader* gauge);
using FireKeyEventEntry = uint32_t(GAUGE_CALL*)(uint32_t event_id, int32_t value);
using VariableEntry = uint32_t(GAUGE_CALL*)(BoundVariable* variable);

// Entries are called by gauge code only, on the host's thread, during a call the host made into
// the plug-in. Each returns a word; no gauge looks at it, but a header routine hands the last one
// back as its own result.
struct HostServices {
  uint32_t reserved_0[24];
  // The element-list entries: each gets the root element of the gauge's tree and does the host's
  // work of its phase on the whole tree. A header routine calls the entry of its own phase.
  ElementsEntry elements_query;             // 0x60
  ElementsEntryArg elements_install;        // 0x64: with install's argument; before it returns
                                            //   the host has written the root image's image_handle
  ElementsEntry elements_initialize;        // 0x68
  ElementsEntry elements_update;            // 0x6C
  ElementsEntryArg elements_generate;       // 0x70: with generate's argument
  ElementsEntry elements_draw;              // 0x74
  uint32_t reserved_30;
  ElementsEntry elements_kill;              // 0x7C
  // The mouse-area entries, called by version-610 gauges, which hand their list over in code: at
  // install bind (with the root image's image_handle + 4) and add, at kill remove.
  MouseAreasBindEntry mouse_areas_bind;     // 0x80: (list, header, image_handle + 4)
  MouseAreasEntry mouse_areas_add;          // 0x84: (list, header): the host hit-tests the list
  MouseAreasEntry mouse_areas_remove;       // 0x88: (list, header): the host drops the list
  uint32_t reserved_35;
  FireKeyEventEntry fire_key_event;         // 0x90: (event id, value): sends a key event to the
                                            //   simulation, the only way a gauge acts on it
  uint32_t reserved_37;
  VariableEntry bind_variable;              // 0x98: (record): binds a free-standing variable
                                            //   record to its host variable
  uint32_t reserved_39;
  VariableEntry refresh_variable;           // 0xA0: (record): on return the record's value holds
                                            //   the variable's current value
};
inline constexpr size_t HOST_SERVICES_WORDS = 41;
CHECK_SIZE(HostServices, HOST_SERVICES_WORDS * 4);
CHECK_OFFSET(HostServices, elements_query, 0x60);
CHECK_OFFSET(HostServices, elements_install, 0x64);
CHECK_OFFSET(HostServices, elements_initialize, 0x68);
CHECK_OFFSET(HostServices, elements_update, 0x6C);
CHECK_OFFSET(HostServices, elements_generate, 0x70);
CHECK_OFFSET(HostServices, elements_draw, 0x74);
CHECK_OFFSET(HostServices, elements_kill, 0x7C);
CHECK_OFFSET(HostServices, mouse_areas_bind, 0x80);
CHECK_OFFSET(HostServices, mouse_areas_add, 0x84);
CHECK_OFFSET(HostServices, mouse_areas_remove, 0x88);
CHECK_OFFSET(HostServices, fire_key_event, 0x90);
CHECK_OFFSET(HostServices, bind_variable, 0x98);
CHECK_OFFSET(HostServices, refresh_variable, 0xA0);

#pragma pack(pop)
