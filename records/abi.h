// The binary conventions every plug-in and our host agree on.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Every routine the host calls in a plug-in, and every host entry a plug-in calls, uses the
// Windows 32-bit stdcall convention: arguments pushed right to left, the callee pops them.
#define GAUGE_CALL __attribute__((stdcall))

static_assert(sizeof(void*) == 4, "gauge records hold 32-bit pointers: build for 32-bit Windows");
static_assert(sizeof(double) == 8 && alignof(int32_t) == 4);

// Compile-time check of a record's size in bytes.
#define CHECK_SIZE(type, bytes) static_assert(sizeof(type) == (bytes), #type " size")
// Compile-time check of a field's byte offset.
#define CHECK_OFFSET(type, field, byte) \
  static_assert(offsetof(type, field) == (byte), #type "." #field " offset")
