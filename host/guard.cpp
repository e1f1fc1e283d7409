// Guarded calls into plug-in code: the calling thunk, the exception handler that resumes our
// host after a fault inside a call, the convention checks, the trap words of the service table
// and the one-line reports of faults.
#include "guard.h"

#include <malloc.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <stdexcept>

namespace host::guard::detail {

// The state of one guarded call. The thunk fills the first part (the byte offsets below are
// the ones its assembly uses); the exception handler and the traps fill `fault`.
struct CallFrame {
  uint32_t esp_before;         // 0x00: ESP before the arguments are pushed, as it must be on return
  uint32_t ebx;                // 0x04: callee-saved registers at the call
  uint32_t esi;                // 0x08
  uint32_t edi;                // 0x0C
  uint32_t ebp;                // 0x10
  uint32_t seh;                // 0x14: head of the thread's exception handler chain, fs:[0]
  uint32_t esp_after;          // 0x18: ESP on return
  uint32_t ebx_after;          // 0x1C: the callee-saved registers on return
  uint32_t esi_after;          // 0x20
  uint32_t edi_after;          // 0x24
  uint32_t ebp_after;          // 0x28
  uint32_t eax;                // 0x2C: the result words
  uint32_t edx;                // 0x30
  uint32_t fpu_status_before;  // 0x34: x87 status word (TOP in bits 11-13) at the call
  uint32_t fpu_status_after;   // 0x38: and on return
  uint32_t fpu_control;        // 0x3C: x87 control word at the call, put back afterwards
  uint32_t mxcsr;              // 0x40: SSE control and status at the call, put back afterwards
  uint32_t returns_real;       // 0x44: nonzero: the routine returns a float in ST0
  double real;                 // 0x48: the float taken from ST0
  CallFrame* parent;           // the guarded call this one runs inside, if any
  DWORD thread;
  Fault fault;
};
static_assert(offsetof(CallFrame, esp_before) == 0x00);
static_assert(offsetof(CallFrame, ebx) == 0x04);
static_assert(offsetof(CallFrame, ebp) == 0x10);
static_assert(offsetof(CallFrame, seh) == 0x14);
static_assert(offsetof(CallFrame, esp_after) == 0x18);
static_assert(offsetof(CallFrame, ebp_after) == 0x28);
static_assert(offsetof(CallFrame, eax) == 0x2C);
static_assert(offsetof(CallFrame, edx) == 0x30);
static_assert(offsetof(CallFrame, fpu_status_before) == 0x34);
static_assert(offsetof(CallFrame, fpu_status_after) == 0x38);
static_assert(offsetof(CallFrame, fpu_control) == 0x3C);
static_assert(offsetof(CallFrame, mxcsr) == 0x40);
static_assert(offsetof(CallFrame, returns_real) == 0x44);
static_assert(offsetof(CallFrame, real) == 0x48);

}  // namespace host::guard::detail

using host::guard::detail::CallFrame;

extern "C" {
// The innermost guarded call running (on the one thread that calls plug-in code). The thunk
// finds its frame here after the call, trusting nothing the routine left on the stack or in
// registers.
CallFrame* volatile host_guard_active = nullptr;

// Calls `routine` with `count` argument words; returns 0 when it returned, 1 when the call was
// ended by a fault (through host_guard_resume).
uint32_t host_guard_thunk(CallFrame* frame, const void* routine, const uint32_t* arguments, uint32_t count);
// Resumes the thunk of the frame in ECX as if it returned 1. Entered by the exception handler
// through the context it continues with, or by host_guard_unwind.
void host_guard_resume();
[[noreturn]] void host_guard_unwind(CallFrame* frame);
// Called by a trap word with its byte offset and the gauge's return address.
[[noreturn]] void host_guard_trap_hit(uint32_t offset, uint32_t return_address);
// The trap routines: one per word of a TrapBlock, 16 bytes apart.
extern const uint8_t host_guard_traps[];
}

// The thunk keeps our own callee-saved registers on its stack frame, records ESP and the
// registers at the call, pushes the arguments and calls. After the call it writes what the
// routine left (ESP, registers, EAX/EDX, the x87 status) into the frame found through
// host_guard_active, takes ST0 for a float result, empties an unbalanced x87 stack, puts back
// the x87 and SSE control words, the exception handler chain and ESP, and returns. The
// convention checks are made afterwards in C++ from the frame.
asm(R"(
  .text
  .globl _host_guard_thunk
  .def _host_guard_thunk; .scl 2; .type 32; .endef
_host_guard_thunk:
  pushl %ebp
  pushl %ebx
  pushl %esi
  pushl %edi
  movl 20(%esp), %eax
  movl %fs:0, %ecx
  movl %ecx, 0x14(%eax)
  fnstcw 0x3C(%eax)
  stmxcsr 0x40(%eax)
  fnstsw 0x34(%eax)
  movl 24(%esp), %ebx
  movl 28(%esp), %ecx
  movl 32(%esp), %edx
  movl %esp, 0x00(%eax)
  movl %ebx, 0x04(%eax)
  movl %esi, 0x08(%eax)
  movl %edi, 0x0C(%eax)
  movl %ebp, 0x10(%eax)
  movl $64, %edi
0:
  pushl $host_guard_overpopped
  decl %edi
  jnz 0b
  movl 0x0C(%eax), %edi
  testl %edx, %edx
  jz 2f
1:
  pushl -4(%ecx,%edx,4)
  decl %edx
  jnz 1b
2:
  call *%ebx
host_guard_returned:
  movl _host_guard_active, %ecx
  movl %esp, 0x18(%ecx)
  movl %ebx, 0x1C(%ecx)
  movl %esi, 0x20(%ecx)
  movl %edi, 0x24(%ecx)
  movl %ebp, 0x28(%ecx)
  movl %eax, 0x2C(%ecx)
  movl %edx, 0x30(%ecx)
  cld
  fnstsw 0x38(%ecx)
  cmpl $0, 0x44(%ecx)
  je 3f
  movw 0x38(%ecx), %ax
  xorw 0x34(%ecx), %ax
  testw $0x3800, %ax
  jz 3f
  fstpl 0x48(%ecx)
3:
  fnstsw %ax
  xorw 0x34(%ecx), %ax
  testw $0x3800, %ax
  jz 4f
  fninit
4:
  fldcw 0x3C(%ecx)
  ldmxcsr 0x40(%ecx)
  movl 0x14(%ecx), %eax
  movl %eax, %fs:0
  movl 0x00(%ecx), %esp
  popl %edi
  popl %esi
  popl %ebx
  popl %ebp
  xorl %eax, %eax
  ret

# A routine that pops more than its arguments returns into the cushion of these words below our
# own saved registers and return address, never into our frames: it goes on as a return, and
# the convention check reports what it popped.
host_guard_overpopped:
  jmp host_guard_returned

  .globl _host_guard_resume
  .def _host_guard_resume; .scl 2; .type 32; .endef
_host_guard_resume:
  movl 0x00(%ecx), %esp
  cld
  fninit
  fldcw 0x3C(%ecx)
  ldmxcsr 0x40(%ecx)
  movl 0x14(%ecx), %eax
  movl %eax, %fs:0
  popl %edi
  popl %esi
  popl %ebx
  popl %ebp
  movl $1, %eax
  ret

  .globl _host_guard_unwind
  .def _host_guard_unwind; .scl 2; .type 32; .endef
_host_guard_unwind:
  movl 4(%esp), %ecx
  jmp _host_guard_resume

  .balign 16
  .globl _host_guard_traps
_host_guard_traps:
  .set trap_offset, 0
  .rept 1024
  .balign 16
  pushl $trap_offset
  jmp host_guard_trap_common
  .set trap_offset, trap_offset + 4
  .endr
host_guard_trap_common:
  pushl 4(%esp)
  pushl 4(%esp)
  call _host_guard_trap_hit
  .text
)");

namespace host::guard {

using detail::CallFrame;

namespace {

constexpr size_t TRAP_STRIDE = 16;

// Exceptions an application raises for itself (the customer bit: C++ exceptions and the like)
// and informational ones (debug output, thread names) are none of ours.
bool is_fault_code(DWORD code) { return (code & 0x80000000u) != 0 && (code & 0x20000000u) == 0; }

// Runs on the faulting thread, possibly with little stack left (a stack overflow): it only
// fills the frame's fault and redirects the context to the thunk's resume point.
LONG CALLBACK on_exception(EXCEPTION_POINTERS* info) {
  CallFrame* frame = host_guard_active;
  if (frame == nullptr || frame->thread != GetCurrentThreadId()) return EXCEPTION_CONTINUE_SEARCH;
  const EXCEPTION_RECORD* record = info->ExceptionRecord;
  if (!is_fault_code(record->ExceptionCode)) return EXCEPTION_CONTINUE_SEARCH;
  Fault& fault = frame->fault;
  fault.kind = FaultKind::exception;
  fault.code = record->ExceptionCode;
  fault.address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(record->ExceptionAddress));
  if ((record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION || record->ExceptionCode == EXCEPTION_IN_PAGE_ERROR) &&
      record->NumberParameters >= 2) {
    fault.access = static_cast<uint32_t>(record->ExceptionInformation[0]);
    fault.target = static_cast<uint32_t>(record->ExceptionInformation[1]);
  }
  CONTEXT* context = info->ContextRecord;
  context->Eip = static_cast<DWORD>(reinterpret_cast<uintptr_t>(&host_guard_resume));
  context->Ecx = static_cast<DWORD>(reinterpret_cast<uintptr_t>(frame));
  context->Esp = frame->esp_before;
  context->EFlags &= ~0x500u;  // trap and direction flags
  return EXCEPTION_CONTINUE_EXECUTION;
}

// The watchdog: the outermost guarded call's start and the thread it runs on. A call that
// overruns CALL_TIME_LIMIT_MS while its thread runs the watched image is stopped there: the
// thread is suspended, its context moved to the thunk's resume point as the exception handler
// does, and resumed.
volatile uint32_t watched_base = 0;
volatile uint32_t watched_size = 0;
volatile LONG call_serial = 0;          // counts outermost calls, so a stale start is never used
volatile LONG running_serial = 0;       // the serial of the outermost call running, 0 for none
volatile DWORD running_since = 0;       // GetTickCount() at its start
volatile uint32_t running_routine = 0;  // the routine it called
char watched_file[260] = "";            // the plug-in file, as gauge_host names it
HANDLE calling_thread = nullptr;

void stop_overrunning_call(LONG serial) {
  if (SuspendThread(calling_thread) == static_cast<DWORD>(-1)) return;
  CONTEXT context{};
  context.ContextFlags = CONTEXT_CONTROL | CONTEXT_INTEGER;
  CallFrame* frame = host_guard_active;
  const uint32_t eip = GetThreadContext(calling_thread, &context) ? context.Eip : 0;
  const uint32_t base = watched_base, size = watched_size;
  // Only while the same call still runs, and either in the plug-in's own code, or after its
  // fault was taken: then the thread is stuck in the system's exception dispatch (a plug-in that
  // wrecked its stack or handler chain faults again and again there), and the fault it took is
  // the one to report.
  const bool in_plugin = size != 0 && eip - base < size;
  const bool faulted = frame != nullptr && frame->fault.kind != FaultKind::none;
  if (running_serial == serial && frame != nullptr && size != 0 && (faulted || in_plugin)) {
    if (!faulted) {
      frame->fault.kind = FaultKind::timeout;
      frame->fault.address = eip;
    }
    context.Eip = static_cast<DWORD>(reinterpret_cast<uintptr_t>(&host_guard_resume));
    context.Ecx = static_cast<DWORD>(reinterpret_cast<uintptr_t>(frame));
    context.Esp = frame->esp_before;
    context.EFlags &= ~0x500u;  // trap and direction flags
    SetThreadContext(calling_thread, &context);
  }
  ResumeThread(calling_thread);
}

// A call that is still running twice its time limit after it was stopped (its thread stuck in
// the system's exception dispatch, where a moved context does not take) ends the process from
// here: what was printed stays, then one line naming the routine by its address, then exit
// status 4.
std::string where(uint32_t address, uint32_t base, uint32_t size);

[[noreturn]] void end_stuck_call() {
  char line[512];
  std::snprintf(line, sizeof line, "gauge_host: %s: gauge fault: the routine at %s did not return within %u s\n",
                watched_file, where(running_routine, watched_base, watched_size).c_str(),
                static_cast<unsigned>(2 * CALL_TIME_LIMIT_MS / 1000));
  std::fflush(stdout);
  std::fputs(line, stderr);
  std::fflush(stderr);
  TerminateProcess(GetCurrentProcess(), EXIT_GAUGE_FAULT);
  for (;;) Sleep(INFINITE);
}

DWORD WINAPI watchdog(void*) {
  for (;;) {
    Sleep(20);
    const LONG serial = running_serial;
    if (serial == 0) continue;
    const DWORD elapsed = GetTickCount() - running_since;
    if (elapsed >= 2 * CALL_TIME_LIMIT_MS && running_serial == serial) end_stuck_call();
    if (elapsed >= CALL_TIME_LIMIT_MS) stop_overrunning_call(serial);
  }
}

void install_handler() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (AddVectoredExceptionHandler(1, on_exception) == nullptr)
      throw std::runtime_error("cannot install the exception handler for plug-in calls");
    if (!DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &calling_thread,
                         THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_SET_CONTEXT, FALSE, 0))
      throw std::runtime_error("cannot watch the thread that calls plug-in code");
    HANDLE thread = CreateThread(nullptr, 64 * 1024, watchdog, nullptr, 0, nullptr);
    if (thread == nullptr) throw std::runtime_error("cannot start the watchdog of plug-in calls");
    CloseHandle(thread);
  });
}

// Values on the x87 stack between two status words: TOP counts down as values are pushed.
int32_t float_depth(uint32_t before, uint32_t after) {
  int32_t d = static_cast<int32_t>(((before >> 11) - (after >> 11)) & 7);
  return d > 4 ? d - 8 : d;
}

std::string hex(uint32_t value, bool wide) {
  char text[16];
  std::snprintf(text, sizeof text, wide ? "0x%08X" : "0x%X", value);
  return text;
}

std::string where(uint32_t address, uint32_t base, uint32_t size) {
  if (address < base || address - base >= size) return hex(address, true);
  std::string out = "+";
  out += hex(address - base, false);
  return out;
}

const char* exception_name(uint32_t code) {
  switch (code) {
    case EXCEPTION_ILLEGAL_INSTRUCTION: return "illegal instruction";
    case EXCEPTION_PRIV_INSTRUCTION: return "privileged instruction";
    case EXCEPTION_INT_DIVIDE_BY_ZERO: return "integer divide by zero";
    case EXCEPTION_INT_OVERFLOW: return "integer overflow";
    case EXCEPTION_STACK_OVERFLOW: return "stack overflow";
    case EXCEPTION_BREAKPOINT: return "breakpoint";
    case EXCEPTION_SINGLE_STEP: return "single step";
    case EXCEPTION_GUARD_PAGE: return "guard page";
    case EXCEPTION_FLT_DIVIDE_BY_ZERO: return "floating-point divide by zero";
    case EXCEPTION_FLT_INVALID_OPERATION: return "floating-point invalid operation";
    case EXCEPTION_FLT_OVERFLOW: return "floating-point overflow";
    case EXCEPTION_FLT_UNDERFLOW: return "floating-point underflow";
    case EXCEPTION_FLT_INEXACT_RESULT: return "floating-point inexact result";
    case EXCEPTION_FLT_STACK_CHECK: return "floating-point stack check";
    case EXCEPTION_FLT_DENORMAL_OPERAND: return "floating-point denormal operand";
  }
  return nullptr;
}

std::string register_names(uint32_t registers) {
  static const char* const NAMES[] = {"EBX", "ESI", "EDI", "EBP"};
  std::string out;
  for (int i = 0; i < 4; ++i) {
    if (!(registers & (1u << i))) continue;
    if (!out.empty()) out += ", ";
    out += NAMES[i];
  }
  return out;
}

std::string values(int32_t n) { return std::to_string(n) + (n == 1 ? " value" : " values"); }

}  // namespace

// The words the thunk pushes between its saved registers and the arguments (64 in its assembly).
constexpr uint32_t CUSHION_BYTES = 64 * 4;

Outcome call_words(const void* routine, std::span<const uint32_t> arguments, Returns returns) {
  install_handler();
  CallFrame frame{};
  frame.returns_real = returns == Returns::real;
  frame.real = std::numeric_limits<double>::quiet_NaN();
  frame.thread = GetCurrentThreadId();
  frame.parent = host_guard_active;
  if (frame.parent != nullptr && frame.parent->thread != frame.thread)
    throw std::logic_error("a guarded plug-in call is already running on another thread");
  const bool outermost = frame.parent == nullptr;
  if (outermost) {
    running_since = GetTickCount();
    running_routine = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(routine));
    running_serial = InterlockedIncrement(&call_serial);
  }
  host_guard_active = &frame;
  uint32_t ended =
      host_guard_thunk(&frame, routine, arguments.data(), static_cast<uint32_t>(arguments.size()));
  if (outermost) running_serial = 0;
  host_guard_active = frame.parent;

  Outcome out;
  if (ended) {
    out.fault = frame.fault;
    // The overflow used up the stack's guard page; put it back so that a later overflow is
    // caught the same way.
    if (out.fault.kind == FaultKind::exception && out.fault.code == EXCEPTION_STACK_OVERFLOW) _resetstkoflw();
    return out;
  }
  Fault& f = out.fault;
  uint32_t expected = static_cast<uint32_t>(arguments.size() * 4);
  // ESP after the pushes was esp_before - CUSHION_BYTES - expected; a routine that pops n bytes
  // leaves it at that plus n.
  int32_t popped = static_cast<int32_t>(frame.esp_after - (frame.esp_before - CUSHION_BYTES - expected));
  uint32_t registers = (frame.ebx_after != frame.ebx ? REG_EBX : 0) | (frame.esi_after != frame.esi ? REG_ESI : 0) |
                       (frame.edi_after != frame.edi ? REG_EDI : 0) | (frame.ebp_after != frame.ebp ? REG_EBP : 0);
  int32_t depth = float_depth(frame.fpu_status_before, frame.fpu_status_after);
  int32_t depth_expected = returns == Returns::real ? 1 : 0;
  if (popped != static_cast<int32_t>(expected) || registers != 0 || depth != depth_expected) {
    f.kind = FaultKind::convention;
    f.address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(routine));
    f.expected = expected;
    f.popped = popped;
    f.registers = registers;
    f.float_values = depth;
    f.float_expected = depth_expected;
    return out;
  }
  out.word = returns == Returns::word ? frame.eax : 0;
  out.real = returns == Returns::real ? frame.real : 0.0;
  return out;
}

void watch_code(uint32_t base, uint32_t size, const std::string& file) {
  watched_size = 0;
  watched_base = base;
  watched_size = size;
  std::snprintf(watched_file, sizeof watched_file, "%s", file.c_str());
}

namespace {
uint32_t word(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }
const void* code(auto routine) { return reinterpret_cast<const void*>(routine); }
}  // namespace

Outcome call(ModuleRoutine routine) { return call_words(code(routine), {}, Returns::nothing); }

Outcome call(PhaseRoutine routine) { return call_words(code(routine), {}, Returns::word); }

Outcome call(PhaseRoutineArg routine, uint32_t argument) {
  const uint32_t words[] = {argument};
  return call_words(code(routine), words, Returns::word);
}

Outcome call(ValueCallback callback, ElementHeader* element) {
  const uint32_t words[] = {word(element)};
  return call_words(code(callback), words, Returns::real);
}

Outcome call(VariableCallback callback, BoundVariable* variable) {
  const uint32_t words[] = {word(variable)};
  return call_words(code(callback), words, Returns::real);
}

Outcome call(PointerHandler handler, PointerPosition* position, uint32_t second) {
  const uint32_t words[] = {word(position), second};
  return call_words(code(handler), words, Returns::word);
}

Outcome call(ServiceCallback callback, uint32_t first, uint32_t service_id, uint32_t third) {
  const uint32_t words[] = {first, service_id, third};
  return call_words(code(callback), words, Returns::nothing);
}

bool in_call() {
  CallFrame* frame = host_guard_active;
  return frame != nullptr && frame->thread == GetCurrentThreadId();
}

namespace {
// Nothing can be unwound to: report and end the process without running any DLL's detach code,
// which may be the plug-in's.
[[noreturn]] void end_process(const char* message, int status) {
  std::fprintf(stderr, "%s\n", message);
  std::fflush(stderr);
  std::fflush(stdout);
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
  std::_Exit(status);
}
}  // namespace

void end_call(const char* message, int status) {
  if (!in_call()) end_process(message, status);
  CallFrame* frame = host_guard_active;
  Fault& f = frame->fault;
  f.kind = FaultKind::ended;
  f.status = status;
  std::snprintf(f.message, sizeof f.message, "%s", message);
  host_guard_unwind(frame);
}

}  // namespace host::guard

void host_guard_trap_hit(uint32_t offset, uint32_t return_address) {
  using namespace host::guard;
  if (!in_call()) {
    char text[64];
    std::snprintf(text, sizeof text, "unexpected host entry at 0x%02X", offset);
    end_process(text, EXIT_UNEXPECTED_ENTRY);
  }
  CallFrame* frame = host_guard_active;
  Fault& f = frame->fault;
  f.kind = FaultKind::host_entry;
  f.offset = offset;
  f.address = return_address;
  host_guard_unwind(frame);
}

namespace host::guard {

std::string fault_text(const Fault& f) {
  switch (f.kind) {
    case FaultKind::none: return "";
    case FaultKind::exception: {
      if (f.code == EXCEPTION_ACCESS_VIOLATION) {
        const char* verb = f.access == 1 ? "writing" : f.access == 8 ? "executing" : "reading";
        return std::string("access violation ") + verb + " " + hex(f.target, true);
      }
      if (const char* name = exception_name(f.code)) return name;
      return "exception " + hex(f.code, true);
    }
    case FaultKind::convention: {
      std::string text = "calling convention: ";
      if (f.popped != static_cast<int32_t>(f.expected))
        return text + "popped " + std::to_string(f.popped) + " bytes of arguments, expected " + std::to_string(f.expected);
      if (f.registers != 0) return text + register_names(f.registers) + " not preserved";
      if (f.float_expected == 1 && f.float_values == 0) return text + "returned no floating-point value";
      if (f.float_values < 0)
        return text + "popped " + values(-f.float_values) + " it had not pushed off the floating-point stack";
      return text + "left " + values(f.float_values) + " on the floating-point stack, expected " +
             std::to_string(f.float_expected);
    }
    case FaultKind::host_entry: return "unexpected host entry at " + hex(f.offset, false);
    case FaultKind::ended: return f.message;
    case FaultKind::timeout: return "did not return within " + std::to_string(CALL_TIME_LIMIT_MS / 1000) + " s";
  }
  return "";
}

std::string describe(const std::string& routine, uint32_t module_base, uint32_t module_size, const Fault& f) {
  switch (f.kind) {
    case FaultKind::none: return "";
    case FaultKind::exception:
    case FaultKind::convention:
    case FaultKind::timeout:
      return "gauge fault: " + routine + " at " + where(f.address, module_base, module_size) + ": " + fault_text(f);
    case FaultKind::host_entry: return fault_text(f) + " (called from " + routine + ")";
    case FaultKind::ended: return f.message;
  }
  return "";
}

int exit_status(const Fault& f) {
  switch (f.kind) {
    case FaultKind::none: return 0;
    case FaultKind::exception:
    case FaultKind::convention:
    case FaultKind::timeout: return EXIT_GAUGE_FAULT;
    case FaultKind::host_entry: return EXIT_UNEXPECTED_ENTRY;
    case FaultKind::ended: return f.status;
  }
  return EXIT_GAUGE_FAULT;
}

TrapBlock::TrapBlock() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  if (info.dwPageSize != BYTES) throw std::runtime_error("the trap block expects pages of 4096 bytes");
  region_ = static_cast<uint8_t*>(VirtualAlloc(nullptr, 3 * BYTES, MEM_RESERVE, PAGE_NOACCESS));
  if (region_ == nullptr) throw std::runtime_error("cannot reserve the service table's trap block");
  block_ = static_cast<uint8_t*>(VirtualAlloc(region_ + BYTES, BYTES, MEM_COMMIT, PAGE_READWRITE));
  if (block_ == nullptr) {
    VirtualFree(region_, 0, MEM_RELEASE);
    throw std::runtime_error("cannot commit the service table's trap block");
  }
  uint32_t* w = words();
  for (size_t i = 0; i < WORDS; ++i) w[i] = word(trap(static_cast<uint32_t>(i * 4)));
}

TrapBlock::~TrapBlock() { VirtualFree(region_, 0, MEM_RELEASE); }

const void* TrapBlock::trap(uint32_t offset) { return host_guard_traps + (offset / 4) * TRAP_STRIDE; }

bool TrapBlock::is_trap(const void* entry, uint32_t* offset) {
  uintptr_t at = reinterpret_cast<uintptr_t>(entry);
  uintptr_t first = reinterpret_cast<uintptr_t>(host_guard_traps);
  if (at < first || at - first >= WORDS * TRAP_STRIDE || (at - first) % TRAP_STRIDE != 0) return false;
  if (offset != nullptr) *offset = static_cast<uint32_t>((at - first) / TRAP_STRIDE * 4);
  return true;
}

}  // namespace host::guard
