// The x87 control word plug-in code runs under. A Windows host process runs at the Windows
// default, 53-bit (double) precision, round to nearest, every exception masked: control word
// 0x027F. Our host is a mingw program, whose start-up code leaves the FPU at 64-bit (extended)
// precision, 0x037F; plug-in code run at that precision keeps extra bits in its intermediate
// results and can give a result that differs in its last bits from the one the gauge gives in
// a Windows host, and a comparison on it can then go the other way.
#pragma once

#include <cstdint>

namespace host {

inline constexpr uint16_t PLUGIN_FPU_CONTROL = 0x027F;

inline uint16_t fpu_control() {
  uint16_t word;
  __asm__ volatile("fnstcw %0" : "=m"(word));
  return word;
}

inline void set_fpu_control(uint16_t word) { __asm__ volatile("fldcw %0" : : "m"(word)); }

// For the length of one call into plug-in code (a header routine, a callback, a handler, the
// module routines, the DLL entry): sets PLUGIN_FPU_CONTROL, and puts our own control word back
// when the call returns. A guarded call (guard.h) returns to our host even when the plug-in's
// code faults, so the word comes back then too.
class PluginFpu {
 public:
  PluginFpu() : saved(fpu_control()) { set_fpu_control(PLUGIN_FPU_CONTROL); }
  ~PluginFpu() { set_fpu_control(saved); }
  PluginFpu(const PluginFpu&) = delete;
  PluginFpu& operator=(const PluginFpu&) = delete;

  const uint16_t saved;
};

}  // namespace host
