// The version-610 plug-ins, loaded from their built files and driven by our host: the radar
// altimeter and the flap position indicator (their records, the host entries their routines
// call and in what order, the decision height, the height and its lamp, the flap needle, every
// point of the flap areas, their pictures and how the host draws them); and how our host runs a
// version-610 gauge: the area list handed over at install and taken back at kill, a fault in
// that list, the x87 control word of plug-in code, and the gauge_host program on these gauges.
#include <gtest/gtest.h>

#include <emmintrin.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "host/fpu.h"
#include "host/host.h"
#include "support.h"

namespace {

using host::all_zero;
using host::bits;
using host::HandlerCall;
using host::Host;
using host::KeyEvent;
using host::Phase;
using host::Plugin;
using host::SessionTestHook;
using host::word;

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();

// A plug-in loaded into our host.
struct Loaded {
  explicit Loaded(const std::string& path) : plugin(path), host(plugin) {}
  Plugin plugin;
  Host host;
  v610::GaugeHeader* header() { return plugin.header_610(); }
  ElementHeader* element(size_t i) { return plugin.elements().at(i); }
  v610::NeedleElement* needle(size_t i) { return reinterpret_cast<v610::NeedleElement*>(element(i)); }
  v610::StaticImageElement* image(size_t i) { return reinterpret_cast<v610::StaticImageElement*>(element(i)); }
  // The names of the host entries called since the trace was last cleared.
  std::vector<std::string> entries() const {
    std::vector<std::string> out;
    for (const host::TraceEntry& t : host.trace()) out.push_back(t.entry);
    return out;
  }
};

Loaded* radar_altimeter() { return new Loaded(plugin_path("vq_radalt")); }
Loaded* flap_indicator() { return new Loaded(plugin_path("KWMT_FLAPS1_RIGHT")); }

// A group-begin, group-end or list-end record: box 0,0,0,0, no pointer shape, every other word 0.
bool structural(const MouseArea& a, uint32_t kind) {
  MouseArea want{};
  want.kind = kind;
  want.cursor = POINTER_NONE;
  return std::memcmp(&a, &want, sizeof want) == 0;
}

// A record that carries a box: its words as given, the reserved ones 0, its handler inside the
// plug-in.
void expect_box(const Plugin& plugin, const MouseArea& a, uint32_t kind, int x, int y, int width, int height,
                int cursor, uint32_t mask) {
  EXPECT_EQ(a.kind, kind);
  EXPECT_EQ(a.x, x);
  EXPECT_EQ(a.y, y);
  EXPECT_EQ(a.width, width);
  EXPECT_EQ(a.height, height);
  EXPECT_EQ(a.cursor, cursor);
  EXPECT_EQ(a.event_mask, mask);
  EXPECT_EQ(a.reserved_1 | a.reserved_2 | a.reserved_3, 0u);
  EXPECT_TRUE(plugin.contains(reinterpret_cast<const void*>(a.pointer_handler), 1));
}

// An element's header words: kind, bitmap, position and offset as given, its gauge's header,
// zero reserved words, the draw flags as stored.
void expect_element(const ElementHeader& e, uint32_t kind, uint32_t bitmap_id, int x, int y, int offset_x,
                    int offset_y, const void* gauge, const FailureEntry* failures, uint32_t draw_flags) {
  EXPECT_EQ(e.kind, kind);
  EXPECT_EQ(e.bitmap_id, bitmap_id);
  EXPECT_EQ(e.position_x, x);
  EXPECT_EQ(e.position_y, y);
  EXPECT_EQ(e.offset_x, offset_x);
  EXPECT_EQ(e.offset_y, offset_y);
  EXPECT_EQ(e.gauge, gauge);
  EXPECT_EQ(e.failures, failures);
  EXPECT_EQ(e.draw_flags, draw_flags);
  EXPECT_TRUE(all_zero(e.reserved_1, sizeof e.reserved_1));
  EXPECT_EQ(e.reserved_2 | e.reserved_3 | e.reserved_4, 0u);
}

// The version-610 header both gauges carry word for word but for name, root cell and their own
// install, initialize and update.
void expect_header(const Loaded& l, const v610::GaugeHeader* h, const char* name) {
  ASSERT_NE(h, nullptr) << "a version-610 header";
  EXPECT_EQ(h->version, 610u);
  EXPECT_STREQ(h->name, name);
  EXPECT_EQ(h->reserved_1, 0u);
  EXPECT_EQ(h->size_x, 57u);
  EXPECT_EQ(h->size_y, 0u);
  EXPECT_TRUE(all_zero(h->reserved_2, sizeof h->reserved_2));
  EXPECT_EQ(h->mouse_areas, nullptr);
  EXPECT_EQ(h->service_callback, nullptr);
  const Linkage* linkage = l.plugin.linkage();
  EXPECT_EQ(linkage->record_id, 0x13u);
  EXPECT_EQ(linkage->version, 0u);
  EXPECT_EQ(linkage->reserved_1 | linkage->reserved_2, 0u);
  EXPECT_EQ(linkage->gauges[0], h);
  EXPECT_EQ(linkage->gauges[1], nullptr);
  ASSERT_TRUE(l.plugin.contains(h->root_cell, sizeof *h->root_cell));
  EXPECT_EQ(h->root_cell->end, 0u);
  EXPECT_EQ(l.plugin.gauge().service_callback, nullptr);
  EXPECT_TRUE(l.plugin.mouse_areas().empty()) << "no list in the header";
}

// The list install handed over: what the host holds after a real install.
std::vector<MouseArea*> handed_over(Loaded& l) {
  l.host.call(Phase::install);
  return l.host.mouse_areas();
}

// ---------------------------------------------------------------- the radar altimeter

constexpr uint32_t ALTITUDE_VAR = 73, GROUND_VAR = 2;
constexpr size_t DIAL = 0, MARKER = 1, HEIGHT = 2, MASK = 3, LAMP = 4;  // tree order
constexpr int INCREASE_X = 40, DECREASE_X = 10, KNOB_Y = 250;            // inside the knob's halves

struct TablePoint {
  int x, y;
  double value;
};
const TablePoint RADALT_TABLE[] = {{138, 24, 0.0},    {188, 29, 50.0},   {222, 45, 100.0}, {268, 100, 200.0},
                                   {275, 172, 300.0}, {242, 236, 400.0}, {180, 273, 500.0}, {126, 274, 1000.0},
                                   {77, 252, 1500.0}, {40, 211, 2000.0}, {24, 151, 2500.0}};

void expect_table(const NonlinearityEntry* table, uint32_t count, const TablePoint* want, size_t want_count) {
  ASSERT_EQ(count, want_count);
  for (size_t i = 0; i < want_count; ++i) {
    SCOPED_TRACE("entry " + std::to_string(i));
    EXPECT_EQ(table[i].x, want[i].x);
    EXPECT_EQ(table[i].y, want[i].y);
    EXPECT_EQ(bits(table[i].value), bits(want[i].value));
    EXPECT_EQ(table[i].reserved[0] | table[i].reserved[1], 0u);
  }
}

TEST(RadarAltimeter, RecordsHoldThePartsValues) {
  std::unique_ptr<Loaded> r(radar_altimeter());
  v610::GaugeHeader* h = r->header();
  expect_header(*r, h, "VQ.radalt");
  EXPECT_EQ(r->plugin.gauge_name(), "VQ.radalt") << "the gauge's name, not the file's";

  std::vector<ElementHeader*> e = r->plugin.elements();
  ASSERT_EQ(e.size(), 5u);
  EXPECT_EQ(h->root_cell->root, e[DIAL]);
  // The dial holds the marker and the lamp; the marker the height needle; that one the mask.
  ASSERT_NE(e[DIAL]->children, nullptr);
  EXPECT_EQ(e[DIAL]->children[0], e[MARKER]);
  EXPECT_EQ(e[DIAL]->children[1], e[LAMP]);
  EXPECT_EQ(e[DIAL]->children[2], nullptr);
  ASSERT_NE(e[MARKER]->children, nullptr);
  EXPECT_EQ(e[MARKER]->children[0], e[HEIGHT]);
  EXPECT_EQ(e[MARKER]->children[1], nullptr);
  ASSERT_NE(e[HEIGHT]->children, nullptr);
  EXPECT_EQ(e[HEIGHT]->children[0], e[MASK]);
  EXPECT_EQ(e[HEIGHT]->children[1], nullptr);
  EXPECT_EQ(e[MASK]->children, nullptr);
  EXPECT_EQ(e[LAMP]->children, nullptr);

  // One failure list, {1, 1} then the end, shared by both needles.
  const FailureEntry* failures = e[MARKER]->failures;
  ASSERT_TRUE(r->plugin.contains(failures, 2 * sizeof(FailureEntry)));
  EXPECT_EQ(failures[0].condition, 1u);
  EXPECT_EQ(failures[0].response, 1u);
  EXPECT_EQ(failures[0].reserved, 0u);
  EXPECT_TRUE(all_zero(failures[1]));

  expect_element(*e[DIAL], KIND_STATIC_IMAGE, 0x1000, 0, 0, 0, 0, h, nullptr, 0x4001);
  expect_element(*e[MARKER], KIND_NEEDLE, 0x1400, 151, 151, -115, 11, h, failures, 0x4003);
  expect_element(*e[HEIGHT], KIND_NEEDLE, 0x1300, 151, 151, 0, 5, h, failures, 0x4003);
  expect_element(*e[MASK], KIND_STATIC_IMAGE, 0x1100, 0, 0, 0, 0, h, nullptr, 0x4001);
  expect_element(*e[LAMP], KIND_STATIC_IMAGE, 0x1200, 84, 48, 0, 0, h, nullptr, 0x4003);
  for (size_t i : {DIAL, MASK, LAMP}) {
    EXPECT_EQ(r->image(i)->image_handle, 0u) << "element " << i;
    EXPECT_TRUE(all_zero(r->image(i)->host_state, sizeof r->image(i)->host_state));
  }

  const uint32_t ids[] = {0, ALTITUDE_VAR};
  for (size_t i : {MARKER, HEIGHT}) {
    SCOPED_TRACE("needle " + std::to_string(i));
    const v610::NeedleElement* n = r->needle(i);
    EXPECT_EQ(n->variable.id, ids[i - MARKER]);
    EXPECT_TRUE(all_zero(&n->variable.reserved_1, sizeof n->variable - 4));
    EXPECT_TRUE(r->plugin.contains(reinterpret_cast<const void*>(n->variable_callback), 1));
    EXPECT_TRUE(all_zero(n->reserved_1, sizeof n->reserved_1));
    EXPECT_EQ(n->aux_point.x, 138);
    EXPECT_EQ(n->aux_point.y, 24);
    EXPECT_EQ(n->aux_setting, 0u);
    EXPECT_TRUE(all_zero(n->host_state, sizeof n->host_state));
    expect_table(n->table, n->table_count, RADALT_TABLE, 11);
  }
  EXPECT_NE(r->needle(MARKER)->table, r->needle(HEIGHT)->table) << "two separate tables";
  EXPECT_NE(r->needle(MARKER)->variable_callback, r->needle(HEIGHT)->variable_callback);

  // The list install hands over: the knob's two halves inside one group.
  std::vector<MouseArea*> list = handed_over(*r);
  ASSERT_EQ(list.size(), 5u);
  EXPECT_TRUE(structural(*list[0], AREA_GROUP_BEGIN));
  expect_box(r->plugin, *list[1], AREA_CHILD, 2, 236, 31, 53, POINTER_LOWER, MASK_CLICK);
  expect_box(r->plugin, *list[2], AREA_CHILD, 34, 236, 31, 53, POINTER_RAISE, MASK_CLICK);
  EXPECT_NE(list[1]->pointer_handler, list[2]->pointer_handler);
  EXPECT_TRUE(structural(*list[3], AREA_GROUP_END));
  EXPECT_TRUE(structural(*list[4], AREA_LIST_END));
  EXPECT_TRUE(r->plugin.contains(list[0], 5 * sizeof(MouseArea)));

  // The free-standing ground elevation record, bound at install: variable 2, no element's.
  const host::TraceEntry& bind = r->host.trace().back();
  ASSERT_EQ(bind.entry, "bind_variable");
  auto* ground = reinterpret_cast<const BoundVariable*>(static_cast<uintptr_t>(bind.arguments.at(0)));
  ASSERT_TRUE(r->plugin.contains(ground, sizeof *ground));
  EXPECT_EQ(ground->id, GROUND_VAR);
  EXPECT_TRUE(all_zero(&ground->reserved_1, sizeof *ground - 4)) << "its value is 0.0 until refreshed";
  ASSERT_TRUE(bind.bound.has_value()) << "the trace names the record's variable";
  EXPECT_EQ(*bind.bound, GROUND_VAR);
  for (size_t i : {MARKER, HEIGHT}) EXPECT_NE(ground, &r->needle(i)->variable);
}

// The marker's value: the decision height.
double marker(Loaded& r) { return r.host.call_value_callback(r.element(MARKER)); }

// The height for variable 73 and variable 2: the store holds both, an update refreshes the
// ground elevation, and the height needle's callback gets its own variable written.
double height(Loaded& r, double altitude, double ground) {
  r.host.set_variable(ALTITUDE_VAR, altitude);
  r.host.set_variable(GROUND_VAR, ground);
  r.host.call(Phase::update);
  r.host.clear_trace();
  return r.host.call_value_callback(r.element(HEIGHT));
}

// The height formula computed in strict 64-bit arithmetic (SSE2, no extended precision in any
// step): each term turned to feet on its own, their difference held to 0 ... 2500, NaN to 0.
__attribute__((target("sse2"))) double strict_height(double altitude, double ground) {
  const __m128d feet = _mm_set_sd(3.280839895);
  const __m128d a = _mm_mul_sd(_mm_set_sd(altitude), feet);
  const __m128d g = _mm_mul_sd(_mm_div_sd(_mm_set_sd(ground), _mm_set_sd(256.0)), feet);
  double h = _mm_cvtsd_f64(_mm_sub_sd(a, g));
  if (h > 2500.0) h = 2500.0;
  if (h < 0.0 || std::isnan(h)) h = 0.0;
  return h;
}

TEST(RadarAltimeter, DecisionHeightIsTwoHundredAtEveryInitializeAndStepsByTenToItsLimits) {
  std::unique_ptr<Loaded> r(radar_altimeter());
  EXPECT_EQ(bits(marker(*r)), bits(0.0)) << "before the first initialize";
  r->host.call(Phase::install);
  EXPECT_EQ(bits(marker(*r)), bits(0.0)) << "install sets nothing";
  r->host.call(Phase::initialize);
  EXPECT_EQ(marker(*r), 200.0);

  const std::vector<MouseArea*> list = r->host.mouse_areas();
  double expected = 200.0;
  // Clicks on one half, checking the marker after each: one step, held at the limit.
  auto clicks = [&](int x, int count) {
    for (int i = 0; i < count; ++i) {
      r->host.clear_trace();
      HandlerCall c = r->host.click(x, KNOB_Y);
      ASSERT_EQ(c.area, list[x == INCREASE_X ? 2 : 1]);
      ASSERT_EQ(c.result, 1u);
      ASSERT_TRUE(r->host.trace().empty()) << "a knob click calls no host entry and fires nothing";
      expected = std::fmin(2000.0, std::fmax(0.0, expected + (x == INCREASE_X ? 10.0 : -10.0)));
      ASSERT_EQ(bits(marker(*r)), bits(expected)) << "after click " << i + 1;
    }
  };
  clicks(INCREASE_X, 5);
  EXPECT_EQ(marker(*r), 250.0);
  r->host.call(Phase::initialize);
  EXPECT_EQ(marker(*r), 200.0) << "every initialize, also after the knob has moved";
  expected = 200.0;
  clicks(INCREASE_X, 179);
  EXPECT_EQ(marker(*r), 1990.0);
  clicks(INCREASE_X, 1);
  EXPECT_EQ(marker(*r), 2000.0) << "one step below the limit reaches it exactly";
  clicks(INCREASE_X, 3);
  EXPECT_EQ(marker(*r), 2000.0);

  r->host.call(Phase::initialize);
  expected = 200.0;
  clicks(DECREASE_X, 19);
  EXPECT_EQ(marker(*r), 10.0);
  clicks(DECREASE_X, 1);
  EXPECT_EQ(bits(marker(*r)), bits(0.0));
  clicks(DECREASE_X, 3);
  EXPECT_EQ(bits(marker(*r)), bits(0.0));

  // A setting lasts across kill and a new install, until the next initialize.
  clicks(INCREASE_X, 7);
  r->host.call(Phase::kill);
  EXPECT_EQ(marker(*r), 70.0);
  r->host.call(Phase::install);
  EXPECT_EQ(marker(*r), 70.0);
  r->host.call(Phase::initialize);
  EXPECT_EQ(marker(*r), 200.0);
  EXPECT_TRUE(r->host.key_events().empty()) << "the gauge fires no key event";
}

TEST(RadarAltimeter, HeightIsBothTermsInFeetHeldToTheScaleWithNaNAsZero) {
  std::unique_ptr<Loaded> r(radar_altimeter());
  r->host.call(Phase::install);
  r->host.call(Phase::initialize);
  struct {
    double altitude, ground, feet;  // feet: the expected height, exactly
  } cases[] = {
      {100.0, 0.0, 100.0 * 3.280839895},  // about 328.084
      {10.0, 2560.0, 0.0},                // the two terms cancel exactly
      {0.0, 256.0, 0.0},                  // about -3.28, held to 0
      {1000.0, 0.0, 2500.0},              // about 3281, held to 2500
      {762.0001, 0.0, 2500.0},            // 2500.0003: just past the top
      {762.0, 0.0, 762.0 * 3.280839895},  // 2499.99999999: just below it
      {NaN, 0.0, 0.0},
      {100.0, NaN, 0.0},
      {INF, 0.0, 2500.0},
      {-INF, 0.0, 0.0},
      {100.0, INF, 0.0},                  // a difference of -inf
      {100.0, -INF, 2500.0},              // a difference of +inf
      {INF, INF, 0.0},                    // inf - inf: NaN
      {-INF, -INF, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.altitude) + " m over ground at " + std::to_string(c.ground));
    const double h = height(*r, c.altitude, c.ground);
    EXPECT_EQ(bits(h), bits(c.feet)) << h;
    EXPECT_EQ(bits(h), bits(strict_height(c.altitude, c.ground)));
    EXPECT_EQ(bits(r->needle(HEIGHT)->variable.value), bits(c.altitude)) << "the host wrote variable 73 first";
    EXPECT_TRUE(r->host.trace().empty()) << "the callback calls no host entry";
  }
}

TEST(RadarAltimeter, GroundElevationIsTheValueTheLastUpdateRefreshed) {
  std::unique_ptr<Loaded> r(radar_altimeter());
  r->host.call(Phase::install);
  r->host.set_variable(ALTITUDE_VAR, 100.0);
  r->host.set_variable(GROUND_VAR, 2560.0);
  const double unrefreshed = r->host.call_value_callback(r->element(HEIGHT));
  EXPECT_EQ(bits(unrefreshed), bits(strict_height(100.0, 0.0))) << "bound at install, not yet refreshed";
  r->host.clear_trace();
  r->host.set_result("refresh_variable", 0xAAAA);
  r->host.set_result("elements_update", 0x5555);
  EXPECT_EQ(r->host.call(Phase::update), 0x5555u);
  EXPECT_EQ(r->entries(), (std::vector<std::string>{"refresh_variable", "elements_update"}));
  ASSERT_TRUE(r->host.trace()[0].wrote.has_value());
  EXPECT_EQ(r->host.trace()[0].wrote->variable, GROUND_VAR);
  EXPECT_EQ(r->host.trace()[0].wrote->value, 2560.0);
  EXPECT_EQ(bits(r->host.call_value_callback(r->element(HEIGHT))), bits(strict_height(100.0, 2560.0)));
  // A new store value shows only after the next update.
  r->host.set_variable(GROUND_VAR, 0.0);
  EXPECT_EQ(bits(r->host.call_value_callback(r->element(HEIGHT))), bits(strict_height(100.0, 2560.0)));
  r->host.call(Phase::update);
  EXPECT_EQ(bits(r->host.call_value_callback(r->element(HEIGHT))), bits(strict_height(100.0, 0.0)));
}

// Inputs whose height is exactly 200.0 in strict 64-bit arithmetic, while the same steps at
// extended precision give a height a hair below 200 and light the lamp.
constexpr uint64_t EXACT_200_ALTITUDE = 0x404EAA3D70A45D17;  // 61.330000000243835 m
constexpr uint64_t EXACT_200_GROUND = 0x4057AE147AE147AE;    // 94.72 (1/256 m)

bool lamp_lit(Loaded& r) { return !(r.element(LAMP)->draw_flags & DRAW_FLAG_SUPPRESS); }

// Our host runs plug-in code at the control word of a Windows host, so the gauge's height is
// the formula's strict 64-bit result to the last bit, and the lamp follows it.
TEST(RadarAltimeter, HeightIsBitExactAgainstStrictDoubleArithmetic) {
  std::unique_ptr<Loaded> r(radar_altimeter());
  r->host.call(Phase::install);
  r->host.call(Phase::initialize);
  const double altitude = std::bit_cast<double>(EXACT_200_ALTITUDE), ground = std::bit_cast<double>(EXACT_200_GROUND);
  ASSERT_EQ(strict_height(altitude, ground), 200.0);
  EXPECT_EQ(bits(height(*r, altitude, ground)), bits(200.0));
  EXPECT_FALSE(lamp_lit(*r)) << "exactly at the decision height the lamp is out";

  std::mt19937_64 random(610);
  std::uniform_real_distribution<double> altitudes(-20.0, 800.0), grounds(-5000.0, 150000.0);
  int inside = 0;
  for (int i = 0; i < 3000; ++i) {
    const double a = altitudes(random), g = grounds(random);
    const double want = strict_height(a, g);
    inside += want > 0.0 && want < 2500.0;
    ASSERT_EQ(bits(height(*r, a, g)), bits(want)) << "altitude " << a << ", ground " << g;
    ASSERT_EQ(lamp_lit(*r), 200.0 > want) << "altitude " << a << ", ground " << g;
  }
  EXPECT_GT(inside, 1000) << "most cases lie on the scale, not at a clamp";
}

TEST(RadarAltimeter, LampIsLitExactlyWhileTheHeightIsBelowTheDecisionHeight) {
  std::unique_ptr<Loaded> r(radar_altimeter());
  ElementHeader* lamp = r->element(LAMP);
  EXPECT_EQ(lamp->draw_flags, 0x4003u) << "as stored: bit 30 clear";
  r->host.call(Phase::install);
  r->host.call(Phase::initialize);
  const double altitude_200 = std::bit_cast<double>(EXACT_200_ALTITUDE);
  const double ground_200 = std::bit_cast<double>(EXACT_200_GROUND);
  struct {
    double altitude, ground;
    bool lit;
  } at_200[] = {
      {199.99 / 3.280839895, 0.0, true},  {altitude_200, ground_200, false}, {200.01 / 3.280839895, 0.0, false},
      {0.0, 0.0, true},                   {NaN, 0.0, true},                  {50.0, NaN, true},
      {1000.0, 0.0, false},               {-INF, 0.0, true},
  };
  for (const auto& c : at_200) {
    SCOPED_TRACE(std::to_string(c.altitude) + " m over " + std::to_string(c.ground));
    const double h = height(*r, c.altitude, c.ground);
    EXPECT_EQ(lamp_lit(*r), c.lit) << h << " ft against 200";
    EXPECT_EQ(lamp->draw_flags & ~DRAW_FLAG_SUPPRESS, 0x4003u) << "the other bits as stored";
  }
  // The callback switches bit 30 alone, whatever the other bits hold.
  for (uint32_t others : {0x0u, 0xBFFFFFFFu, 0x80000080u}) {
    lamp->draw_flags = others;
    height(*r, 10.0, 0.0);
    EXPECT_EQ(lamp->draw_flags, others & ~DRAW_FLAG_SUPPRESS);
    height(*r, 500.0, 0.0);
    EXPECT_EQ(lamp->draw_flags, others | DRAW_FLAG_SUPPRESS);
  }
  lamp->draw_flags = 0x4003 | DRAW_FLAG_SUPPRESS;

  // A knob click changes the lamp only at the next height callback.
  height(*r, 60.0, 0.0);  // about 197 ft
  EXPECT_TRUE(lamp_lit(*r));
  for (int i = 0; i < 3; ++i) r->host.click(DECREASE_X, KNOB_Y);
  EXPECT_TRUE(lamp_lit(*r)) << "no callback yet";
  r->host.call_value_callback(r->element(HEIGHT));
  EXPECT_FALSE(lamp_lit(*r)) << "197 ft against 170";

  // With a decision height of 0 every call puts the lamp out.
  for (int i = 0; i < 17; ++i) r->host.click(DECREASE_X, KNOB_Y);
  ASSERT_EQ(bits(marker(*r)), bits(0.0));
  for (double a : {0.0, -10.0, 100.0, NaN}) {
    lamp->draw_flags = 0x4003;
    height(*r, a, 0.0);
    EXPECT_FALSE(lamp_lit(*r)) << a;
  }
}

TEST(RadarAltimeter, PicturesAreEightBitWithTheirOwnPaletteInLanguage2057) {
  std::unique_ptr<Loaded> r(radar_altimeter());
  using Resources = std::vector<std::pair<uint32_t, uint16_t>>;
  EXPECT_EQ(r->plugin.bitmap_resources(),
            (Resources{{0x1000, 2057}, {0x1100, 2057}, {0x1200, 2057}, {0x1300, 2057}, {0x1400, 2057}}));
  EXPECT_EQ(r->plugin.gauge().picture_language, 2057);
  struct {
    uint32_t id;
    int width, height;
  } pictures[] = {{0x1000, 302, 302}, {0x1100, 302, 302}, {0x1200, 29, 29}, {0x1300, 119, 10}, {0x1400, 13, 21}};
  for (const auto& p : pictures) {
    SCOPED_TRACE("bitmap " + host::hex(p.id));
    host::Bitmap b = r->plugin.picture(p.id);
    EXPECT_EQ(b.width, p.width);
    EXPECT_EQ(b.height, p.height) << "positive: bottom-up rows";
    EXPECT_EQ(b.header_size, 40u);
    EXPECT_EQ(b.planes, 1);
    EXPECT_EQ(b.bit_count, 8);
    EXPECT_EQ(b.compression, 0u);
    EXPECT_EQ(b.palette_entries, 256u);
    EXPECT_EQ(b.resource_size, 40u + 256 * 4 + (p.width + 3) / 4 * 4 * p.height) << "nothing more";
  }
  constexpr uint32_t FACE = 0x080808, BLACK = 0;
  host::Bitmap dial = r->plugin.picture(0x1000), mask = r->plugin.picture(0x1100);
  host::Bitmap lamp = r->plugin.picture(0x1200), needle = r->plugin.picture(0x1300);
  EXPECT_EQ(dial.pixel(0, 151), BLACK) << "outside the bezel";
  EXPECT_EQ(dial.pixel(151, 110), FACE);
  EXPECT_EQ(mask.pixel(151, 151), FACE) << "the hub";
  EXPECT_EQ(mask.pixel(24, 151), FACE) << "the 2500 point lies in the sector";
  EXPECT_EQ(mask.pixel(40, 211), BLACK) << "the 2000 point does not";
  EXPECT_EQ(mask.pixel(268, 100), BLACK);
  for (auto [x, y] : {std::pair{0, 0}, {28, 0}, {0, 28}, {28, 28}}) EXPECT_EQ(lamp.pixel(x, y), FACE) << "corners";
  for (int x = 0; x <= 32; ++x)
    for (int y = 0; y < 10; ++y) ASSERT_EQ(needle.pixel(x, y), BLACK) << x << "," << y;
  EXPECT_NE(needle.pixel(40, 5), BLACK) << "the bar";

  std::vector<host::VersionResource> versions = r->plugin.version_resources();
  ASSERT_EQ(versions.size(), 1u);
  EXPECT_EQ(versions[0].id, 1u);
  EXPECT_EQ(versions[0].language, 2057);
  EXPECT_EQ(versions[0].error, "");
  EXPECT_EQ(versions[0].file_version, (std::array<uint16_t, 4>{1, 0, 0, 0}));
  EXPECT_EQ(versions[0].product_version, (std::array<uint16_t, 4>{1, 0, 0, 0}));
}

bool yellow(uint32_t p) { return (p >> 16) > 180 && ((p >> 8) & 0xFF) > 150 && (p & 0xFF) < 100; }

// Pixels along the ray from the dial centre toward a table point, radii 40 to 110, that are
// yellow (the height needle).
int yellow_along(const host::Image& image, const TablePoint& point) {
  const double angle = std::atan2(point.y - 151.0, point.x - 151.0);
  int n = 0;
  for (int radius = 40; radius <= 110; ++radius)
    n += yellow(image.pixel(static_cast<int>(std::lround(151 + radius * std::cos(angle))),
                            static_cast<int>(std::lround(151 + radius * std::sin(angle)))));
  return n;
}

// The host reads the lamp's bit as the height callback left it during the same drawing (the
// needle comes before the lamp in the tree); the mask's sector hides the needle at 2500.
TEST(RadarAltimeter, LampAndNeedleAreDrawnAsTheCallbacksLeaveThem) {
  std::unique_ptr<Loaded> r(radar_altimeter());
  r->host.call(Phase::install);
  r->host.call(Phase::initialize);
  host::Bitmap dial = r->plugin.picture(0x1000), lamp = r->plugin.picture(0x1200);
  for (double feet : {150.0, 250.0, 150.0}) {
    SCOPED_TRACE(std::to_string(feet) + " ft");
    r->host.set_variable(ALTITUDE_VAR, feet / 3.280839895);
    host::Image image = r->host.render();
    ASSERT_EQ(image.width, 302);
    ASSERT_EQ(image.height, 302);
    const bool lit = feet < 200.0;
    EXPECT_EQ(lamp_lit(*r), lit);
    int differ = 0;
    for (int y = 0; y < 29; ++y) {
      for (int x = 0; x < 29; ++x) {
        const uint32_t shown = lit && lamp.pixel(x, y) != 0 ? lamp.pixel(x, y) : dial.pixel(84 + x, 48 + y);
        differ += image.pixel(84 + x, 48 + y) != shown;
      }
    }
    EXPECT_EQ(differ, 0) << (lit ? "the lit lamp over the dial's" : "the dial's unlit lamp");
  }
  const TablePoint& at_2000 = RADALT_TABLE[9];
  const TablePoint& at_2500 = RADALT_TABLE[10];
  r->host.set_variable(ALTITUDE_VAR, 2000.0 / 3.280839895);
  host::Image image = r->host.render();
  EXPECT_GT(yellow_along(image, at_2000), 60) << "the needle toward the 2000 point";
  EXPECT_EQ(yellow_along(image, at_2500), 0);
  r->host.set_variable(ALTITUDE_VAR, 1000.0);
  image = r->host.render();
  EXPECT_EQ(yellow_along(image, at_2500), 0) << "at 2500 the needle lies under the mask's sector";
  EXPECT_EQ(yellow_along(image, at_2000), 0);
}

// ---------------------------------------------------------------- the flap position indicator

constexpr uint32_t FLAP_NEEDLE_VAR = 329;
constexpr uint32_t FLAP_TOP_BAND_EVENT = 65595, FLAP_BOTTOM_BAND_EVENT = 65603;
constexpr uint32_t FLAPS_RAISE_STEP = 65759, FLAPS_LOWER_STEP = 65758;
constexpr uint32_t FLAP_INIT_EVENT = 65760;

const TablePoint FLAP_TABLE[] = {{252, 85, 0.0},   {244, 135, 10.0}, {234, 172, 20.0}, {206, 198, 30.0},
                                 {179, 231, 40.0}, {142, 242, 50.0}, {95, 255, 60.0}};

TEST(FlapIndicator, RecordsHoldThePartsValues) {
  std::unique_ptr<Loaded> f(flap_indicator());
  v610::GaugeHeader* h = f->header();
  expect_header(*f, h, "KWMT_FLAPS1_RIGHT");

  std::vector<ElementHeader*> e = f->plugin.elements();
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(h->root_cell->root, e[0]);
  ASSERT_NE(e[0]->children, nullptr);
  EXPECT_EQ(e[0]->children[0], e[1]);
  EXPECT_EQ(e[0]->children[1], nullptr);
  EXPECT_EQ(e[1]->children, nullptr);

  // One failure list, {1, 2}, {10, 1} then the end, shared by both elements.
  const FailureEntry* failures = e[0]->failures;
  ASSERT_TRUE(f->plugin.contains(failures, 3 * sizeof(FailureEntry)));
  const FailureEntry want[] = {{1, 2, 0}, {10, 1, 0}, {0, 0, 0}};
  EXPECT_EQ(std::memcmp(failures, want, sizeof want), 0);

  expect_element(*e[0], KIND_STATIC_IMAGE, 0x1000, 9, 0, 0, 0, h, failures, 0x4003);
  expect_element(*e[1], KIND_NEEDLE, 0x2000, 88, 102, 15, 15, h, failures, 0x4003);
  EXPECT_EQ(f->image(0)->image_handle, 0u);
  EXPECT_TRUE(all_zero(f->image(0)->host_state, sizeof f->image(0)->host_state));
  const v610::NeedleElement* n = f->needle(1);
  EXPECT_EQ(n->variable.id, FLAP_NEEDLE_VAR);
  EXPECT_TRUE(all_zero(&n->variable.reserved_1, sizeof n->variable - 4));
  EXPECT_TRUE(f->plugin.contains(reinterpret_cast<const void*>(n->variable_callback), 1));
  EXPECT_TRUE(all_zero(n->reserved_1, sizeof n->reserved_1));
  EXPECT_EQ(n->aux_point.x | n->aux_point.y, 0);
  EXPECT_EQ(n->aux_setting, 6u);
  EXPECT_TRUE(all_zero(n->host_state, sizeof n->host_state));
  expect_table(n->table, n->table_count, FLAP_TABLE, 7);

  // Eleven records: four boxes, each on a group-begin record that a group end closes at once,
  // inside an outer group; no child record.
  std::vector<MouseArea*> list = handed_over(*f);
  ASSERT_EQ(list.size(), 11u);
  EXPECT_TRUE(structural(*list[0], AREA_GROUP_BEGIN));
  expect_box(f->plugin, *list[1], AREA_GROUP_BEGIN, 25, 6, 302, 100, POINTER_LOWER, 0x20000000);
  expect_box(f->plugin, *list[3], AREA_GROUP_BEGIN, 25, 202, 302, 100, POINTER_RAISE, 0x20000000);
  expect_box(f->plugin, *list[5], AREA_GROUP_BEGIN, 4, 100, 150, 100, POINTER_LOWER, 0x20200000);
  expect_box(f->plugin, *list[7], AREA_GROUP_BEGIN, 155, 100, 151, 100, POINTER_RAISE, 0x20200000);
  for (size_t i : {2, 4, 6, 8, 9}) EXPECT_TRUE(structural(*list[i], AREA_GROUP_END)) << i;
  EXPECT_TRUE(structural(*list[10], AREA_LIST_END));
  EXPECT_TRUE(f->plugin.contains(list[0], 11 * sizeof(MouseArea)));
}

TEST(FlapIndicator, NeedleShowsVariable329Over274Unclamped) {
  std::unique_ptr<Loaded> f(flap_indicator());
  ElementHeader* needle = f->element(1);
  EXPECT_EQ(bits(f->host.call_value_callback(needle)), bits(0.0)) << "a variable never set reads 0.0";
  struct {
    double value, degrees;
  } cases[] = {{0.0, 0.0},         {2740.0, 10.0},  {16440.0, 60.0},  {-274.0, -1.0},
               {32880.0, 120.0},   {1.0, 1.0 / 274}, {-0.0, -0.0},     {INF, INF},
               {-INF, -INF}};
  for (const auto& c : cases) {
    f->host.set_variable(FLAP_NEEDLE_VAR, c.value);
    EXPECT_EQ(bits(f->host.call_value_callback(needle)), bits(c.degrees)) << c.value;
  }
  f->host.set_variable(FLAP_NEEDLE_VAR, NaN);
  EXPECT_TRUE(std::isnan(f->host.call_value_callback(needle))) << "NaN passes";
  EXPECT_TRUE(f->host.trace().empty());
}

// The area whose box a click reaches, as the list gives them, first in list order winning:
// 1 the top band, 3 the bottom band, 5 the left middle area, 7 the right middle area; -1 none.
int flap_area(int x, int y) {
  auto in = [&](int left, int top, int width, int height) {
    return x >= left && x < left + width && y >= top && y < top + height;
  };
  if (in(25, 6, 302, 100)) return 1;
  if (in(25, 202, 302, 100)) return 3;
  if (in(4, 100, 150, 100)) return 5;
  if (in(155, 100, 151, 100)) return 7;
  return -1;
}

TEST(FlapIndicator, EveryPointReachesTheAreaItsPlaceGivesFiringItsEventWithZero) {
  std::unique_ptr<Loaded> f(flap_indicator());
  // The places the Part names, on their own.
  const struct {
    int x, y, area;
  } named[] = {
      {30, 99, 1},   {30, 105, 1},  {153, 105, 1}, {200, 105, 1}, {30, 106, 5},  {200, 106, 7},  // top band over the middle
      {30, 199, 5},  {30, 200, -1}, {30, 201, -1}, {30, 202, 3},  {200, 201, -1},               // the strip
      {153, 150, 5}, {154, 150, -1}, {155, 150, 7}, {305, 150, 7}, {306, 150, -1},               // middle areas
      {3, 150, -1},  {4, 150, 5},                                                               // left of the dial
      {326, 6, 1},   {327, 6, -1},  {326, 301, 3}, {327, 301, -1}, {310, 50, 1},  {311, 250, 3}, // bands past the dial
      {24, 50, -1},  {25, 5, -1},   {25, 6, 1},    {25, 302, -1},  {0, 0, -1},    {-1, 150, -1},
  };
  std::vector<MouseArea*> list = handed_over(*f);
  ASSERT_EQ(list.size(), 11u);
  const uint32_t events[] = {0, FLAP_TOP_BAND_EVENT, 0, FLAP_BOTTOM_BAND_EVENT, 0, FLAPS_RAISE_STEP, 0,
                             FLAPS_LOWER_STEP};
  auto check = [&](int x, int y, int area) {
    f->host.clear_trace();
    HandlerCall c = f->host.click(x, y);
    if (area < 0) {
      ASSERT_EQ(c.area, nullptr) << x << "," << y;
      ASSERT_TRUE(f->host.trace().empty()) << x << "," << y;
      return;
    }
    ASSERT_EQ(c.area, list[area]) << x << "," << y;
    ASSERT_EQ(c.result, 0u);
    ASSERT_EQ(c.events, (std::vector<KeyEvent>{{events[area], 0}})) << x << "," << y;
    ASSERT_EQ(f->host.trace().size(), 1u);
  };
  for (const auto& p : named) {
    ASSERT_EQ(flap_area(p.x, p.y), p.area) << p.x << "," << p.y;
    check(p.x, p.y, p.area);
  }
  // Every point of the gauge and a margin round it.
  for (int y = -2; y <= 304; ++y)
    for (int x = -2; x <= 329; ++x) check(x, y, flap_area(x, y));
}

TEST(FlapIndicator, EveryInitializeFiresTheStartEventWithSevenAfterTheElements) {
  std::unique_ptr<Loaded> f(flap_indicator());
  for (int i = 0; i < 3; ++i) {
    f->host.clear_trace();
    f->host.set_result("fire_key_event", 0x70 + i);
    EXPECT_EQ(f->host.call(Phase::initialize), 0x70u + i) << "fire_key_event's result";
    EXPECT_EQ(f->entries(), (std::vector<std::string>{"elements_initialize", "fire_key_event"}));
    EXPECT_EQ(f->host.trace()[0].arguments, (std::vector<uint32_t>{word(f->element(0))}));
    EXPECT_EQ(f->host.key_events(), (std::vector<KeyEvent>{{FLAP_INIT_EVENT, 7}}));
  }
}

TEST(FlapIndicator, PicturesAreEightBitWithTheirOwnPaletteInLanguage1033) {
  std::unique_ptr<Loaded> f(flap_indicator());
  using Resources = std::vector<std::pair<uint32_t, uint16_t>>;
  EXPECT_EQ(f->plugin.bitmap_resources(), (Resources{{0x1000, 1033}, {0x2000, 1033}}));
  EXPECT_EQ(f->plugin.gauge().picture_language, 1033);
  EXPECT_TRUE(f->plugin.version_resources().empty());
  struct {
    uint32_t id;
    int width, height;
  } pictures[] = {{0x1000, 302, 302}, {0x2000, 149, 32}};
  for (const auto& p : pictures) {
    SCOPED_TRACE("bitmap " + host::hex(p.id));
    host::Bitmap b = f->plugin.picture(p.id);
    EXPECT_EQ(b.width, p.width);
    EXPECT_EQ(b.height, p.height) << "positive: bottom-up rows";
    EXPECT_EQ(b.header_size, 40u);
    EXPECT_EQ(b.planes, 1);
    EXPECT_EQ(b.bit_count, 8);
    EXPECT_EQ(b.compression, 0u);
    EXPECT_EQ(b.palette_entries, 256u);
    EXPECT_EQ(b.resource_size, 40u + 256 * 4 + (p.width + 3) / 4 * 4 * p.height) << "nothing more";
  }
  host::Bitmap needle = f->plugin.picture(0x2000);
  for (int y = 27; y < 32; ++y)
    for (int x = 0; x < 149; ++x) ASSERT_EQ(needle.pixel(x, y), 0u) << x << "," << y;
  EXPECT_NE(needle.pixel(148, 9), 0u) << "the point";
  EXPECT_NE(needle.pixel(15, 15), 0u) << "the pivot lies in the base";
}

bool light(uint32_t p) { return (p >> 16) > 150 && ((p >> 8) & 0xFF) > 150 && (p & 0xFF) > 150; }

// The dial is drawn whole at column 9, the canvas reaching its right edge at 311; the needle
// lies along the line from its pivot toward the table point of its value, read as gauge pixels.
TEST(FlapIndicator, DialIsDrawnWholeAtColumnNineAndTheNeedleTowardItsTablePoint) {
  std::unique_ptr<Loaded> f(flap_indicator());
  host::Bitmap dial = f->plugin.picture(0x1000);
  for (int k : {0, 1, 6}) {
    SCOPED_TRACE("table point " + std::to_string(k));
    f->host.set_variable(FLAP_NEEDLE_VAR, FLAP_TABLE[k].value * 274.0);
    host::Image image = f->host.render();
    ASSERT_EQ(image.width, 311);
    ASSERT_EQ(image.height, 302);
    int differ = 0;
    for (int y = 0; y < 302; ++y) {
      for (int x = 0; x < 9; ++x) differ += image.pixel(x, y) != 0;
      for (int x = 0; x < 60; ++x) differ += image.pixel(9 + x, y) != dial.pixel(x, y);  // left of the needle
      differ += image.pixel(310, y) != dial.pixel(301, y);
    }
    EXPECT_EQ(differ, 0);
    // The picture's row 15 from the pivot points at the table point; the blade runs from the
    // pivot (15, 15) to its point (148, 9), a little above that row.
    const double angle = std::atan2(FLAP_TABLE[k].y - 102.0, FLAP_TABLE[k].x - 88.0) + std::atan2(9.0 - 15, 148.0 - 15);
    int lit = 0;
    for (int radius = 30; radius <= 110; ++radius)
      lit += light(image.pixel(static_cast<int>(std::lround(88 + radius * std::cos(angle))),
                               static_cast<int>(std::lround(102 + radius * std::sin(angle)))));
    EXPECT_GT(lit, 75) << "the blade along the line to the point";
  }
}

// ---------------------------------------------------------------- the version-610 frame

// What each gauge's routines call, in order.
struct OlderGauge {
  const char* name;
  std::vector<std::string> install, initialize, update;
  std::vector<KeyEvent> initialize_events;
  int x, y;  // a point inside one of its areas
};
const OlderGauge RADALT{"vq_radalt",
                        {"elements_install", "mouse_areas_bind", "mouse_areas_add", "bind_variable"},
                        {"elements_initialize"},
                        {"refresh_variable", "elements_update"},
                        {},
                        INCREASE_X,
                        KNOB_Y};
const OlderGauge FLAP{"KWMT_FLAPS1_RIGHT",
                      {"elements_install", "mouse_areas_bind", "mouse_areas_add"},
                      {"elements_initialize", "fire_key_event"},
                      {"elements_update"},
                      {{FLAP_INIT_EVENT, 7}},
                      30,
                      10};
const OlderGauge* const OLDER[] = {&RADALT, &FLAP};
void PrintTo(const OlderGauge* g, std::ostream* os) { *os << g->name; }

std::vector<std::string> entries_of(const OlderGauge& g, Phase phase) {
  switch (phase) {
    case Phase::query: return {"elements_query"};
    case Phase::install: return g.install;
    case Phase::initialize: return g.initialize;
    case Phase::update: return g.update;
    case Phase::generate: return {"elements_generate"};
    case Phase::draw: return {"elements_draw"};
    case Phase::kill: return {"mouse_areas_remove", "elements_kill"};
  }
  return {};
}

class Frame610 : public ::testing::TestWithParam<const OlderGauge*> {
 protected:
  void SetUp() override { l.reset(new Loaded(plugin_path(GetParam()->name))); }
  std::unique_ptr<Loaded> l;
};
INSTANTIATE_TEST_SUITE_P(Older, Frame610, ::testing::ValuesIn(OLDER),
                         [](const auto& info) { return std::string(info.param->name); });

// Install: the root with install's argument to elements_install; the list and header to
// mouse_areas_bind with the root's handle + 4, a 32-bit sum that wraps; the same two to
// mouse_areas_add, whose list the host then hit-tests. Every install alike.
TEST_P(Frame610, InstallBindsTheAreasWithTheRootHandlePlusFourAndHandsThemOver) {
  const OlderGauge& g = *GetParam();
  const uint32_t root = word(l->element(0)), header = word(l->header());
  EXPECT_TRUE(l->host.mouse_areas().empty()) << "no list before install";
  const struct {
    uint32_t handle, bound;
  } handles[] = {{0, 4}, {0x10000, 0x10004}, {0xFFFFFFFE, 2}, {0xFFFFFFFC, 0}, {0x7FFFFFFF, 0x80000003}};
  uint32_t list = 0;
  for (const auto& c : handles) {
    SCOPED_TRACE("handle " + host::hex(c.handle));
    SessionTestHook::set_first_image_handle(l->host, c.handle);
    l->host.clear_trace();
    const uint32_t last = 0x600 + c.bound;
    l->host.set_result(g.install.back(), last);
    const uint32_t argument = c.handle ^ 0x55;
    EXPECT_EQ(l->host.call(Phase::install, argument), last) << "the last entry's result";
    EXPECT_EQ(l->image(0)->image_handle, c.handle);
    ASSERT_EQ(l->entries(), g.install);
    const auto& t = l->host.trace();
    EXPECT_EQ(t[0].arguments, (std::vector<uint32_t>{root, argument}));
    ASSERT_EQ(t[1].arguments.size(), 3u);
    if (list == 0) list = t[1].arguments[0];
    EXPECT_EQ(t[1].arguments, (std::vector<uint32_t>{list, header, c.bound}));
    EXPECT_EQ(t[2].arguments, (std::vector<uint32_t>{list, header})) << "the same list and header every time";
    ASSERT_FALSE(l->host.mouse_areas().empty());
    EXPECT_EQ(word(l->host.mouse_areas()[0]), list);
    l->host.set_result(g.install.back(), 0);
  }
}

TEST_P(Frame610, KillTakesTheListBackBeforeTheElementsEvenWithoutAnInstall) {
  const OlderGauge& g = *GetParam();
  const uint32_t root = word(l->element(0)), header = word(l->header());
  l->host.set_result("elements_kill", 0x4B);
  l->host.set_result("mouse_areas_remove", 0x52);
  for (bool installed : {false, true, true}) {
    SCOPED_TRACE(installed ? "after install" : "without install");
    if (installed) l->host.call(Phase::install);
    const uint32_t list = installed ? word(l->host.mouse_areas()[0]) : 0;
    EXPECT_EQ(l->host.click(g.x, g.y).area != nullptr, installed);
    l->host.clear_trace();
    EXPECT_EQ(l->host.call(Phase::kill), 0x4Bu) << "elements_kill's result";
    ASSERT_EQ(l->entries(), entries_of(g, Phase::kill));
    const auto& t = l->host.trace();
    if (installed) EXPECT_EQ(t[0].arguments, (std::vector<uint32_t>{list, header}));
    EXPECT_EQ(t[0].arguments[1], header);
    EXPECT_TRUE(l->plugin.contains(reinterpret_cast<void*>(static_cast<uintptr_t>(t[0].arguments[0])), 44));
    EXPECT_EQ(t[1].arguments, (std::vector<uint32_t>{root}));
    EXPECT_TRUE(l->host.mouse_areas().empty());
    EXPECT_EQ(l->host.click(g.x, g.y).area, nullptr) << "after kill no click reaches the list";
  }
}

TEST_P(Frame610, EveryRoutineCallsItsEntriesInOrderAndReturnsTheLastResult) {
  const OlderGauge& g = *GetParam();
  const uint32_t root = word(l->element(0));
  for (const host::PhaseInfo& p : host::PHASES) {
    SCOPED_TRACE(p.name);
    const std::vector<std::string> want = entries_of(g, p.phase);
    for (int round = 0; round < 2; ++round) {  // a second call repeats the first
      l->host.clear_trace();
      l->host.set_result(want.back(), 0xC0DE0000 + round);
      EXPECT_EQ(l->host.call(p.phase, 0xA0 + round), 0xC0DE0000u + round);
      l->host.set_result(want.back(), 0);
      ASSERT_EQ(l->entries(), want);
      const host::TraceEntry& first = l->host.trace()[0];
      if (p.phase == Phase::query || p.phase == Phase::draw || p.phase == Phase::initialize)
        EXPECT_EQ(first.arguments, (std::vector<uint32_t>{root}));
      if (p.phase == Phase::generate) EXPECT_EQ(first.arguments, (std::vector<uint32_t>{root, 0xA0u + round}));
      if (p.phase == Phase::initialize) EXPECT_EQ(l->host.key_events(), g.initialize_events);
      if (p.phase == Phase::update) EXPECT_EQ(l->host.trace().back().arguments, (std::vector<uint32_t>{root}));
    }
  }
  EXPECT_FALSE(l->host.service(10)) << "no service callback";
  l->host.clear_trace();
  for (uint32_t id : {0u, 6u, 10u, 0xFFFFFFFFu}) EXPECT_FALSE(l->host.service(id));
  EXPECT_TRUE(l->host.trace().empty()) << "a service request calls nothing";
}

// Service tables of the test's own, chained: each entry of table T notes its call and points
// ImportTable.services at table T + 1 before it returns. A routine that kept the address it
// first read would call one table twice.
struct Chain {
  static constexpr int TABLES = 8;
  ImportTable* import_table = nullptr;
  v610::StaticImageElement* root = nullptr;
  uint32_t handle = 0;  // what elements_install leaves in the root image
  std::vector<std::pair<int, std::string>> calls;
  std::vector<std::vector<uint32_t>> arguments;
  HostServices tables[TABLES]{};
};
Chain chain;

template <int T>
uint32_t step(const char* entry, std::vector<uint32_t> arguments) {
  chain.calls.emplace_back(T, entry);
  chain.arguments.push_back(std::move(arguments));
  chain.import_table->services = &chain.tables[T + 1 < Chain::TABLES ? T + 1 : T];
  return 0x1000 * (T + 1);
}
template <int T>
uint32_t GAUGE_CALL c_root(ElementHeader* root) {
  return step<T>("elements", {word(root)});
}
template <int T>
uint32_t GAUGE_CALL c_install(ElementHeader* root, uint32_t argument) {
  chain.root->image_handle = chain.handle;
  return step<T>("elements_install", {word(root), argument});
}
template <int T>
uint32_t GAUGE_CALL c_generate(ElementHeader* root, uint32_t argument) {
  return step<T>("elements_generate", {word(root), argument});
}
template <int T>
uint32_t GAUGE_CALL c_bind(MouseArea* areas, v610::GaugeHeader* gauge, uint32_t handle_plus_4) {
  return step<T>("mouse_areas_bind", {word(areas), word(gauge), handle_plus_4});
}
template <int T>
uint32_t GAUGE_CALL c_add(MouseArea* areas, v610::GaugeHeader* gauge) {
  return step<T>("mouse_areas_add", {word(areas), word(gauge)});
}
template <int T>
uint32_t GAUGE_CALL c_remove(MouseArea* areas, v610::GaugeHeader* gauge) {
  return step<T>("mouse_areas_remove", {word(areas), word(gauge)});
}
template <int T>
uint32_t GAUGE_CALL c_fire(uint32_t id, int32_t value) {
  return step<T>("fire_key_event", {id, static_cast<uint32_t>(value)});
}
template <int T>
uint32_t GAUGE_CALL c_bind_variable(BoundVariable* v) {
  return step<T>("bind_variable", {word(v)});
}
template <int T>
uint32_t GAUGE_CALL c_refresh(BoundVariable* v) {
  return step<T>("refresh_variable", {word(v)});
}
template <int T>
void fill(HostServices& t) {
  t.elements_query = t.elements_initialize = t.elements_update = t.elements_draw = t.elements_kill = c_root<T>;
  t.elements_install = c_install<T>;
  t.elements_generate = c_generate<T>;
  t.mouse_areas_bind = c_bind<T>;
  t.mouse_areas_add = c_add<T>;
  t.mouse_areas_remove = c_remove<T>;
  t.fire_key_event = c_fire<T>;
  t.bind_variable = c_bind_variable<T>;
  t.refresh_variable = c_refresh<T>;
}
template <int... T>
void fill_all(std::integer_sequence<int, T...>) {
  (fill<T>(chain.tables[T]), ...);
}

// The element entries all note "elements"; the others their own name.
std::vector<std::string> chained_names(const std::vector<std::string>& entries) {
  std::vector<std::string> out;
  for (const std::string& e : entries)
    out.push_back(e.rfind("elements_", 0) == 0 && e != "elements_install" && e != "elements_generate" ? "elements" : e);
  return out;
}

TEST_P(Frame610, EveryHostCallReadsTheServicesAddressAfresh) {
  const OlderGauge& g = *GetParam();
  l->host.call(Phase::install);  // our install: the host holds the list, for the click below
  const uint32_t list = word(l->host.mouse_areas()[0]);
  const size_t ours = l->host.trace().size();
  chain = {};
  chain.import_table = l->plugin.import_table();
  chain.root = l->image(0);
  chain.handle = 0xFFFFFFFD;
  fill_all(std::make_integer_sequence<int, Chain::TABLES>());
  for (const host::PhaseInfo& p : host::PHASES) {
    SCOPED_TRACE(p.name);
    chain.calls.clear();
    chain.arguments.clear();
    SessionTestHook::point_plugin_at(l->host, &chain.tables[0]);
    const std::vector<std::string> want = chained_names(entries_of(g, p.phase));
    EXPECT_EQ(l->host.call(p.phase, 9), 0x1000u * want.size()) << "the result of the last table's entry";
    ASSERT_EQ(chain.calls.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(chain.calls[i].first, static_cast<int>(i)) << "call " << i << " through table " << i;
      EXPECT_EQ(chain.calls[i].second, want[i]);
    }
    if (p.phase == Phase::install)
      EXPECT_EQ(chain.arguments[1], (std::vector<uint32_t>{list, word(l->header()), 1u}))
          << "the handle elements_install left, + 4, wrapped";
  }
  // Two clicks: each handler call reads the table then in place.
  chain.calls.clear();
  SessionTestHook::point_plugin_at(l->host, &chain.tables[2]);
  l->host.click(g.x, g.y);
  l->host.click(g.x, g.y);
  using Calls = std::vector<std::pair<int, std::string>>;
  const Calls fired = &g == &FLAP ? Calls{{2, "fire_key_event"}, {3, "fire_key_event"}} : Calls{};
  EXPECT_EQ(chain.calls, fired) << "the flap handlers fire through the table in place; the knob calls nothing";
  SessionTestHook::point_plugin_at(l->host, SessionTestHook::services(l->host));
  EXPECT_EQ(l->host.trace().size(), ours) << "our own table saw nothing while the chain was in place";
}

// ---------------------------------------------------------------- our host with a version-610 gauge

// An area list that fails its checks is not taken, and the fault comes out of the call into the
// plug-in once the plug-in's code has returned, with every entry it called in the trace. The
// session goes on: a good list is taken at the next install.
TEST(OlderHost, AFaultyAreaListIsReportedOnceTheRoutineReturnsAndNotTaken) {
  Loaded o(test_plugin_path("test_older"));
  const struct {
    uint32_t argument;
    const char* message;
  } faults[] = {
      {1, "mouse_areas_add: MouseArea.kind: 7 is no known area kind (mouse area 1)"},
      {2, "mouse_areas_add: MouseArea list: 0x10 points outside the module"},
      {3, "mouse_areas_add: GaugeHeader argument 0x0, expected the gauge's header"},
      // Checked against the gauge's records: the host writes the words the list lies on.
      {4, " overlaps StaticImageElement.host_state of element root, which the host writes (mouse area 0)"},
  };
  for (const auto& f : faults) {
    SCOPED_TRACE(f.message);
    o.host.clear_trace();
    try {
      o.host.call(Phase::install, f.argument);
      ADD_FAILURE() << "no fault reported";
    } catch (const host::LoadError& e) {
      EXPECT_NE(std::string(e.what()).find(f.message), std::string::npos) << e.what();
    }
    EXPECT_EQ(o.entries(), (std::vector<std::string>{"elements_install", "mouse_areas_add"}));
    EXPECT_TRUE(o.host.mouse_areas().empty());
    EXPECT_EQ(o.host.click(1, 1).area, nullptr);
  }
  EXPECT_EQ(o.host.call(Phase::install, 0), 0u) << "no fault left over";
  ASSERT_EQ(o.host.mouse_areas().size(), 4u);
  EXPECT_NE(o.host.click(1, 1).area, nullptr);
  // Taking back a list the host does not hold.
  try {
    o.host.call(Phase::generate, 1);
    ADD_FAILURE() << "no fault reported";
  } catch (const host::LoadError& e) {
    EXPECT_NE(std::string(e.what()).find("mouse_areas_remove: the list 0x"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("is not the one the host holds"), std::string::npos) << e.what();
  }
  EXPECT_EQ(o.host.mouse_areas().size(), 4u) << "the list held stays";
  EXPECT_EQ(o.host.call(Phase::kill), 0u);
  EXPECT_TRUE(o.host.mouse_areas().empty());
}

TEST(OlderHost, PicturesAreTakenInTheLanguageThePluginStoresThem) {
  Loaded o(test_plugin_path("test_older"));
  EXPECT_EQ(o.plugin.gauge().picture_language, 1031);
  EXPECT_EQ(o.plugin.picture(0x100).language, 1031);
  host::Image image = o.host.render();
  EXPECT_EQ(image.width, 20);
  EXPECT_EQ(image.height, 10);
}

uint16_t seen_control = 0;
uint32_t GAUGE_CALL seen_query(ElementHeader*) {
  seen_control = host::fpu_control();
  return 0;
}
uint32_t GAUGE_CALL seen_fire(uint32_t, int32_t) {
  seen_control = host::fpu_control();
  return 0;
}

// Plug-in code runs at the control word of a Windows host, and ours is back when it returns.
TEST(OlderHost, PluginCodeRunsUnderTheWindowsControlWordAndOursComesBack) {
  Loaded o(test_plugin_path("test_older"));
  o.host.call(Phase::install);
  HostServices own{};
  own.elements_query = seen_query;
  own.fire_key_event = seen_fire;
  SessionTestHook::point_plugin_at(o.host, &own);
  const uint16_t ours = host::fpu_control();
  ASSERT_NE(ours, host::PLUGIN_FPU_CONTROL) << "a mingw program's own word: the test would show nothing";
  seen_control = 0;
  o.host.call(Phase::query);
  EXPECT_EQ(seen_control, 0x027F);
  EXPECT_EQ(host::fpu_control(), ours);
  seen_control = 0;
  ASSERT_NE(o.host.click(1, 1).area, nullptr);
  EXPECT_EQ(seen_control, 0x027F);
  EXPECT_EQ(host::fpu_control(), ours);
  SessionTestHook::point_plugin_at(o.host, SessionTestHook::services(o.host));
}

// ---------------------------------------------------------------- gauge_host

TEST(OlderProgram, DescribeShowsTheVersionTheListsSourceAndTheVersionResource) {
  Output d = gauge_host("describe " + quoted(plugin_path("vq_radalt")));
  EXPECT_EQ(d.status, 0) << d.text;
  for (const char* line :
       {"gauge: VQ.radalt, interface version 610\n", "record_id 0x13, version 0x0,", "version 610, size_x 57, size_y 0\n",
        "service_callback none, root_cell +0x", "mouse_areas handed over at install\n", "pictures in language 2057\n",
        "needle, bitmap 0x1400 (13 x 21), at 151,151, offset -115,11, draw flags 0x4003, failures {1, 1} end\n",
        "variable 73, variable callback +0x", "mouse areas: handed over at install\n",
        "0x1000 language 2057: 302 x 302, 8 bits, bottom-up, 256 palette entries, 92872 bytes\n",
        "version resources:\n  1 language 2057: file version 1.0.0.0, product version 1.0.0.0\n"})
    EXPECT_NE(d.text.find(line), std::string::npos) << line << "\n" << d.text;
  Output f = gauge_host("describe " + quoted(plugin_path("KWMT_FLAPS1_RIGHT")));
  EXPECT_EQ(f.status, 0) << f.text;
  for (const char* line : {"pictures in language 1033\n", "version resources: none\n"})
    EXPECT_NE(f.text.find(line), std::string::npos) << line << "\n" << f.text;
}

TEST(OlderProgram, ServiceSaysThereIsNoServiceCallbackAndCallsNothing) {
  Output r = gauge_host("run " + quoted(plugin_path("vq_radalt")) + " --phase install --service 10 --service 6");
  EXPECT_EQ(r.status, 0) << r.text;
  const char* expected =
      "service 10: the gauge has no service callback; nothing called\n"
      "service 6: the gauge has no service callback; nothing called\n"
      "unload\n";
  EXPECT_NE(r.text.find(expected), std::string::npos) << r.text;
  EXPECT_NE(r.text.find("  bind_variable(+0x"), std::string::npos) << r.text;
  EXPECT_NE(r.text.find(") -> 0x0, variable 2\n"), std::string::npos) << r.text;
}

TEST(OlderProgram, AKeyEventFromInitializeShowsInTheTraceAsAClicksDoes) {
  Output r = gauge_host("run " + quoted(plugin_path("KWMT_FLAPS1_RIGHT")) +
                        " --phase install --phase initialize --click 30,10");
  EXPECT_EQ(r.status, 0) << r.text;
  const std::string text = std::regex_replace(r.text, std::regex("\\+0x[0-9A-F]+"), "+X");
  const char* expected =
      "phase initialize -> 0x0\n"
      "  elements_initialize(+X) -> 0x0\n"
      "  fire_key_event(65760, 7) -> 0x0\n"
      "  key event 65760 (0x100E0) value 7\n"
      "click 30,10: mouse area 1 (box 25,6 302x100), handler returned 0x0\n"
      "  fire_key_event(65595, 0) -> 0x0\n"
      "  key event 65595 (0x1003B) value 0\n"
      "unload\n";
  EXPECT_NE(text.find(expected), std::string::npos) << text;
}

TEST(OlderProgram, AFaultyAreaListEndsTheRunNamingTheFault) {
  Output r = gauge_host("run " + quoted(test_plugin_path("test_older")) + " --phase install=1 --click 1,1");
  EXPECT_EQ(r.status, 1) << r.text;
  for (const char* line : {"phase install(0x1): a host entry found a fault\n  elements_install(+0x",
                           "  mouse_areas_add(+0x", "test_older.gau: mouse_areas_add: MouseArea.kind: 7 is no known area kind (mouse area 1)"})
    EXPECT_NE(r.text.find(line), std::string::npos) << line << "\n" << r.text;
  EXPECT_EQ(r.text.find("click 1,1"), std::string::npos) << "the run ends at the fault";
}

}  // namespace
