// Our host driving the test plug-in: the routines of the frame forwarding to our entries, the
// services address read afresh, the shared callbacks, and the host's own rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "host/host.h"
#include "support.h"

namespace {

using host::Host;
using host::Phase;
using host::Plugin;

uint32_t word(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

struct PhaseCase {
  Phase phase;
  const char* entry;
  bool has_argument;
};
const PhaseCase PHASES[] = {
    {Phase::query, "elements_query", false},       {Phase::install, "elements_install", true},
    {Phase::initialize, "elements_initialize", false}, {Phase::update, "elements_update", false},
    {Phase::generate, "elements_generate", true},  {Phase::draw, "elements_draw", false},
    {Phase::kill, "elements_kill", false},
};

TEST(Frame, EveryRoutineForwardsTheRootAndItsArgumentAndReturnsTheEntryResult) {
  Plugin plugin(plugin_path("test_frame"));
  Host h(plugin);
  const uint32_t root = word(plugin.root());
  for (const PhaseCase& c : PHASES) {
    for (uint32_t result : {0u, 1u, 0xDEADBEEFu}) {
      for (uint32_t argument : {0u, 1u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(std::string(c.entry) + " result " + std::to_string(result) + " argument " + std::to_string(argument));
        h.clear_trace();
        h.set_result(c.entry, result);
        EXPECT_EQ(h.call(c.phase, argument), result);
        EXPECT_EQ(h.call(c.phase, argument), result);
        ASSERT_EQ(h.trace().size(), 2u) << "two calls make two host calls";
        for (const host::TraceEntry& t : h.trace()) {
          EXPECT_EQ(t.entry, c.entry);
          std::vector<uint32_t> expected{root};
          if (c.has_argument) expected.push_back(argument);
          EXPECT_EQ(t.arguments, expected);
          EXPECT_EQ(t.result, result);
        }
      }
    }
  }
}

}  // namespace
