// Builders of the records both gauge interfaces share, for the version-800 frame and the
// version-610 one alike: the failure-list end, bound variables and mouse areas.
#pragma once

#include "records/shared.h"

// The end entry of a failure list. Every element of a version-800 gauge has a list holding
// only it; a version-610 list ends with it.
inline constexpr FailureEntry FAILURE_LIST_END = {0, 0, 0};

constexpr BoundVariable bound_variable(uint32_t id) {
  BoundVariable v{};
  v.id = id;
  return v;
}

// Mouse-area records.
constexpr MouseArea area_structural(AreaKind kind) {
  MouseArea a{};
  a.kind = kind;
  a.cursor = POINTER_NONE;
  return a;
}
constexpr MouseArea area_group_begin() { return area_structural(AREA_GROUP_BEGIN); }
constexpr MouseArea area_group_end() { return area_structural(AREA_GROUP_END); }
constexpr MouseArea area_list_end() { return area_structural(AREA_LIST_END); }

// What a child area holds, by name: its box in gauge pixels (columns x .. x + width - 1, rows
// y .. y + height - 1), the pointer shape shown over it, the events that reach its handler.
struct AreaFields {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t cursor = POINTER_NONE;
  uint32_t event_mask = 0;
  PointerHandler handler = nullptr;
};
constexpr MouseArea area_child(const AreaFields& f) {
  MouseArea a{};
  a.kind = AREA_CHILD;
  a.x = f.x;
  a.y = f.y;
  a.width = f.width;
  a.height = f.height;
  a.cursor = f.cursor;
  a.event_mask = f.event_mask;
  a.pointer_handler = f.handler;
  return a;
}
// The same area from positional arguments, in the order of AreaFields.
constexpr MouseArea area_child(int32_t x, int32_t y, int32_t width, int32_t height, int32_t cursor,
                               uint32_t event_mask, PointerHandler handler) {
  return area_child({.x = x, .y = y, .width = width, .height = height, .cursor = cursor, .event_mask = event_mask,
                     .handler = handler});
}
// A group begin that carries a box of its own and a handler (version 610).
constexpr MouseArea area_group_begin(const AreaFields& f) {
  MouseArea a = area_child(f);
  a.kind = AREA_GROUP_BEGIN;
  return a;
}
