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

struct PointerPosition {
  int32_t x;  // pointer column in gauge pixels
  int32_t y;  // pointer row in gauge pixels, growing downward
};

// Turns the variable bound to an element into the value the element shows.
using ValueCallback = double(GAUGE_CALL*)(ElementHeader* element);
// The older interface's needle callback: takes the needle's bound variable.
using VariableCallback = double(GAUGE_CALL*)(BoundVariable* variable);
// Called for the mouse area under the pointer; the second word is never read.
using PointerHandler = uint32_t(GAUGE_CALL*)(PointerPosition* position, uint32_t unused);
// Called with a service id (the second word); the first and third are never read.
using ServiceCallback = void(GAUGE_CALL*)(uint32_t unused_1, uint32_t service_id, uint32_t unused_2);
// Header routines: query, initialize, update, draw, kill take nothing; install and generate one word.
using PhaseRoutine = uint32_t(GAUGE_CALL*)();
using PhaseRoutineArg = uint32_t(GAUGE_CALL*)(uint32_t argument);
// Module load and unload routines.
using ModuleRoutine = void(GAUGE_CALL*)();

CHECK_SIZE(PointerPosition, 8);
CHECK_OFFSET(PointerPosition, y, 4);

// ---------------------------------------------------------------- exported records

inline constexpr uint32_t IMPORT_SERVICES_ID = 0x0F;
inline constexpr uint32_t LINKAGE_RECORD_ID = 0x13;

// Exported as "ImportTable": the host writes the address of its service table into `services`.
struct ImportTable {
  uint32_t services_id;   // 0x0F
  HostServices* services; // written by the host before any plug-in routine runs
  uint32_t end_id;        // all-zero entry ends the list
  void* end_pointer;
};
CHECK_SIZE(ImportTable, 16);
CHECK_OFFSET(ImportTable, services, 4);
CHECK_OFFSET(ImportTable, end_id, 8);
CHECK_OFFSET(ImportTable, end_pointer, 12);

// Exported as "Linkage": names the module routines and the plug-in's one gauge header.
struct Linkage {
  uint32_t record_id;  // 0x13
  ModuleRoutine load_routine;
  ModuleRoutine unload_routine;
  uint32_t reserved_1;
  uint32_t reserved_2;
  uint32_t version;         // 0x800 beside a version-800 header
  void* gauges[2];          // the one gauge header (its layout by version), then 0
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

// Draw flag bits. Only DRAW_FLAG_SUPPRESS has a meaning to gauge code: while it is set the
// host does not show the element. The others are handed to the host as they stand.
inline constexpr uint32_t DRAW_FLAG_BIT_0 = 0x1;
inline constexpr uint32_t DRAW_FLAG_BIT_1 = 0x2;
inline constexpr uint32_t DRAW_FLAG_BIT_7 = 0x80;
inline constexpr uint32_t DRAW_FLAG_BIT_14 = 0x4000;
inline constexpr uint32_t DRAW_FLAG_SUPPRESS = 0x40000000;
// The draw flag values in use.
inline constexpr uint32_t DRAW_FLAGS_800 = DRAW_FLAG_BIT_7 | DRAW_FLAG_BIT_1 | DRAW_FLAG_BIT_0;  // 0x83
inline constexpr uint32_t DRAW_FLAGS_800_AIRSPEED = DRAW_FLAGS_800 | DRAW_FLAG_BIT_14;           // 0x4083
inline constexpr uint32_t DRAW_FLAGS_610_DIAL = DRAW_FLAG_BIT_14 | DRAW_FLAG_BIT_0;              // 0x4001
inline constexpr uint32_t DRAW_FLAGS_610 = DRAW_FLAG_BIT_14 | DRAW_FLAG_BIT_1 | DRAW_FLAG_BIT_0; // 0x4003

// One failure list entry; an entry whose condition is 0 ends the list.
struct FailureEntry {
  uint32_t condition;
  uint32_t response;
  uint32_t reserved;
};
CHECK_SIZE(FailureEntry, 12);
CHECK_OFFSET(FailureEntry, response, 4);
CHECK_OFFSET(FailureEntry, reserved, 8);

// The first 15 words of every element record.
struct ElementHeader {
  uint32_t kind;              // ElementKind
  uint32_t bitmap_id;         // bitmap resource id in the same plug-in
  int32_t position_x;         // where the picture is placed (a needle: its pivot on the gauge)
  int32_t position_y;
  int32_t reserved_1[2];
  int32_t offset_x;           // a needle's pivot inside its own picture; 0 elsewhere
  int32_t offset_y;
  void* gauge;                // the owning gauge's header (its layout by version)
  uint32_t reserved_2;
  ElementHeader** children;   // element pointers ended by 0; 0 on a leaf
  FailureEntry* failures;     // ended by an entry whose condition is 0
  uint32_t draw_flags;
  uint32_t reserved_3;
  uint32_t reserved_4;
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

// Binds an element, or a gauge on its own, to one host variable.
struct BoundVariable {
  uint32_t id;         // host variable number; 0 means no variable
  uint32_t reserved_1;
  uint32_t reserved_2;
  double value;        // written by the host before the value callback runs
  double reserved_3;
};
CHECK_SIZE(BoundVariable, 28);
CHECK_OFFSET(BoundVariable, reserved_1, 4);
CHECK_OFFSET(BoundVariable, reserved_2, 8);
CHECK_OFFSET(BoundVariable, value, 12);
CHECK_OFFSET(BoundVariable, reserved_3, 20);

// What needles, sliders and icons have in common: the first bound variable at byte 60.
struct VariableElement {
  ElementHeader header;
  BoundVariable variable;
};
CHECK_OFFSET(VariableElement, variable, 60);
static_assert(offsetof(VariableElement, variable) + offsetof(BoundVariable, value) == 72);

// One point of a needle's table: the value shown when the needle points at x, y.
struct NonlinearityEntry {
  int32_t x;
  int32_t y;
  double value;
  uint32_t reserved[2];
};
CHECK_SIZE(NonlinearityEntry, 24);
CHECK_OFFSET(NonlinearityEntry, y, 4);
CHECK_OFFSET(NonlinearityEntry, value, 8);
CHECK_OFFSET(NonlinearityEntry, reserved, 16);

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

// Pointer shapes handed to the host.
inline constexpr int32_t POINTER_NONE = -1;
inline constexpr int32_t POINTER_RAISE = 1;
inline constexpr int32_t POINTER_LOWER = 2;
inline constexpr int32_t POINTER_ACTION = 5;

// Event mask bits handed to the host.
inline constexpr uint32_t MASK_CLICK = 0x20000000;
inline constexpr uint32_t MASK_LEVER = 0x00800000;   // the handler follows the pointer while the button is held
inline constexpr uint32_t MASK_BIT_21 = 0x00200000;  // carried by the flap indicator's middle areas

struct MouseArea {
  uint32_t kind;  // AreaKind
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
  int32_t cursor;
  uint32_t reserved_1;
  uint32_t event_mask;
  uint32_t reserved_2;
  PointerHandler pointer_handler;
  uint32_t reserved_3;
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
