// The version-800 frame as built into the test plug-ins, loaded into our host: the routines
// forwarding to the host, the services address read afresh, the shared callbacks, the DLL
// entry, and the built file's exports and bitmap.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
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

// A service table of the test's own, to see that the routines read ImportTable.services at
// every call rather than keeping the first address they saw.
std::vector<std::pair<int, uint32_t>> own_calls;
uint32_t GAUGE_CALL own_query(ElementHeader* root) {
  own_calls.emplace_back(0x60, word(root));
  return 0x51;
}
uint32_t GAUGE_CALL own_install(ElementHeader* root, uint32_t argument) {
  own_calls.emplace_back(0x64, word(root) ^ argument);
  return 0x52;
}

TEST(Frame, RoutinesReadTheServicesAddressAfreshAtEveryCall) {
  Plugin plugin(test_plugin_path("test_frame"));
  Host h(plugin);
  HostServices own{};
  own.elements_query = own_query;
  own.elements_install = own_install;
  own_calls.clear();

  EXPECT_EQ(h.call(Phase::query), 0u);
  SessionTestHook::point_plugin_at(h, &own);
  EXPECT_EQ(h.call(Phase::query), 0x51u);
  EXPECT_EQ(h.call(Phase::install, 7), 0x52u);
  SessionTestHook::point_plugin_at(h, SessionTestHook::services(h));
  EXPECT_EQ(h.call(Phase::query), 0u);

  ASSERT_EQ(own_calls.size(), 2u);
  EXPECT_EQ(own_calls[0], std::make_pair(0x60, word(plugin.root())));
  EXPECT_EQ(own_calls[1], std::make_pair(0x64, word(plugin.root()) ^ 7u));
  ASSERT_EQ(h.trace().size(), 2u) << "our table saw only the calls made while it was in place";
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
