// Guarded calls into plug-in code, played by routines of this test program: faults inside the
// call, routines that break the calling convention, float results, host entries called from
// inside a call (faulting, ending the call, calling back), the service table's trap words, and
// many faults in a row leaving nothing behind.
#include <gtest/gtest.h>
#include <windows.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "host/fpu.h"
#include "host/gauge_fault.h"
#include "host/guard.h"
#include "host/host.h"
#include "support.h"

namespace {

namespace guard = host::guard;
using guard::FaultKind;
using guard::Outcome;
using guard::Returns;

// Pointers are 32 bits wide in this build, so an address fits one argument word without loss. The
// tests pass pointers to call_words() and compare them with fault addresses in this form.
uint32_t word(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }
// Accepts a function pointer of whatever type and drops its signature, so routines with different
// shapes and conventions can share one table column.
const void* code(auto routine) { return reinterpret_cast<const void*>(routine); }

}  // namespace

// Routines that only assembly can write: wrong pops, clobbered registers, an unbalanced x87
// stack, and a few probes of the state a routine finds.
extern "C" {
// The tests only take the addresses of these routines through code() and let call_words() run
// them, so the empty parameter lists need not match what each one pops. The labels in the assembly
// carry the leading underscore that C names get on 32-bit Windows.
uint32_t test_pops_none();
// Its case pushes one word, so popping 12 bytes leaves ESP 8 bytes higher than a correct return
// would.
uint32_t test_pops_12();
// Pops its one word correctly, so the changed registers are the only rule it breaks. EBP is among
// them, so the caller cannot rely on its frame pointer when this returns.
uint32_t test_clobbers_all();
// Flips bits of EBX instead of loading a constant: XOR with a non-zero value changes the register
// whatever it held, so the change cannot go unnoticed by coincidence.
uint32_t test_clobbers_ebx();
// Returns its value in EAX and pushes nothing on the x87 stack, which is wrong only when the
// caller asked for Returns::real.
uint32_t test_int_value();
uint32_t test_two_floats();
uint32_t test_leaves_float();
uint32_t test_pops_float();
// Leaves two values on the x87 stack and the direction flag set, and only then writes to 0x60. The
// fault therefore arrives with floating-point state and flags already disturbed, and no return
// instruction runs to tidy up.
uint32_t test_float_then_fault();
uint32_t test_int3();
// The AND with 0xFFF0 clears the low four exception mask bits of the x87 control word, and
// 0xFFFFE07F clears bits 7 to 12 of MXCSR, its six mask bits. It then sets the direction flag and
// returns normally, so all three changes reach the caller.
uint32_t test_unmasks_fpu();
// Adds 4 to skip the return address, giving the value ESP will have once this routine has
// returned.
uint32_t test_stack_pointer();
uint32_t test_flags();
// On 32-bit Windows fs:0 holds the head of the thread's chain of exception handlers, so two equal
// readings mean that no registration was left behind or lost in between.
uint32_t test_seh_head();
}
// In this AT&T syntax `ret $N` pops the return address and then N bytes of arguments. A bare `ret`
// leaves the arguments to the caller, which is right for a GAUGE_CALL routine only if it takes
// none.
asm(R"(
  .text
  .globl _test_pops_none
_test_pops_none:
  movl $7, %eax
  ret
  .globl _test_pops_12
_test_pops_12:
  movl $7, %eax
  ret $12
  .globl _test_clobbers_all
_test_clobbers_all:
  movl $0x11111111, %ebx
  movl $0x22222222, %esi
  movl $0x33333333, %edi
  movl $0x44444444, %ebp
  ret $4
  .globl _test_clobbers_ebx
_test_clobbers_ebx:
  xorl $0x5A5A, %ebx
  ret
  .globl _test_int_value
_test_int_value:
  movl $5, %eax
  ret $4
  .globl _test_two_floats
_test_two_floats:
  fld1
  fldz
  ret $4
  .globl _test_leaves_float
_test_leaves_float:
  fld1
  xorl %eax, %eax
  ret
  .globl _test_pops_float
_test_pops_float:
  fstp %st(0)
  ret
  .globl _test_float_then_fault
_test_float_then_fault:
  fld1
  fld1
  std
  movl $1, 0x60
  ret
  .globl _test_int3
_test_int3:
  int3
  ret
  .globl _test_unmasks_fpu
_test_unmasks_fpu:
  subl $4, %esp
  fnstcw (%esp)
  andw $0xFFF0, (%esp)
  fldcw (%esp)
  stmxcsr (%esp)
  andl $0xFFFFE07F, (%esp)
  ldmxcsr (%esp)
  addl $4, %esp
  std
  ret
  .globl _test_stack_pointer
_test_stack_pointer:
  leal 4(%esp), %eax
  ret
  .globl _test_flags
_test_flags:
  pushfl
  popl %eax
  ret
  .globl _test_seh_head
_test_seh_head:
  movl %fs:0, %eax
  ret
  .text
)");

namespace {

// ---------------------------------------------------------------- plug-in routines in C++

uint32_t GAUGE_CALL writes_0x60() {
  *reinterpret_cast<volatile uint32_t*>(0x60) = 1;
  // Not reached, because the store above faults: Windows never maps the lowest addresses of a
  // process. The volatile access keeps the compiler from dropping the store.
  return 0;
}
uint32_t GAUGE_CALL reads_0x60() { return *reinterpret_cast<volatile uint32_t*>(0x60); }
// The jump itself succeeds and the fetch at 0x1234 fails, so the fault address is the target and
// not a place in this routine. Its row in exception_cases() gives an exact address for that
// reason.
uint32_t GAUGE_CALL calls_0x1234() {
  reinterpret_cast<void (*)()>(0x1234)();
  return 0;
}
// The builtin becomes a ud2 instruction on x86 and does not return, hence no return statement.
uint32_t GAUGE_CALL executes_ud2() { __builtin_trap(); }
// The divisor arrives as an argument and the dividend is volatile, so the division is done at run
// time. With 0 the processor raises the divide error the case expects.
uint32_t GAUGE_CALL divides(uint32_t divisor) {
  volatile int32_t n = 10;
  return static_cast<uint32_t>(n / static_cast<int32_t>(divisor));
}
// Volatile, so the compiler cannot work out where the recursion stops. Reaching this depth at 512
// bytes or more a level would need about 2 TB of stack, so the overflow comes first.
volatile uint32_t recursion_end = 0xFFFFFFFF;
__attribute__((noinline)) uint32_t GAUGE_CALL recurses(uint32_t depth) {
  volatile uint8_t pad[512];
  pad[0] = static_cast<uint8_t>(depth);
  if (depth == recursion_end) return 0;
  // The addition after the recursive call keeps this from becoming a tail call, which would turn
  // the recursion into a loop using no further stack.
  return recurses(depth + 1) + pad[0];
}

int loads = 0;
void GAUGE_CALL load() { ++loads; }
uint32_t GAUGE_CALL query() { return 0x51; }
// The result depends on every bit of the argument, so a lost or shifted word shows: 0x12345678
// gives 0xED34A978.
uint32_t GAUGE_CALL install(uint32_t argument) { return argument ^ 0xFF00FF00u; }
// The tests pass a BoundVariable under the ElementHeader type, so the cast back is valid only for
// those calls and not for a real element.
double GAUGE_CALL value_of(ElementHeader* element) { return reinterpret_cast<BoundVariable*>(element)->value; }
double GAUGE_CALL twice(BoundVariable* variable) { return variable->value * 2; }
// Each input lands in its own decimal places, so swapped or missing arguments change the sum: x
// 12, y 34 and second 5 give 12000 + 34 + 5 = 12039.
uint32_t GAUGE_CALL handler(PointerPosition* position, uint32_t second) {
  return static_cast<uint32_t>(position->x * 1000 + position->y) + second;
}
// Written by service() in argument order. A routine returning nothing needs some place outside the
// call to show what it received.
uint32_t service_seen[3];
void GAUGE_CALL service(uint32_t first, uint32_t service_id, uint32_t third) {
  service_seen[0] = first;
  service_seen[1] = service_id;
  service_seen[2] = third;
}

// The same shapes with the wrong convention.
__attribute__((cdecl)) double cdecl_value(ElementHeader*) { return 1.0; }
// Leaves both argument words for the caller to pop, so a caller expecting a GAUGE_CALL routine
// finds 8 bytes still on the stack.
__attribute__((cdecl)) uint32_t cdecl_handler(PointerPosition*, uint32_t) { return 3; }
// Pops exactly its two declared words. Called with three, it leaves 4 bytes behind, which tests a
// partial pop and not just a missing one.
void GAUGE_CALL two_word_service(uint32_t, uint32_t) {}
uint32_t GAUGE_CALL install_popping_8(uint32_t, uint32_t) { return 0; }

// The instruction can store only to memory, hence the "=m" constraint and the local variable.
uint32_t mxcsr() {
  uint32_t value;
  asm volatile("stmxcsr %0" : "=m"(value));
  return value;
}

// ---------------------------------------------------------------- the test program as the module

struct Module {
  uint32_t base;
  uint32_t size;
};
// A null name gives the module of the running executable. Its DOS header holds the offset of the
// NT headers, whose SizeOfImage is the size of the image as mapped, which is the range describe()
// needs to turn an address into an offset.
Module this_module() {
  auto* base = reinterpret_cast<const uint8_t*>(GetModuleHandleA(nullptr));
  auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
  return {word(base), nt->OptionalHeader.SizeOfImage};
}

// ---------------------------------------------------------------- calls that return

TEST(GuardedCall, EveryKindPassesItsArgumentsAndReturnsItsResult) {
  // The counter is global and outlives a test, so it is cleared in case the tests are repeated in
  // one process.
  loads = 0;
  EXPECT_TRUE(guard::call(load).ok());
  EXPECT_EQ(loads, 1);

  Outcome o = guard::call(query);
  ASSERT_TRUE(o.ok());
  EXPECT_EQ(o.word, 0x51u);

  o = guard::call(install, 0x12345678);
  ASSERT_TRUE(o.ok());
  EXPECT_EQ(o.word, 0x12345678u ^ 0xFF00FF00u);

  PointerPosition position{12, 34};
  o = guard::call(handler, &position, 5);
  ASSERT_TRUE(o.ok());
  EXPECT_EQ(o.word, 12039u);

  EXPECT_TRUE(guard::call(service, 1, 10, 3).ok());
  EXPECT_EQ(std::vector<uint32_t>(service_seen, service_seen + 3), (std::vector<uint32_t>{1, 10, 3}));
}

// The values sit where a conversion on the way back would show: negative zero, the smallest
// subnormal (5e-324), a large magnitude and both infinities.
TEST(GuardedCall, FloatResultsComeBackExactly) {
  const double values[] = {0.0, -0.0, 2.5, -1e300, 5e-324, std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()};
  BoundVariable variable{};
  for (double v : values) {
    SCOPED_TRACE(v);
    variable.value = v;
    Outcome o = guard::call(value_of, reinterpret_cast<ElementHeader*>(&variable));
    ASSERT_TRUE(o.ok()) << guard::fault_text(o.fault);
    // Compares bytes because == treats 0.0 and -0.0 as equal and would miss a lost sign.
    EXPECT_EQ(std::memcmp(&o.real, &v, sizeof v), 0) << o.real;
    o = guard::call(twice, &variable);
    ASSERT_TRUE(o.ok());
    EXPECT_EQ(o.real, v * 2);
  }
  // A NaN is unequal to itself, so it is kept out of the loop and checked with isnan().
  variable.value = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(std::isnan(guard::call(value_of, reinterpret_cast<ElementHeader*>(&variable)).real));
}

// ---------------------------------------------------------------- exceptions inside the call

struct ExceptionCase {
  const char* what;
  const void* routine;
  // Words to push before the call. The row for a routine at 0x1234 pushes two that nothing ever
  // pops, since no instruction of the routine runs; the stack must come back level all the same.
  std::vector<uint32_t> arguments;
  uint32_t code;
  const char* text;  // fault_text()
  const void* inside;  // the faulting instruction lies in this routine (nullptr: at `address`)
  uint32_t address;
};

std::vector<ExceptionCase> exception_cases() {
  return {
      {"write to 0x60", code(writes_0x60), {}, EXCEPTION_ACCESS_VIOLATION, "access violation writing 0x00000060",
       code(writes_0x60), 0},
      {"read of 0x60", code(reads_0x60), {}, EXCEPTION_ACCESS_VIOLATION, "access violation reading 0x00000060",
       code(reads_0x60), 0},
      {"call of 0x1234", code(calls_0x1234), {}, EXCEPTION_ACCESS_VIOLATION, "access violation executing 0x00001234",
       nullptr, 0x1234},
      {"routine at 0x1234", reinterpret_cast<const void*>(0x1234), {7, 8}, EXCEPTION_ACCESS_VIOLATION,
       "access violation executing 0x00001234", nullptr, 0x1234},
      {"ud2", code(executes_ud2), {}, EXCEPTION_ILLEGAL_INSTRUCTION, "illegal instruction", code(executes_ud2), 0},
      {"divide by zero", code(divides), {0}, EXCEPTION_INT_DIVIDE_BY_ZERO, "integer divide by zero", code(divides), 0},
      {"int3", code(test_int3), {}, EXCEPTION_BREAKPOINT, "breakpoint", nullptr, word(code(test_int3))},
      {"fault with floats pushed and DF set", code(test_float_then_fault), {}, EXCEPTION_ACCESS_VIOLATION,
       "access violation writing 0x00000060", code(test_float_then_fault), 0},
  };
}

// The ASSERT leaves only this helper, not the test that called it. A caller that must stop after a
// fatal failure has to ask HasFatalFailure() itself.
void expect_exception(const ExceptionCase& c, const Outcome& o) {
  ASSERT_EQ(o.fault.kind, FaultKind::exception) << guard::fault_text(o.fault);
  EXPECT_EQ(o.fault.code, c.code);
  if (c.text != nullptr) EXPECT_EQ(guard::fault_text(o.fault), c.text);
  if (c.inside != nullptr) {
    EXPECT_GE(o.fault.address, word(c.inside));
    // The exact instruction depends on the code generated, so it need only lie in the 64 bytes
    // from the routine's start. A routine that grew until its faulting instruction lay further in
    // would fail here.
    EXPECT_LT(o.fault.address, word(c.inside) + 64);
  } else {
    EXPECT_EQ(o.fault.address, c.address);
  }
}

// A good call follows each fault at once, so damage left by one case shows under that case's name
// and not in a later one.
TEST(GuardedCall, ExceptionsInsideTheCallBecomeFaultsAndTheNextCallWorks) {
  for (const ExceptionCase& c : exception_cases()) {
    SCOPED_TRACE(c.what);
    expect_exception(c, guard::call_words(c.routine, c.arguments, Returns::word));
    Outcome next = guard::call(query);
    ASSERT_TRUE(next.ok());
    EXPECT_EQ(next.word, 0x51u);
  }
}

TEST(GuardedCall, AFaultOutsideTheModuleIsShownAtItsAbsoluteAddress) {
  Outcome o = guard::call_words(reinterpret_cast<const void*>(0x1234), {}, Returns::word);
  ASSERT_EQ(o.fault.kind, FaultKind::exception);
  // The module passed here spans 0x10000000 up to 0x1003F000. 0x1234 lies outside it, so the line
  // shows the full eight-digit address with no "+" offset.
  EXPECT_EQ(guard::describe("MouseArea.pointer_handler", 0x10000000, 0x3F000, o.fault),
            "gauge fault: MouseArea.pointer_handler at 0x00001234: access violation executing 0x00001234");
}

// Windows uses up the stack's guard page when an overflow is raised. Unless it is back in place,
// the next overflow is not delivered as an exception, so one round would prove too little.
TEST(GuardedCall, AStackOverflowIsCaughtAgainAndAgain) {
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    Outcome o = guard::call(recurses, 0);
    ASSERT_EQ(o.fault.kind, FaultKind::exception);
    EXPECT_EQ(o.fault.code, static_cast<uint32_t>(EXCEPTION_STACK_OVERFLOW));
    EXPECT_EQ(guard::fault_text(o.fault), "stack overflow");
    ASSERT_TRUE(guard::call(query).ok());
  }
}

TEST(GuardedCall, TheReportNamesTheRoutineAndTheOffsetInsideTheModule) {
  Module m = this_module();
  Outcome o = guard::call(writes_0x60);
  ASSERT_EQ(o.fault.kind, FaultKind::exception);
  char offset[16];
  // Same form as describe() uses inside a module: a plus sign, then upper-case hex without
  // padding, counted from the module's base.
  std::snprintf(offset, sizeof offset, "+0x%X", o.fault.address - m.base);
  EXPECT_EQ(guard::describe("GaugeHeader.initialize", m.base, m.size, o.fault),
            std::string("gauge fault: GaugeHeader.initialize at ") + offset + ": access violation writing 0x00000060");
  EXPECT_EQ(guard::exit_status(o.fault), guard::EXIT_GAUGE_FAULT);
  // An outcome without a fault maps to status 0, so exit_status() can be asked about any call's
  // result.
  EXPECT_EQ(guard::exit_status(guard::call(query).fault), 0);
}

// ---------------------------------------------------------------- the calling convention

struct ConventionCase {
  const char* what;
  const void* routine;
  // Number of argument words pushed. Four times this is the pop the guard expects, so three words
  // give the "expected 12" in the text.
  size_t words;
  // Also decides the x87 depth expected on return: one value for Returns::real and none for the
  // others.
  Returns returns;
  const char* text;
};
// Each row breaks one rule and keeps the rest, so its text does not depend on which check comes
// first. cdecl_value, for instance, does return its float properly and fails only on the pop. A
// new row should hold to this as well.
const ConventionCase CONVENTION_CASES[] = {
    {"pointer handler popping 0", code(test_pops_none), 2, Returns::word,
     "calling convention: popped 0 bytes of arguments, expected 8"},
    {"cdecl pointer handler", code(cdecl_handler), 2, Returns::word,
     "calling convention: popped 0 bytes of arguments, expected 8"},
    {"cdecl value callback", code(cdecl_value), 1, Returns::real,
     "calling convention: popped 0 bytes of arguments, expected 4"},
    {"service callback popping 8", code(two_word_service), 3, Returns::nothing,
     "calling convention: popped 8 bytes of arguments, expected 12"},
    {"install popping 8", code(install_popping_8), 1, Returns::word,
     "calling convention: popped 8 bytes of arguments, expected 4"},
    {"routine popping 12 of 4", code(test_pops_12), 1, Returns::word,
     "calling convention: popped 12 bytes of arguments, expected 4"},
    {"routine popping 4 of none", code(install), 0, Returns::word,
     "calling convention: popped 4 bytes of arguments, expected 0"},
    {"all callee-saved registers changed", code(test_clobbers_all), 1, Returns::word,
     "calling convention: EBX, ESI, EDI, EBP not preserved"},
    {"EBX changed", code(test_clobbers_ebx), 0, Returns::word, "calling convention: EBX not preserved"},
    {"value callback returning in EAX", code(test_int_value), 1, Returns::real,
     "calling convention: returned no floating-point value"},
    {"value callback pushing two floats", code(test_two_floats), 1, Returns::real,
     "calling convention: left 2 values on the floating-point stack, expected 1"},
    {"routine leaving a float", code(test_leaves_float), 0, Returns::word,
     "calling convention: left 1 value on the floating-point stack, expected 0"},
    {"routine popping a float it never pushed", code(test_pops_float), 0, Returns::nothing,
     "calling convention: popped 1 value it had not pushed off the floating-point stack"},
};

TEST(GuardedCall, RoutinesBreakingTheConventionAreReportedAndOurStateIsRestored) {
  Module m = this_module();
  for (const ConventionCase& c : CONVENTION_CASES) {
    SCOPED_TRACE(c.what);
    // Creates as many words as the row pushes, filled with 0x100. The count matters more than the
    // values, because it sets the expected pop.
    std::vector<uint32_t> arguments(c.words, 0x100);
    PointerPosition position{1, 2};
    if (c.words >= 1) arguments[0] = word(&position);  // the C++ ones may read their first word
    Outcome o = guard::call_words(c.routine, arguments, c.returns);
    ASSERT_EQ(o.fault.kind, FaultKind::convention);
    EXPECT_EQ(guard::fault_text(o.fault), c.text);
    // A broken convention shows only when the routine has returned, so there is no faulting
    // instruction to name and the routine's start stands as the address.
    EXPECT_EQ(o.fault.address, word(c.routine));
    EXPECT_EQ(guard::exit_status(o.fault), guard::EXIT_GAUGE_FAULT);
    char offset[16];
    std::snprintf(offset, sizeof offset, "+0x%X", word(c.routine) - m.base);
    EXPECT_EQ(guard::describe("MouseArea.pointer_handler", m.base, m.size, o.fault),
              std::string("gauge fault: MouseArea.pointer_handler at ") + offset + ": " + c.text);
    // Our own floating-point work after the call is sound: an empty x87 stack.
    volatile double a = 1.5;
    // The volatile operand forces the multiplication to happen at run time. Values left on a full
    // x87 stack would make a further load yield a NaN instead of 6.0.
    EXPECT_EQ(a * 4, 6.0);
    BoundVariable variable{};
    variable.value = 0.25;
    EXPECT_EQ(guard::call(twice, &variable).real, 0.5);
  }
}

TEST(GuardedCall, ARoutineChangingFloatingPointControlOrDirectionLeavesOursUnchanged) {
  // A mask of 0 changes nothing and just returns the current control word.
  const unsigned before_x87 = _controlfp(0, 0);
  const uint32_t before_sse = mxcsr();
  // One routine returns normally and the other leaves through a fault, so both ways out of a call
  // must restore the state.
  for (const void* routine : {code(test_unmasks_fpu), code(test_float_then_fault)}) {
    guard::call_words(routine, {}, Returns::word);
    EXPECT_EQ(_controlfp(0, 0), before_x87);
    EXPECT_EQ(mxcsr(), before_sse);
    // The flags are read by a second guarded call, so this checks what the next routine finds on
    // entry. A set direction flag would make string instructions run backwards there.
    Outcome flags = guard::call_words(code(test_flags), {}, Returns::word);
    ASSERT_TRUE(flags.ok());
    // 0x400 is bit 10 of EFLAGS, the direction flag.
    EXPECT_EQ(flags.word & 0x400u, 0u) << "direction flag";
    // Volatile, so the division happens at run time under the control state being tested. Left
    // unmasked, it would raise an exception here instead of giving infinity.
    volatile double zero = 0.0;
    EXPECT_TRUE(std::isinf(1.0 / zero)) << "a masked divide by zero gives infinity";
  }
}

// ---------------------------------------------------------------- host entries inside a call

using Entry = uint32_t(GAUGE_CALL*)(uint32_t);
// A gauge routine that calls the host entry it is given.
uint32_t GAUGE_CALL calls_entry(uint32_t entry) { return reinterpret_cast<Entry>(entry)(0x77) + 1; }

uint32_t GAUGE_CALL entry_writes_0x60(uint32_t) {
  *reinterpret_cast<volatile uint32_t*>(0x60) = 1;
  return 0;
}
// end_call() does not come back, so neither this function nor the `+ 1` in calls_entry()
// completes.
uint32_t GAUGE_CALL entry_ends(uint32_t) { guard::end_call("gauge fault: ended by the host entry", 9); }
// The entry has no way to hand an Outcome back through its one-word result, so the nested call's
// outcome is left here for the test to inspect.
Outcome inner;
bool inside;
// Returns 41 after its nested call has faulted, and calls_entry() adds 1. An outer result of 42
// therefore proves that both the entry and the gauge routine ran on to their ends.
uint32_t GAUGE_CALL entry_makes_faulting_call(uint32_t) {
  inside = guard::in_call();
  inner = guard::call(writes_0x60);
  return 41;
}
// Here the nested call is ended by end_call() instead of by an exception. Only the innermost call
// may end; if the outer one went too, 41 would never be returned.
uint32_t GAUGE_CALL entry_makes_ended_call(uint32_t) {
  inner = guard::call(calls_entry, word(code(entry_ends)));
  return 41;
}

// The entry runs without a guard of its own, so the call that reached it takes the fault, while
// the address still points into the entry.
TEST(NestedCall, AFaultInsideAHostEntryIsAFaultOfTheRunningCall) {
  Outcome o = guard::call(calls_entry, word(code(entry_writes_0x60)));
  ASSERT_EQ(o.fault.kind, FaultKind::exception);
  EXPECT_EQ(guard::fault_text(o.fault), "access violation writing 0x00000060");
  EXPECT_GE(o.fault.address, word(code(entry_writes_0x60)));
  EXPECT_LT(o.fault.address, word(code(entry_writes_0x60)) + 64);
  EXPECT_FALSE(guard::in_call());
}

TEST(NestedCall, AHostEntryEndsTheCallWithItsOwnMessageAndStatus) {
  Outcome o = guard::call(calls_entry, word(code(entry_ends)));
  ASSERT_EQ(o.fault.kind, FaultKind::ended);
  // An ended call carries its own full message. The routine name, base and size given here leave
  // no mark on the line.
  EXPECT_EQ(guard::describe("GaugeHeader.update", 0, 0, o.fault), "gauge fault: ended by the host entry");
  EXPECT_EQ(guard::exit_status(o.fault), 9);
  EXPECT_FALSE(guard::in_call());
  EXPECT_TRUE(guard::call(query).ok());
}

TEST(NestedCall, AGuardedCallInsideAHostEntryEndsOnItsOwnAndTheOuterCallGoesOn) {
  // Taken before the outer call, for contrast with `inside`, which the entry records while that
  // call is running.
  EXPECT_FALSE(guard::in_call());
  Outcome o = guard::call(calls_entry, word(code(entry_makes_faulting_call)));
  ASSERT_TRUE(o.ok()) << guard::fault_text(o.fault);
  EXPECT_EQ(o.word, 42u);
  EXPECT_TRUE(inside);
  EXPECT_EQ(inner.fault.kind, FaultKind::exception);
  EXPECT_EQ(guard::fault_text(inner.fault), "access violation writing 0x00000060");

  o = guard::call(calls_entry, word(code(entry_makes_ended_call)));
  ASSERT_TRUE(o.ok()) << guard::fault_text(o.fault);
  EXPECT_EQ(o.word, 42u);
  EXPECT_EQ(inner.fault.kind, FaultKind::ended);
}

// ---------------------------------------------------------------- the trap block

HostServices* table_in_use = nullptr;
// A gauge routine that calls the word at a byte offset of the table with two argument words.
uint32_t GAUGE_CALL calls_table_word(uint32_t offset) {
  using TwoWords = uint32_t(GAUGE_CALL*)(uint32_t, uint32_t);
  auto* words = reinterpret_cast<const uint8_t*>(table_in_use);
  // The offset travels as an unsigned word but is applied as signed, so 0xFFFFFFFC steps back 4
  // bytes to just before the table.
  uint32_t entry = *reinterpret_cast<const volatile uint32_t*>(words + static_cast<int32_t>(offset));
  // Passes two words, so an entry placed in the table must pop exactly 8 bytes. The added 1 shows
  // that control came back here, which a trap prevents.
  return reinterpret_cast<TwoWords>(entry)(1, 2) + 1;
}
uint32_t GAUGE_CALL key_event(uint32_t id, int32_t value) { return id + static_cast<uint32_t>(value); }

TEST(TrapBlock, EveryWordOfThePageIsATrapThatEndsTheCallWithItsOffset) {
  guard::TrapBlock block;
  table_in_use = block.services();
  block.services()->fire_key_event = key_event;
  // Runs from the first word to 0xFFC, the last one of a 4096-byte page.
  for (uint32_t offset : {0x00u, 0x5Cu, 0x78u, 0xA4u, 0xA8u, 0x400u, 0xFFCu}) {
    SCOPED_TRACE(offset);
    Outcome o = guard::call(calls_table_word, offset);
    ASSERT_EQ(o.fault.kind, FaultKind::host_entry);
    EXPECT_EQ(o.fault.offset, offset);
    EXPECT_EQ(guard::exit_status(o.fault), guard::EXIT_UNEXPECTED_ENTRY);
    uint32_t at = 0;
    // Turns the byte offset into a word index, so 0xA4 is word 41. is_trap() recovers the offset
    // from the stored address alone, without calling it.
    EXPECT_TRUE(guard::TrapBlock::is_trap(reinterpret_cast<const void*>(block.words()[offset / 4]), &at));
    EXPECT_EQ(at, offset);
  }
  Outcome o = guard::call(calls_table_word, 0xA4);
  EXPECT_EQ(guard::describe("GaugeHeader.update", 0, 0, o.fault), "unexpected host entry at 0xA4 (called from GaugeHeader.update)");

  // A real entry written over its word works; words beyond the block fault.
  o = guard::call(calls_table_word, 0x90);
  ASSERT_TRUE(o.ok());
  EXPECT_EQ(o.word, 4u);
  EXPECT_FALSE(guard::TrapBlock::is_trap(code(key_event), nullptr));
  // The first word past the page and the last one before it. Both must be inaccessible, so an
  // offset that strays fails on the read of the table, before any jump.
  for (int32_t offset : {0x1000, -4}) {
    SCOPED_TRACE(offset);
    o = guard::call(calls_table_word, static_cast<uint32_t>(offset));
    ASSERT_EQ(o.fault.kind, FaultKind::exception);
    // The sum wraps at 32 bits, so adding the unsigned form of -4 gives the address 4 bytes below
    // the table.
    EXPECT_EQ(o.fault.target, word(block.services()) + static_cast<uint32_t>(offset));
    // rfind() from position 0 is a prefix test; the rest of the text holds an address that differs
    // between runs.
    EXPECT_EQ(guard::fault_text(o.fault).rfind("access violation reading", 0), 0u);
  }
}

TEST(TrapBlockDeathTest, ATrapOutsideAGuardedCallEndsTheProcessWithStatus3) {
  // The block runs in a child process, so its exit does not end the test program.
  // calls_table_word() is called directly there, which leaves the trap no guarded call to end; the
  // text is matched against stderr.
  EXPECT_EXIT(
      {
        guard::TrapBlock block;
        table_in_use = block.services();
        calls_table_word(0xA4);
      },
      testing::ExitedWithCode(guard::EXIT_UNEXPECTED_ENTRY), "unexpected host entry at 0xA4");
  EXPECT_EXIT(guard::end_call("gauge fault: ended outside a call", 4), testing::ExitedWithCode(4),
              "ended outside a call");
}

// ---------------------------------------------------------------- the built plug-ins

// Every built plug-in of both interfaces through the guarded session: its load routine, the
// seven header routines, the service callback with every id the gauges know, every value
// callback of every element, every handler of the area list the host holds after install (each
// called as a click calls it, even where an earlier area covers it), the unload routine. The
// session checks the calling convention of each call, so a routine that pops the wrong bytes,
// changes a callee-saved register or unbalances the x87 stack ends the test with its name.
TEST(BuiltPlugins, EveryRoutineAndCallbackKeepsTheCallingConventionInTheSession) {
  std::vector<std::string> names = built_plugins();
  // Stops an empty or short list from passing unnoticed. The number has to change with the set of
  // built plug-ins.
  ASSERT_EQ(names.size(), 27u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // Declared outside the try block so that it outlives the session, which keeps using it until
    // destroyed, also when a fault unwinds.
    host::Plugin plugin(plugin_path(name));
    try {
      host::Host session(plugin);
      const host::LoadedGauge& g = plugin.gauge();
      size_t calls = 0;
      for (const host::PhaseInfo& p : host::PHASES) {
        if (p.phase == host::Phase::kill) continue;  // last, after the handlers
        session.call(p.phase, 7);
        ++calls;
      }
      if (g.service_callback) {
        for (uint32_t id = 0; id <= 12; ++id) {
          EXPECT_TRUE(session.service(id));
          ++calls;
        }
      }
      for (const host::Element& e : g.elements) {
        // A slider has one callback for each axis, hence two calls; other elements have at most
        // the one.
        if (e.x_value.callback()) {  // a slider
          session.call_x_value_callback(e.record);
          session.call_y_value_callback(e.record);
          calls += 2;
        } else if (e.value.callback()) {
          session.call_value_callback(e.record);
          ++calls;
        }
      }
      const std::vector<MouseArea*> areas = session.mouse_areas();
      EXPECT_FALSE(areas.empty()) << "after install the host holds the gauge's area list";
      bool handlers = false;
      for (MouseArea* a : areas) {
        // An area without a handler is skipped, and `handlers` stays false if no area has one,
        // which relaxes the key event check below.
        if (a->pointer_handler == nullptr) continue;
        handlers = true;
        host::SessionTestHook::call_handler(session, a, a->x, a->y);
        ++calls;
      }
      // Kill and unload end the session's work, so they come after the handlers. They are not
      // added to `calls`.
      session.call(host::Phase::kill);
      session.unload();
      EXPECT_GE(calls, 9u);
      // The routines reached our host's entries from inside the guarded calls.
      EXPECT_GE(session.trace().size(), 7u);
      // Every handler of a version-800 gauge fires a key event (the radar altimeter's knob fires none).
      if (handlers && g.version == 800) EXPECT_FALSE(session.key_events().empty());
    } catch (const host::GaugeFault& f) {
      // Records the failure without leaving the test, so the remaining plug-ins are still run.
      ADD_FAILURE() << f.what();
    }
  }
}

// ---------------------------------------------------------------- the guarded session

// The test plug-in whose code fails in a different way in several routines and callbacks.
struct Faults {
  // Members are built in this order and destroyed in reverse: the host needs the plug-in from its
  // construction to its end, and `base` needs the module loaded.
  host::Plugin plugin{test_plugin_path("test_faults")};
  host::Host host{plugin};
  const uint32_t base = word(plugin.module());
  // "+0x1A2B": where `address` lies in the module.
  std::string at(const void* address) const { return "+" + host::hex(word(address) - base); }
  // Its value callback leaves its argument for the caller to pop, which is why both "value read"
  // and "render" report a convention fault for it.
  ElementHeader* bad_needle() const { return plugin.elements()[2]; }
  MouseArea* area(size_t i) const { return plugin.mouse_areas()[i]; }
  std::vector<std::string> entries() const {
    std::vector<std::string> out;
    for (const host::TraceEntry& t : host.trace()) out.push_back(t.entry);
    return out;
  }
};

struct SessionFault {
  const char* what;
  // Runs one host operation that is expected to throw. The fixture is passed in, so the table can
  // be built before any plug-in is loaded.
  std::function<void(Faults&)> run;
  std::function<std::string(const Faults&)> line;  // the whole line, or its start and end around " at +0x...: "
  const char* ending;                              // nullptr: `line` is the whole line
  int status;
  std::vector<std::string> entries;                // the trace the call leaves
};

// Convention faults are reported at the routine's start, so their whole line can be built with
// at(). Exceptions occur somewhere inside the routine, so those rows match the offset by pattern.
// Traps name a table offset and no code address, and give status 3 where the others give 4.
const SessionFault SESSION_FAULTS[] = {
    {"initialize", [](Faults& f) { f.host.call(host::Phase::initialize); },
     [](const Faults&) { return std::string("gauge fault: GaugeHeader.initialize (during initialize)"); },
     "access violation reading 0x00000060", 4, {"elements_initialize"}},
    {"update", [](Faults& f) { f.host.call(host::Phase::update); },
     [](const Faults&) {
       return std::string("unexpected host entry at 0xA4 (called from GaugeHeader.update (during update))");
     },
     nullptr, 3, {"elements_update"}},
    {"draw", [](Faults& f) { f.host.call(host::Phase::draw); },
     [](const Faults&) {
       return std::string("unexpected host entry at 0x400 (called from GaugeHeader.draw (during draw))");
     },
     nullptr, 3, {}},
    {"service", [](Faults& f) { f.host.service(13); },
     [](const Faults&) { return std::string("gauge fault: GaugeHeader.service_callback (during service 13)"); },
     "illegal instruction", 4, {}},
    {"value read", [](Faults& f) { f.host.call_value_callback(f.bad_needle()); },
     [](const Faults& f) {
       // "Value read" and "render" reach the same callback; only the words saying what the host
       // was doing differ.
       return "gauge fault: NeedleElement.value_callback (during value read) at " +
              f.at(code(reinterpret_cast<v800::NeedleElement*>(f.bad_needle())->value_callback)) +
              ": calling convention: popped 0 bytes of arguments, expected 4";
     },
     nullptr, 4, {}},
    {"render", [](Faults& f) { f.host.render(); },
     [](const Faults& f) {
       return "gauge fault: NeedleElement.value_callback (during render) at " +
              f.at(code(reinterpret_cast<v800::NeedleElement*>(f.bad_needle())->value_callback)) +
              ": calling convention: popped 0 bytes of arguments, expected 4";
     },
     nullptr, 4, {}},
    {"click", [](Faults& f) { f.host.click(1, 2); },
     [](const Faults& f) {
       // The handler fires its key event before it returns with the wrong pop, so the trace still
       // holds one entry.
       return "gauge fault: MouseArea.pointer_handler (during click at 1,2) at " +
              f.at(code(f.area(1)->pointer_handler)) + ": calling convention: popped 0 bytes of arguments, expected 8";
     },
     nullptr, 4, {"fire_key_event"}},
    {"drag", [](Faults& f) { f.host.drag({{11, 1}, {20, 2}, {31, 3}, {40, 4}}); },
     [](const Faults&) { return std::string("gauge fault: MouseArea.pointer_handler (during drag move at 31,3)"); },
     "access violation reading 0x00000060", 4, {"fire_key_event", "fire_key_event", "fire_key_event"}},
};

// Each fault ends the call with one line naming the routine by its record field, what the host
// was doing, where and what; the exit status; and the trace up to the fault. The session goes
// on afterwards under our own control word, its table in place.
TEST(GuardedSession, EachFaultOfAPluginsCodeIsOneLineWithItsStatusAndTheTraceSoFar) {
  // One session serves all the rows, so each fault meets whatever the previous ones left behind.
  Faults f;
  const uint16_t ours = host::fpu_control();
  for (const SessionFault& c : SESSION_FAULTS) {
    SCOPED_TRACE(c.what);
    // Keeps the comparison below to the entries this row's call makes, leaving out those from
    // loading, earlier rows and the closing query.
    f.host.clear_trace();
    try {
      c.run(f);
      ADD_FAILURE() << "no fault";
    } catch (const host::GaugeFault& fault) {
      const std::string line = fault.what(), want = c.line(f);
      if (c.ending == nullptr) {
        EXPECT_EQ(line, want);
      } else {
        // The inner replacement puts a backslash before each bracket and dot, so "(during
        // initialize)" is matched literally and not read as a group. `ending` goes in unescaped,
        // so a new one must hold no pattern characters or escape them itself.
        EXPECT_TRUE(std::regex_match(line, std::regex(std::regex_replace(want, std::regex(R"([().])"), R"(\$&)") +
                                                      R"( at \+0x[0-9A-F]+: )" + c.ending)))
            << line;
      }
      EXPECT_EQ(fault.status, c.status);
    }
    EXPECT_EQ(f.entries(), c.entries);
    EXPECT_EQ(host::fpu_control(), ours);
    EXPECT_FALSE(guard::in_call());
    // The plug-in must still be pointed at the host's own table, or its next routine would call
    // through another one.
    EXPECT_EQ(f.plugin.import_table()->services, host::SessionTestHook::services(f.host));
    EXPECT_EQ(f.host.call(host::Phase::query), 0u) << "the session goes on";
  }
  // A drag hands over each step as it is made: the two before the fault are not lost.
  std::vector<uint32_t> results;
  auto note = [&](const host::HandlerCall& c) { results.push_back(c.result); };
  EXPECT_THROW(f.host.drag({{11, 1}, {20, 2}, {31, 3}}, note), host::GaugeFault);
  // Two results for three steps: the third handler faults before it has a result to hand over.
  EXPECT_EQ(results, (std::vector<uint32_t>{2, 2}));
  // The sound parts of the plug-in work as ever.
  f.host.set_variable(1, 0.25);
  EXPECT_EQ(f.host.call_value_callback(f.plugin.elements()[1]), 0.25);
  EXPECT_EQ(f.host.click(12, 3).result, 2u);
}

// The constructor throws, so the destructor of `session` never runs. The load failure itself must
// therefore clear the current session, or the second Host below could not be opened normally.
TEST(GuardedSession, AFaultingLoadRoutineLeavesNoSessionOpen) {
  host::Plugin plugin(test_plugin_path("test_faults_load"));
  try {
    host::Host session(plugin);
    ADD_FAILURE() << "no fault";
  } catch (const host::GaugeFault& f) {
    const std::regex line(R"(gauge fault: Linkage\.load_routine \(during load\) at \+0x[0-9A-F]+: )"
                          R"(access violation reading 0x00000060)");
    EXPECT_TRUE(std::regex_match(std::string(f.what()), line)) << f.what();
    EXPECT_EQ(f.status, guard::EXIT_GAUGE_FAULT);
  }
  EXPECT_EQ(host::SessionTestHook::current(), nullptr);
  host::Plugin sound(test_plugin_path("test_frame"));
  host::Host next(sound);
  EXPECT_EQ(next.call(host::Phase::query), 0u);
}

// ---------------------------------------------------------------- many faults in a row

uint32_t stack_pointer_in_call() { return guard::call_words(code(test_stack_pointer), {}, Returns::word).word; }
// Read inside a guarded call, so the value includes whatever handler registration is in force
// there and can be compared with a later reading taken the same way.
uint32_t seh_head_in_call() { return guard::call_words(code(test_seh_head), {}, Returns::word).word; }

TEST(GuardedCall, HundredsOfFaultsLeaveTheStackHandlesAndHandlerChainAsTheyWere) {
  guard::TrapBlock block;
  table_in_use = block.services();
  // Both readings of ESP are made from this function through the same helper, so a difference
  // means stack lost or gained during the loop.
  const uint32_t esp = stack_pointer_in_call();
  const uint32_t seh = seh_head_in_call();
  DWORD handles_before = 0;
  GetProcessHandleCount(GetCurrentProcess(), &handles_before);
  std::vector<ExceptionCase> cases = exception_cases();
  // The 8 exception cases and 13 convention cases have no common factor, so their pairing repeats
  // only after 104 rounds and each pair occurs at least twice in 300.
  for (int i = 0; i < 300; ++i) {
    SCOPED_TRACE(i);
    const ExceptionCase& c = cases[i % cases.size()];
    expect_exception(c, guard::call_words(c.routine, c.arguments, Returns::word));
    const ConventionCase& v = CONVENTION_CASES[i % std::size(CONVENTION_CASES)];
    std::vector<uint32_t> arguments(v.words, 0);
    PointerPosition position{1, 2};
    if (v.words >= 1) arguments[0] = word(&position);
    ASSERT_EQ(guard::call_words(v.routine, arguments, v.returns).fault.kind, FaultKind::convention);
    // Walks 64 consecutive words, from 0xA4 to 0x1A0, all inside the page.
    ASSERT_EQ(guard::call(calls_table_word, 0xA4 + 4 * (i % 64)).fault.kind, FaultKind::host_entry);
    ASSERT_EQ(guard::call(calls_entry, word(code(entry_ends))).fault.kind, FaultKind::ended);
    // Runs in six of the rounds, at i = 0, 50 and so on up to 250, mixing overflows with the other
    // kinds of fault.
    if (i % 50 == 0) ASSERT_EQ(guard::call(recurses, 0).fault.code, static_cast<uint32_t>(EXCEPTION_STACK_OVERFLOW));
    // Needed because a failed ASSERT in expect_exception() returns only from that helper; without
    // this the loop would repeat the failure hundreds of times.
    if (HasFatalFailure()) return;
  }
  EXPECT_EQ(stack_pointer_in_call(), esp);
  EXPECT_EQ(seh_head_in_call(), seh);
  DWORD handles_after = 0;
  GetProcessHandleCount(GetCurrentProcess(), &handles_after);
  // The loop makes over 1200 calls that end in a fault, so even one handle kept by each would show
  // clearly.
  EXPECT_EQ(handles_after, handles_before);
  EXPECT_FALSE(guard::in_call());
  BoundVariable variable{};
  variable.value = 3;
  // A last float result checks the x87 stack after the whole run, since values left there would
  // spoil it.
  EXPECT_EQ(guard::call(twice, &variable).real, 6.0);
}

}  // namespace
