// Guarded calls into plug-in code. Every routine and callback of a plug-in runs through a small
// thunk that pushes its argument words by the stdcall convention, calls it, and checks on return
// that it popped exactly its arguments and kept the callee-saved registers and the x87 stack as
// the convention demands. An exception raised while the call runs (an access violation, an
// illegal instruction, a divide error, a stack overflow, ...) is caught by a vectored exception
// handler, which resumes our host at the thunk with the stack and registers it had before the
// call. Either way the call ends with an Outcome: the routine's result, or a Fault that our host
// reports in one line and then exits with the status below.
//
// Exit statuses of gauge_host:
//   0  success
//   1  a file that is no plug-in, or a plug-in whose file or records fail a check
//   2  bad usage
//   3  the gauge called a word of the service table that is no host entry
//   4  a gauge fault: an exception inside plug-in code, a routine that broke the calling
//      convention (popped the wrong number of argument bytes, changed a callee-saved register,
//      left the x87 stack unbalanced), or a call that did not return within the time limit
//
// Guarded calls nest: a host entry that plug-in code calls may make guarded calls of its own.
// An exception is always charged to the innermost guarded call running on the thread, so a
// fault inside a host entry is reported as a fault of the plug-in call that called it.
//
// One thread calls plug-in code. While a guarded call runs, the handler takes every exception
// of warning or error severity that is not a software exception of an application (codes with
// the customer bit, such as C++ exceptions, pass on): host entries must not rely on structured
// exception handling of their own, and must not throw C++ exceptions out into plug-in code
// (plug-in frames have no unwind tables); they end the call with end_call() instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "records/host_services.h"

namespace host::guard {

inline constexpr int EXIT_BAD_PLUGIN = 1;
inline constexpr int EXIT_USAGE = 2;
inline constexpr int EXIT_UNEXPECTED_ENTRY = 3;
inline constexpr int EXIT_GAUGE_FAULT = 4;

enum class FaultKind : uint8_t {
  none,        // the routine returned and kept the convention
  exception,   // an exception was raised inside the call: code, address, access, target
  convention,  // the routine returned but broke the calling convention: popped, registers, float_values
  host_entry,  // the gauge called a trap word of a TrapBlock: offset, address
  ended,       // a host entry ended the call with end_call(): message, status
  timeout,     // the call did not return within CALL_TIME_LIMIT_MS: address (where it was running)
};

// Callee-saved registers, as bits of Fault::registers.
inline constexpr uint32_t REG_EBX = 1;
inline constexpr uint32_t REG_ESI = 2;
inline constexpr uint32_t REG_EDI = 4;
inline constexpr uint32_t REG_EBP = 8;

struct Fault {
  FaultKind kind = FaultKind::none;
  uint32_t code = 0;      // exception: its code, e.g. 0xC0000005
  uint32_t address = 0;   // exception: the faulting instruction; convention: the routine called;
                          // host_entry: the return address of the gauge's call of the trap
  uint32_t access = 0;    // access violation: 0 reading, 1 writing, 8 executing
  uint32_t target = 0;    // access violation: the address accessed
  uint32_t expected = 0;  // convention: argument bytes the routine had to pop (4 per word)
  int32_t popped = 0;     // convention: argument bytes it popped
  uint32_t registers = 0; // convention: callee-saved registers it changed (REG_ bits)
  int32_t float_values = 0;    // convention: values the routine left on the x87 stack (negative:
  int32_t float_expected = 0;  // it popped values it had not pushed), against those expected
  uint32_t offset = 0;    // host_entry: byte offset of the trap word from the start of the table
  int status = 0;         // ended: the exit status asked for
  char message[256] = {}; // ended: the one-line message, NUL-terminated
};

// How long one call into plug-in code may run. Every routine and callback of a gauge does a few
// steps and returns; one that still runs after this long is stuck (a routine pointer into the
// middle of a loop, say). A watchdog thread then stops it where it runs, provided it runs in the
// plug-in's code (see watch_code), and the call ends with a timeout fault.
inline constexpr uint32_t CALL_TIME_LIMIT_MS = 5000;
// The plug-in's image, where the watchdog may stop a call that overruns: a call that is running
// our host's own or a system library's code when its time is up is stopped only once it is back
// in the plug-in's code, so that no lock of ours is left held. Size 0: no call is stopped. A
// call still running at twice the limit (stuck where a stop does not take) ends the process
// with status 4 and one line naming `file` and the routine's address.
void watch_code(uint32_t base, uint32_t size, const std::string& file);

// What the routine returns, which is what the thunk keeps of it.
enum class Returns : uint8_t {
  nothing,  // void
  word,     // a 32-bit word in EAX
  real,     // a 64-bit float in ST0 (value callbacks)
};

struct Outcome {
  Fault fault;
  uint32_t word = 0;  // EAX on return (Returns::word)
  double real = 0.0;  // ST0 on return (Returns::real)
  bool ok() const { return fault.kind == FaultKind::none; }
};

// Calls the routine at `routine` with the argument words (pushed right to left; the routine
// pops 4 bytes per word), and checks the convention on return. Throws std::logic_error when
// another thread is inside a guarded call.
Outcome call_words(const void* routine, std::span<const uint32_t> arguments, Returns returns);

// The kinds our host calls.
Outcome call(ModuleRoutine routine);                        // load, unload: pops 0
Outcome call(PhaseRoutine routine);                         // query, initialize, update, draw, kill: pops 0
Outcome call(PhaseRoutineArg routine, uint32_t argument);   // install, generate: pops 4
Outcome call(ValueCallback callback, ElementHeader* element);      // value callbacks: pops 4, double
Outcome call(VariableCallback callback, BoundVariable* variable);  // version-610 needle callback: pops 4, double
Outcome call(PointerHandler handler, PointerPosition* position, uint32_t second);  // pops 8
Outcome call(ServiceCallback callback, uint32_t first, uint32_t service_id, uint32_t third);  // pops 12

// Whether a guarded call is running on this thread.
bool in_call();

// Ends the innermost guarded call running on this thread from inside it (from a host entry the
// plug-in called): the call's Outcome becomes a Fault of kind `ended` with this message and
// status. The frames between are abandoned without running their destructors, so call it where
// nothing of value is owned. Outside a guarded call it writes the message to stderr and ends
// the process with the status at once.
[[noreturn]] void end_call(const char* message, int status);

// The fault in words, without the routine: "access violation reading 0x00000060", "illegal
// instruction", "integer divide by zero", "stack overflow", "exception 0xC0000096",
// "calling convention: popped 0 bytes of arguments, expected 8", "unexpected host entry at 0xA4".
std::string fault_text(const Fault& fault);

// The one line our host prints for a fault of the routine named `routine` (e.g.
// "GaugeHeader.initialize") in the module loaded at [module_base, module_base + module_size):
//   gauge fault: GaugeHeader.initialize at +0x1034: access violation reading 0x00000060
//   gauge fault: MouseArea.pointer_handler at +0x1040: calling convention: popped 0 bytes of arguments, expected 8
//   unexpected host entry at 0xA4 (called from GaugeHeader.update)
// An address inside the module is shown as +offset from its base, any other as 0x%08X. A call
// ended by a host entry gives that entry's message unchanged; no fault gives "".
std::string describe(const std::string& routine, uint32_t module_base, uint32_t module_size, const Fault& fault);

// The exit status for a fault: EXIT_GAUGE_FAULT for exceptions and convention faults,
// EXIT_UNEXPECTED_ENTRY for trap words, the asked status for ended calls, 0 for none.
int exit_status(const Fault& fault);

// A service table at the start of a block of trap words one page wide: every word a gauge can
// reach through the table is a trap until our host writes its real entries over the first
// HOST_SERVICES_WORDS. A trap called inside a guarded call ends that call with a Fault of kind
// host_entry holding the word's byte offset; its caller's argument words are never looked at,
// so any number of them is fine. Outside a guarded call a trap writes
// "unexpected host entry at 0xNN" to stderr and ends the process with status 3. The pages just
// before and after the block are reserved without access, so a word beyond it faults.
class TrapBlock {
 public:
  static constexpr size_t WORDS = 1024;
  static constexpr size_t BYTES = WORDS * 4;

  TrapBlock();  // throws std::runtime_error when the memory cannot be had
  ~TrapBlock();
  TrapBlock(const TrapBlock&) = delete;
  TrapBlock& operator=(const TrapBlock&) = delete;

  HostServices* services() const { return reinterpret_cast<HostServices*>(block_); }
  uint32_t* words() const { return reinterpret_cast<uint32_t*>(block_); }

  // The trap routine that stands for byte offset `offset` (a multiple of 4 below BYTES).
  static const void* trap(uint32_t offset);
  // Whether `entry` is a trap routine; if so, `*offset` is the byte offset it stands for.
  static bool is_trap(const void* entry, uint32_t* offset);

 private:
  uint8_t* region_ = nullptr;  // no-access page, the block, no-access page
  uint8_t* block_ = nullptr;
};

}  // namespace host::guard
