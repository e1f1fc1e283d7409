// The records both gauge interfaces share, defined once for every plug-in and for our host.
// Little-endian, 4-byte packing, 32-bit pointers: a 64-bit float may sit on a 4-byte boundary.
#pragma once

#include "abi.h"

#pragma pack(push, 4)

struct ElementHeader;
struct BoundVariable;
struct MouseArea;
struct HostServices;

// ---------------------------------------------------------------- callback shapes

// Where the pointer is, in gauge pixels from the gauge's top left. The host fills one and hands
// its address to a pointer handler; the handler may read it during the call only.
struct PointerPosition {
  int32_t x;  // column
  int32_t y;  // row, growing downward
};

// A value callback (version 800). Called by the host whenever it needs what an element shows,
// after it has written the bound variables' current values into the element. Gets the element;
// returns the value to show (a needle's reading, an icon's picture value, a slider's x or y).
using ValueCallback = double(GAUGE_CALL*)(ElementHeader* element);
// A needle callback (version 610). Called like a value callback, but gets the address of the
// needle's bound variable (needle byte 60), whose value the host has just written.
using VariableCallback = double(GAUGE_CALL*)(BoundVariable* variable);
// A pointer handler. Called by the host for a click (or, with MASK_LEVER, every move while the
// button is held) in the mouse area that names it. Gets the pointer position and a word that no
// gauge reads; returns a word that the host may ignore.
using PointerHandler = uint32_t(GAUGE_CALL*)(PointerPosition* position, uint32_t unused);
// A service callback (version 800). Called by the host at its service points with a service id in
// the second word; the first and third words carry nothing a gauge reads. Returns nothing.
using ServiceCallback = void(GAUGE_CALL*)(uint32_t unused_1, uint32_t service_id, uint32_t unused_2);
// A header routine, called by the host at the phase it is named for. Query, initialize, update,
// draw and kill take nothing; install and generate take one word from the host. Each returns the
// result of the last host entry it called.
using PhaseRoutine = uint32_t(GAUGE_CALL*)();
using PhaseRoutineArg = uint32_t(GAUGE_CALL*)(uint32_t argument);
// A module routine: called once after the host has read Linkage (load) and once before it
// unloads the plug-in (unload).
using ModuleRoutine = void(GAUGE_CALL*)();

CHECK_SIZE(PointerPosition, 8);
CHECK_OFFSET(PointerPosition, y, 4);

// ---------------------------------------------------------------- exported records

inline constexpr uint32_t IMPORT_SERVICES_ID = 0x0F;
inline constexpr uint32_t LINKAGE_RECORD_ID = 0x13;

// Exported as "ImportTable": the plug-in's list of what it takes from the host, one entry
// {id, pointer} and an all-zero end entry. The plug-in's data gives the ids; the host fills the
// pointer words.
struct ImportTable {
  uint32_t services_id;   // plug-in data: IMPORT_SERVICES_ID, asking for the service table
  HostServices* services; // the plug-in leaves 0; the host writes its service table's address here
                          // before any plug-in routine runs, and may change it between calls
  uint32_t end_id;        // plug-in data: 0, ending the list
  void* end_pointer;      // plug-in data: 0
};
CHECK_SIZE(ImportTable, 16);
CHECK_OFFSET(ImportTable, services, 4);
CHECK_OFFSET(ImportTable, end_id, 8);
CHECK_OFFSET(ImportTable, end_pointer, 12);

// Exported as "Linkage": what the host reads first. Plug-in data throughout; the host writes
// nothing here.
struct Linkage {
  uint32_t record_id;           // LINKAGE_RECORD_ID
  ModuleRoutine load_routine;   // called once the host has read this record
  ModuleRoutine unload_routine; // called last, before the host unloads the plug-in
  uint32_t reserved_1;          // 0
  uint32_t reserved_2;          // 0
  uint32_t version;             // the interface of the header below: 0x800 for version 800,
                                // 0 for version 610
  void* gauges[2];              // the gauge header (its layout by its version), then 0
};
CHECK_SIZE(Linkage, 32);
CHECK_OFFSET(Linkage, load_routine, 4);
CHECK_OFFSET(Linkage, unload_routine, 8);
CHECK_OFFSET(Linkage, reserved_1, 12);
CHECK_OFFSET(Linkage, reserved_2, 16);
CHECK_OFFSET(Linkage, version, 20);
CHECK_OFFSET(Linkage, gauges, 24);

// ---------------------------------------------------------------- elements

enum ElementKind : uint32_t {
  KIND_STATIC_IMAGE = 0,
  KIND_NEEDLE = 1,
  KIND_SLIDER = 3,
  KIND_ICON = 4,
};

// Draw flag bits of ElementHeader.draw_flags. Only DRAW_FLAG_SUPPRESS has a meaning to gauge
// code: while a gauge keeps it set the host does not show the element. The other bits are the
// host's; gauges store them as data.
inline constexpr uint32_t DRAW_FLAG_BIT_0 = 0x1;
inline constexpr uint32_t DRAW_FLAG_BIT_1 = 0x2;
inline constexpr uint32_t DRAW_FLAG_BIT_7 = 0x80;
inline constexpr uint32_t DRAW_FLAG_BIT_14 = 0x4000;
inline constexpr uint32_t DRAW_FLAG_SUPPRESS = 0x40000000;

// One entry of an element's failure list: how the element responds to a simulated failure.
// Plug-in data; the host reads it. An entry whose condition is 0 ends the list.
struct FailureEntry {
  uint32_t condition;  // the host's failure number; 0 ends the list
  uint32_t response;   // the host's response number
  uint32_t reserved;   // 0
};
CHECK_SIZE(FailureEntry, 12);
CHECK_OFFSET(FailureEntry, response, 4);
CHECK_OFFSET(FailureEntry, reserved, 8);

// The first 15 words of every element record. Plug-in data; the host reads it. Gauge code may
// change draw_flags at run time (DRAW_FLAG_SUPPRESS); nothing else here changes.
struct ElementHeader {
  uint32_t kind;              // ElementKind: which record follows the header
  uint32_t bitmap_id;         // the element's picture: a bitmap resource id of the same plug-in
  int32_t position_x;         // where the picture's top left lies on the gauge, in gauge pixels;
  int32_t position_y;         //   for a needle, where its pivot lies
  int32_t reserved_1[2];      // 0
  int32_t offset_x;           // a needle's pivot inside its own picture; 0 for other kinds
  int32_t offset_y;
  void* gauge;                // the gauge header the element belongs to (its layout by version)
  uint32_t reserved_2;        // 0
  ElementHeader** children;   // the elements drawn over this one, in order, ended by 0; 0 on a leaf
  FailureEntry* failures;     // the failure list, or 0 (version 610) for none
  uint32_t draw_flags;        // draw flag bits
  uint32_t reserved_3;        // 0
  uint32_t reserved_4;        // 0
};
CHECK_SIZE(ElementHeader, 60);
CHECK_OFFSET(ElementHeader, bitmap_id, 4);
CHECK_OFFSET(ElementHeader, position_x, 8);
CHECK_OFFSET(ElementHeader, position_y, 12);
CHECK_OFFSET(ElementHeader, reserved_1, 16);
CHECK_OFFSET(ElementHeader, offset_x, 24);
CHECK_OFFSET(ElementHeader, offset_y, 28);
CHECK_OFFSET(ElementHeader, gauge, 32);
CHECK_OFFSET(ElementHeader, reserved_2, 36);
CHECK_OFFSET(ElementHeader, children, 40);
CHECK_OFFSET(ElementHeader, failures, 44);
CHECK_OFFSET(ElementHeader, draw_flags, 48);
CHECK_OFFSET(ElementHeader, reserved_3, 52);
CHECK_OFFSET(ElementHeader, reserved_4, 56);

// Binds an element, or a gauge on its own (a free-standing record), to one host variable.
struct BoundVariable {
  uint32_t id;         // plug-in data: the host variable's number; 0 binds none
  uint32_t reserved_1; // 0
  uint32_t reserved_2; // 0
  double value;        // the plug-in leaves 0.0; the host writes the variable's current value
                       // here before it calls the element's callback, and into a free-standing
                       // record when the gauge calls refresh_variable
  double reserved_3;   // 0.0
};
CHECK_SIZE(BoundVariable, 28);
CHECK_OFFSET(BoundVariable, reserved_1, 4);
CHECK_OFFSET(BoundVariable, reserved_2, 8);
CHECK_OFFSET(BoundVariable, value, 12);
CHECK_OFFSET(BoundVariable, reserved_3, 20);

// What needles, sliders and icons of both interfaces have in common: the first bound variable
// right after the header, at byte 60, its value at byte 72.
struct VariableElement {
  ElementHeader header;
  BoundVariable variable;
};
CHECK_OFFSET(VariableElement, variable, 60);
static_assert(offsetof(VariableElement, variable) + offsetof(BoundVariable, value) == 72);

// One point of a needle's table (plug-in data): when the needle shows `value`, it points from
// its pivot at gauge pixel x, y. The host places values between points by interpolation.
struct NonlinearityEntry {
  int32_t x;
  int32_t y;
  double value;
  uint32_t reserved[2];  // 0
};
CHECK_SIZE(NonlinearityEntry, 24);
CHECK_OFFSET(NonlinearityEntry, y, 4);
CHECK_OFFSET(NonlinearityEntry, value, 8);
CHECK_OFFSET(NonlinearityEntry, reserved, 16);

// A needle's second point (plug-in data), handed to the host as it stands.
struct AuxPoint {
  int32_t x;
  int32_t y;
};

// ---------------------------------------------------------------- mouse areas

enum AreaKind : uint32_t {
  AREA_LIST_END = 0,
  AREA_GROUP_BEGIN = 1,
  AREA_CHILD = 2,
  AREA_GROUP_END = 3,
};

// Cursor values of MouseArea.cursor: the pointer shape the host shows over an area.
inline constexpr int32_t POINTER_NONE = -1;
inline constexpr int32_t POINTER_RAISE = 1;
inline constexpr int32_t POINTER_LOWER = 2;
inline constexpr int32_t POINTER_ACTION = 5;

// Bits of MouseArea.event_mask: which pointer events reach the area's handler.
inline constexpr uint32_t MASK_CLICK = 0x20000000;
inline constexpr uint32_t MASK_LEVER = 0x00800000;  // the handler follows the pointer while the button is held

// One record of a gauge's mouse-area list: a group begin, an area, a group end or the list's
// end. Plug-in data; the host reads it. A version-800 header names its list; a version-610 gauge
// hands its list to the host at install and withdraws it at kill.
struct MouseArea {
  uint32_t kind;                  // AreaKind
  int32_t x;                      // the box, gauge pixels: columns x .. x + width - 1,
  int32_t y;                      //   rows y .. y + height - 1; all 0 on a record without a box
  int32_t width;
  int32_t height;
  int32_t cursor;                 // cursor value; POINTER_NONE for none
  uint32_t reserved_1;            // 0
  uint32_t event_mask;            // event mask bits; 0 on a record without a handler
  uint32_t reserved_2;            // 0
  PointerHandler pointer_handler; // called for the events of event_mask inside the box; or 0
  uint32_t reserved_3;            // 0
};
CHECK_SIZE(MouseArea, 44);
CHECK_OFFSET(MouseArea, x, 4);
CHECK_OFFSET(MouseArea, y, 8);
CHECK_OFFSET(MouseArea, width, 12);
CHECK_OFFSET(MouseArea, height, 16);
CHECK_OFFSET(MouseArea, cursor, 20);
CHECK_OFFSET(MouseArea, reserved_1, 24);
CHECK_OFFSET(MouseArea, event_mask, 28);
CHECK_OFFSET(MouseArea, reserved_2, 32);
CHECK_OFFSET(MouseArea, pointer_handler, 36);
CHECK_OFFSET(MouseArea, reserved_3, 40);

#pragma pack(pop)
