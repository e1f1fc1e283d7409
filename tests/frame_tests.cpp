// The version-800 frame as built into the test plug-ins, loaded into our host: the routines
// forwarding to the host, the services address read afresh (by every built plug-in of both
// interfaces), the shared callbacks, the DLL entry, and the built file's exports and bitmap.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "host/host.h"
#include "support.h"

namespace {

using host::Host;
using host::Phase;
using host::Plugin;

using host::bits;
using host::nt_headers;
using host::SessionTestHook;
using host::word;

struct PhaseCase {
  Phase phase;
  const char* entry;
  bool has_argument;
};
const PhaseCase PHASES[] = {
    {Phase::query, "elements_query", false},           {Phase::install, "elements_install", true},
    {Phase::initialize, "elements_initialize", false}, {Phase::update, "elements_update", false},
    {Phase::generate, "elements_generate", true},      {Phase::draw, "elements_draw", false},
    {Phase::kill, "elements_kill", false},
};

TEST(Frame, EveryRoutineForwardsTheRootAndItsArgumentAndReturnsTheEntryResult) {
  Plugin plugin(test_plugin_path("test_frame"));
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

// Service tables of the test's own, chained: every entry of table T notes its call (the table,
// the entry's offset, the argument words) and points ImportTable.services at table T + 1 before
// it returns, with a result of its table's own. A routine that kept an address it read earlier
// would call through one table twice.
struct Chain {
  static constexpr int TABLES = 16;
  struct Call {
    int table;
    size_t offset;
    std::vector<uint32_t> arguments;
  };
  ImportTable* import_table = nullptr;
  std::vector<Call> calls;
  HostServices tables[TABLES]{};
};
Chain chain;

uint32_t as_word(const void* p) { return word(p); }
uint32_t as_word(uint32_t w) { return w; }
uint32_t as_word(int32_t w) { return static_cast<uint32_t>(w); }

template <int T, size_t Offset, typename... Arguments>
uint32_t GAUGE_CALL chained(Arguments... arguments) {
  chain.calls.push_back({T, Offset, {as_word(arguments)...}});
  chain.import_table->services = &chain.tables[T + 1 < Chain::TABLES ? T + 1 : T];
  return 0x1000 * (T + 1);
}
template <int T, size_t Offset, typename... Arguments>
void put(uint32_t(GAUGE_CALL*& entry)(Arguments...)) {
  entry = chained<T, Offset, Arguments...>;
}
template <int T>
void fill(HostServices& t) {
#define PUT(field) put<T, offsetof(HostServices, field)>(t.field)
  PUT(elements_query);
  PUT(elements_install);
  PUT(elements_initialize);
  PUT(elements_update);
  PUT(elements_generate);
  PUT(elements_draw);
  PUT(elements_kill);
  PUT(mouse_areas_bind);
  PUT(mouse_areas_add);
  PUT(mouse_areas_remove);
  PUT(fire_key_event);
  PUT(bind_variable);
  PUT(refresh_variable);
#undef PUT
}
template <int... T>
void fill_all(std::integer_sequence<int, T...>) {
  (fill<T>(chain.tables[T]), ...);
}

// Every built plug-in of both interfaces, through the version-independent view: each header
// routine, its service callback with every id the gauges know, and every handler of the area
// list the host holds, each called once with our table and once with the chain in place. With
// the chain, call i of a routine goes through table i, the calls are the ones made to ours
// (entry and arguments), and a header routine returns the last entry's result.
TEST(Frame, EveryBuiltRoutineReadsTheServicesAddressAfreshAtEveryHostCall) {
  const std::vector<std::string> names = built_plugins();
  ASSERT_EQ(names.size(), 27u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    Plugin plugin(plugin_path(name));
    Host h(plugin);
    const host::LoadedGauge& g = plugin.gauge();
    chain = {};
    chain.import_table = plugin.import_table();
    fill_all(std::make_integer_sequence<int, Chain::TABLES>());

    // One step's calls with our table, then with the chain; returns the chained step's result.
    auto twice = [&](const std::string& step, const std::function<uint32_t()>& call) {
      SCOPED_TRACE(step);
      h.clear_trace();
      call();
      const std::vector<host::TraceEntry> ours = h.trace();
      h.clear_trace();
      chain.calls.clear();
      SessionTestHook::point_plugin_at(h, &chain.tables[0]);
      uint32_t result = call();
      SessionTestHook::point_plugin_at(h, SessionTestHook::services(h));
      EXPECT_TRUE(h.trace().empty()) << "our table saw nothing while the chain was in place";
      EXPECT_EQ(chain.calls.size(), ours.size());
      for (size_t i = 0; i < chain.calls.size() && i < ours.size(); ++i) {
        SCOPED_TRACE("call " + std::to_string(i) + ": " + ours[i].entry);
        EXPECT_EQ(chain.calls[i].table, static_cast<int>(i)) << "through table " << i;
        EXPECT_EQ(host::find_host_entry(ours[i].entry)->offset, chain.calls[i].offset);
        EXPECT_EQ(chain.calls[i].arguments, ours[i].arguments);
      }
      return std::make_pair(result, chain.calls.size());
    };
    auto header_routine = [&](Phase phase) {
      auto [result, calls] = twice(std::string("GaugeHeader.") + host::phase_name(phase),
                                   [&] { return h.call(phase, 9); });
      EXPECT_GE(calls, 1u) << "a header routine calls at least its own element entry";
      EXPECT_EQ(result, 0x1000u * calls) << "the last entry's result";
    };
    for (const host::PhaseInfo& p : host::PHASES)
      if (p.phase != Phase::kill) header_routine(p.phase);
    if (g.service_callback != nullptr)
      for (uint32_t id = 0; id <= 12; ++id)
        twice("service " + std::to_string(id), [&] { return static_cast<uint32_t>(h.service(id)); });
    const std::vector<MouseArea*> areas = h.mouse_areas();
    EXPECT_FALSE(areas.empty());
    for (size_t i = 0; i < areas.size(); ++i)
      if (areas[i]->pointer_handler != nullptr)
        twice("mouse area " + std::to_string(i), [&] {
          return SessionTestHook::call_handler(h, areas[i], areas[i]->x, areas[i]->y).result;
        });
    header_routine(Phase::kill);
  }
}

TEST(Frame, DefaultServiceDoesNothingForAnyId) {
  Plugin plugin(test_plugin_path("test_frame"));
  Host h(plugin);
  const ElementHeader* root = plugin.root();
  std::vector<uint8_t> before(reinterpret_cast<const uint8_t*>(root),
                              reinterpret_cast<const uint8_t*>(root) + sizeof(v800::StaticImageElement));
  for (uint32_t id : {0u, 6u, 10u, 12u, 13u, 0xFFFFFFFFu})
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(h.service(id));
  EXPECT_TRUE(h.trace().empty());
  EXPECT_TRUE(h.key_events().empty());
  EXPECT_EQ(std::memcmp(before.data(), root, before.size()), 0);
}

TEST(Frame, SharedValueCallbacksReturnTheStoredBitsUnchanged) {
  Plugin plugin(test_plugin_path("test_values"));
  Host h(plugin);
  std::vector<ElementHeader*> e = plugin.elements();
  ASSERT_EQ(e.size(), 4u);
  auto* needle = e[1];
  auto* icon = e[2];
  auto* slider = e[3];

  // A variable the host never set reads 0.0.
  EXPECT_EQ(bits(h.call_value_callback(needle)), bits(0.0));

  const double values[] = {0.0, -0.0, -1059.0, 1.7, 16385.0, std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::denorm_min()};
  for (double v : values) {
    SCOPED_TRACE(v);
    h.set_variable(1, v);  // the needle
    h.set_variable(2, v);  // the icon
    h.set_variable(3, v);  // the slider's y
    h.set_variable(4, v);  // the slider's x
    EXPECT_EQ(bits(h.call_value_callback(needle)), bits(v));
    EXPECT_EQ(bits(h.call_value_callback(icon)), bits(v));
    EXPECT_EQ(bits(h.call_x_value_callback(slider)), bits(v));
    EXPECT_EQ(bits(h.call_y_value_callback(slider)), bits(v));
  }
  EXPECT_TRUE(h.trace().empty()) << "the callbacks call no host entry";
}

TEST(Frame, DllEntryReturnsOneForEveryReason) {
  Plugin plugin(test_plugin_path("test_frame"));
  auto* base = reinterpret_cast<uint8_t*>(plugin.module());
  uint32_t entry_rva = nt_headers(plugin.module())->OptionalHeader.AddressOfEntryPoint;
  ASSERT_NE(entry_rva, 0u);
  auto entry = reinterpret_cast<int(GAUGE_CALL*)(void*, uint32_t, void*)>(base + entry_rva);
  for (uint32_t reason : {0u, 1u, 2u, 3u}) EXPECT_EQ(entry(plugin.module(), reason, nullptr), 1) << reason;
}

TEST(Frame, InstallLeavesAnImageHandleInTheRoot) {
  Plugin plugin(test_plugin_path("test_frame"));
  Host h(plugin);
  auto* root = reinterpret_cast<v800::StaticImageElement*>(plugin.root());
  EXPECT_EQ(root->image_handle, 0u) << "0 in the file";
  h.call(Phase::install, 0);
  EXPECT_NE(root->image_handle, 0u);
}

// The built file as the loader maps it: its export and import directories and its bitmap.
TEST(BuiltPlugin, ExportsExactlyTheTwoRecordsAndImportsNothing) {
  Plugin plugin(test_plugin_path("test_frame"));
  auto* base = reinterpret_cast<const uint8_t*>(plugin.module());
  const IMAGE_OPTIONAL_HEADER32& optional = nt_headers(plugin.module())->OptionalHeader;

  const IMAGE_DATA_DIRECTORY& imports = optional.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  EXPECT_EQ(imports.VirtualAddress, 0u);
  EXPECT_EQ(imports.Size, 0u);

  const IMAGE_DATA_DIRECTORY& exports = optional.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  ASSERT_NE(exports.VirtualAddress, 0u);
  auto* directory = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + exports.VirtualAddress);
  EXPECT_STREQ(reinterpret_cast<const char*>(base + directory->Name), "test_frame.gau");
  EXPECT_EQ(directory->NumberOfFunctions, 2u);
  ASSERT_EQ(directory->NumberOfNames, 2u);
  auto* names = reinterpret_cast<const uint32_t*>(base + directory->AddressOfNames);
  EXPECT_STREQ(reinterpret_cast<const char*>(base + names[0]), "ImportTable");
  EXPECT_STREQ(reinterpret_cast<const char*>(base + names[1]), "Linkage");
  EXPECT_EQ(directory->TimeDateStamp, 0u);
}

TEST(BuiltPlugin, BackgroundIsAnUncompressedBottomUp24BitBitmapInLanguage1033) {
  Plugin plugin(test_plugin_path("test_frame"));
  using Resource = std::pair<uint32_t, uint16_t>;
  EXPECT_EQ(plugin.bitmap_resources(), (std::vector<Resource>{{0x100, 1033}}));
  host::Bitmap b = plugin.bitmap(0x100);
  EXPECT_EQ(b.language, 1033);
  EXPECT_EQ(b.header_size, 40u);
  EXPECT_EQ(b.width, 20);
  EXPECT_EQ(b.height, 10) << "positive: bottom-up rows";
  EXPECT_EQ(b.planes, 1);
  EXPECT_EQ(b.bit_count, 24);
  EXPECT_EQ(b.compression, 0u);
  EXPECT_EQ(b.palette_entries, 0u);
  EXPECT_EQ(b.resource_size, 40u + 10u * 60u) << "info header and ten rows of 20 pixels, nothing else";
  // The painted frame: a light rim around a blue field, black outside.
  EXPECT_EQ(b.pixel(0, 0), 0x000000u);
  EXPECT_EQ(b.pixel(10, 5), 0x283C5Au);
}

}  // namespace
