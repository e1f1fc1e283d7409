// The slider plug-ins, loaded from their built files and driven by our host: the throttle,
// propeller and mixture levers (their records, the values their handlers fire, their hit areas,
// their pictures and how the host draws the levers) and the flap lever (its records, its step
// areas, its refresh service, its pictures and how the host draws its handle).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "host/host.h"
#include "support.h"

namespace {

using host::HandlerCall;
using host::KeyEvent;

// ---------------------------------------------------------------- what each gauge holds

constexpr uint32_t LEFT_THROTTLE_SET = 65820, RIGHT_THROTTLE_SET = 65821;
constexpr uint32_t LEFT_PROP_SET = 65923, RIGHT_PROP_SET = 65924;
constexpr uint32_t LEFT_MIXTURE_SET = 65919, RIGHT_MIXTURE_SET = 65920;

constexpr uint64_t SCALE_95 = 0xBF77C00000000000ull;  // -95/16384
constexpr uint64_t SCALE_90 = 0xBF76800000000000ull;  // -90/16384

struct Lever {
  uint32_t bitmap_id;
  int x, y;
  uint32_t variable;
  uint64_t y_scale_bits;
};

// One child mouse area and the events its handler fires for a value, in order.
struct Area {
  int x, width, height;
  std::vector<uint32_t> events;
};

// Columns and rows of a drawn part, inclusive.
struct Extent {
  int x0, y0, x1, y1;
  bool operator==(const Extent&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Extent& e) {
  return os << "columns " << e.x0 << "-" << e.x1 << ", rows " << e.y0 << "-" << e.y1;
}

struct Picture {
  uint32_t id;
  int width, height;
  std::vector<Extent> parts;  // each drawn part; the parts lie side by side, left to right
};

struct Gauge {
  const char* name;
  Lever left, right;
  std::vector<Area> areas;
  std::vector<std::pair<int, int>> rows;  // {pointer row, lever value}, inside and outside the areas
  std::vector<Picture> pictures;
};

const Gauge THROTTLE{
    "kx4g_throttle",
    {0x1200, 0, 95, 128, SCALE_95},
    {0x1300, 0, 95, 163, SCALE_95},
    {{0, 30, 248, {LEFT_THROTTLE_SET}},
     {72, 30, 248, {RIGHT_THROTTLE_SET}},
     {32, 38, 248, {LEFT_THROTTLE_SET, RIGHT_THROTTLE_SET}}},
    // (248 - row) * 66
    {{0, 16368}, {1, 16302}, {247, 66}, {248, 0}, {249, -66}, {-1, 16434}},
    {{0x100, 102, 248, {{9, 106, 25, 235}, {77, 107, 93, 236}}},
     {0x1200, 102, 248, {{5, 0, 30, 139}}},
     {0x1300, 102, 248, {{73, 0, 98, 139}}}},
};

const Gauge PROP{
    "kx4g_prop",
    {0x1100, 0, 90, 129, SCALE_95},
    {0x1100, 70, 90, 164, SCALE_95},
    {{0, 70, 200, {LEFT_PROP_SET}}, {90, 140, 200, {LEFT_PROP_SET, RIGHT_PROP_SET}}},
    // (225 - row) * 73; row 0 lies above full scale and is sent as it is
    {{0, 16425}, {1, 16352}, {199, 1898}, {200, 1825}, {225, 0}, {226, -73}, {-1, 16498}},
    {{0x100, 152, 248, {{50, 104, 73, 234}, {120, 105, 143, 235}}}, {0x1100, 69, 143, {{3, 3, 68, 140}}}},
};

const Gauge MIXTURE{
    "kx4g_mixture",
    {0x1100, 12, 88, 130, SCALE_95},
    {0x1100, 81, 90, 165, SCALE_90},
    {{0, 50, 200, {LEFT_MIXTURE_SET}}, {100, 135, 200, {RIGHT_MIXTURE_SET}}},
    {{0, 16425}, {1, 16352}, {199, 1898}, {200, 1825}, {225, 0}, {226, -73}, {-1, 16498}},
    {{0x100, 138, 248, {{4, 105, 27, 235}, {74, 104, 97, 234}}}, {0x1100, 56, 138, {{0, 0, 53, 137}}}},
};

const Gauge* const GAUGES[] = {&THROTTLE, &PROP, &MIXTURE};
void PrintTo(const Gauge* g, std::ostream* os) { *os << g->name; }

std::vector<KeyEvent> fired(const std::vector<uint32_t>& events, int value) {
  std::vector<KeyEvent> out;
  for (uint32_t id : events) out.push_back({id, value});
  return out;
}

using host::bits;

// A gauge loaded into our host.
struct Loaded {
  explicit Loaded(const Gauge& g) : plugin(plugin_path(g.name)), host(plugin) {}
  host::Plugin plugin;
  host::Host host;
  v800::SliderElement* slider(size_t i) { return reinterpret_cast<v800::SliderElement*>(plugin.elements().at(i)); }
};

class Levers : public ::testing::TestWithParam<const Gauge*> {};
INSTANTIATE_TEST_SUITE_P(All, Levers, ::testing::ValuesIn(GAUGES),
                         [](const auto& info) { return std::string(info.param->name); });

// ---------------------------------------------------------------- records

using host::all_zero;

// An element's header words: kind, bitmap and position as given, draw flags 0x83, offset 0,0,
// zero reserved words, its gauge's header, and a failure list holding only the end entry.
void expect_element(const ElementHeader& eh, uint32_t kind, uint32_t bitmap_id, int x, int y, const void* gauge) {
  EXPECT_EQ(eh.kind, kind);
  EXPECT_EQ(eh.bitmap_id, bitmap_id);
  EXPECT_EQ(eh.position_x, x);
  EXPECT_EQ(eh.position_y, y);
  EXPECT_EQ(eh.offset_x, 0);
  EXPECT_EQ(eh.offset_y, 0);
  EXPECT_EQ(eh.gauge, gauge);
  EXPECT_EQ(eh.draw_flags, 0x83u);
  EXPECT_TRUE(all_zero(eh.reserved_1, sizeof eh.reserved_1));
  EXPECT_EQ(eh.reserved_2, 0u);
  EXPECT_EQ(eh.reserved_3, 0u);
  EXPECT_EQ(eh.reserved_4, 0u);
  ASSERT_NE(eh.failures, nullptr);
  EXPECT_TRUE(all_zero(eh.failures, sizeof(FailureEntry)));
}

// A slider's words after its header: no x variable, the y variable and scale given, zero
// reserved and host words, and value callbacks inside the plug-in.
void expect_slider(const host::Plugin& plugin, const v800::SliderElement& s, uint32_t y_variable,
                   uint64_t y_scale_bits) {
  EXPECT_TRUE(all_zero(&s.x_variable, sizeof s.x_variable));
  EXPECT_EQ(s.x_variable_callback, nullptr);
  EXPECT_EQ(bits(s.x_scale), 0u);
  EXPECT_EQ(s.reserved_1, 0u);
  EXPECT_EQ(s.y_variable.id, y_variable);
  EXPECT_TRUE(all_zero(&s.y_variable.reserved_1, sizeof s.y_variable - 4));
  EXPECT_EQ(s.y_variable_callback, nullptr);
  EXPECT_EQ(bits(s.y_scale), y_scale_bits);
  EXPECT_EQ(s.reserved_2, 0u);
  EXPECT_TRUE(all_zero(s.host_state_1, sizeof s.host_state_1));
  EXPECT_TRUE(all_zero(s.host_state_2, sizeof s.host_state_2));
  EXPECT_TRUE(plugin.contains(reinterpret_cast<const void*>(s.x_value_callback), 1));
  EXPECT_TRUE(plugin.contains(reinterpret_cast<const void*>(s.y_value_callback), 1));
  EXPECT_NE(s.x_value_callback, s.y_value_callback);
}

// A group-begin, group-end or list-end record: box 0,0,0,0, no pointer shape, every other word 0.
bool structural(const MouseArea& a, uint32_t kind) {
  MouseArea want{};
  want.kind = kind;
  want.cursor = POINTER_NONE;
  return std::memcmp(&a, &want, sizeof want) == 0;
}

TEST_P(Levers, RecordsHoldTheGaugesValues) {
  const Gauge& g = *GetParam();
  Loaded l(g);
  v800::GaugeHeader* h = l.plugin.header();
  EXPECT_EQ(l.plugin.gauge_name(), g.name);
  EXPECT_EQ(h->version, 800u);
  EXPECT_EQ(h->size_x, 100u);
  EXPECT_EQ(h->size_y, 0u);

  std::vector<ElementHeader*> e = l.plugin.elements();
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(l.plugin.root(), e[0]);

  // The chain: background -> left lever -> right lever.
  ASSERT_NE(e[0]->children, nullptr);
  EXPECT_EQ(e[0]->children[0], e[1]);
  EXPECT_EQ(e[0]->children[1], nullptr);
  ASSERT_NE(e[1]->children, nullptr);
  EXPECT_EQ(e[1]->children[0], e[2]);
  EXPECT_EQ(e[1]->children[1], nullptr);
  EXPECT_EQ(e[2]->children, nullptr);

  const Lever* levers[] = {nullptr, &g.left, &g.right};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE("element " + std::to_string(i));
    const ElementHeader& eh = *e[i];
    if (i == 0) {
      expect_element(eh, KIND_STATIC_IMAGE, 0x100, 0, 0, h);
    } else {
      expect_element(eh, KIND_SLIDER, levers[i]->bitmap_id, levers[i]->x, levers[i]->y, h);
    }
    // A failure list of its own.
    for (size_t j = 0; j < i; ++j) EXPECT_NE(eh.failures, e[j]->failures) << "shares element " << j << "'s list";
  }

  auto* background = reinterpret_cast<v800::StaticImageElement*>(e[0]);
  EXPECT_EQ(background->image_handle, 0u);
  EXPECT_TRUE(all_zero(background->host_state, sizeof background->host_state));

  for (size_t i = 1; i < 3; ++i) {
    SCOPED_TRACE("slider " + std::to_string(i));
    expect_slider(l.plugin, *l.slider(i), levers[i]->variable, levers[i]->y_scale_bits);
  }
  // The service callback takes any id and does nothing.
  for (uint32_t id : {0u, 6u, 10u, 0xFFFFFFFFu}) l.host.service(id);
  EXPECT_TRUE(l.host.trace().empty());
  EXPECT_TRUE(l.host.key_events().empty());

  // Both levers share the frame's two value callbacks.
  EXPECT_EQ(l.slider(1)->x_value_callback, l.slider(2)->x_value_callback);
  EXPECT_EQ(l.slider(1)->y_value_callback, l.slider(2)->y_value_callback);
}

TEST_P(Levers, MouseListIsGroupBeginChildAreasGroupEndListEnd) {
  const Gauge& g = *GetParam();
  Loaded l(g);
  std::vector<MouseArea*> list = l.plugin.mouse_areas();
  ASSERT_EQ(list.size(), g.areas.size() + 3);
  EXPECT_EQ(list[0], l.plugin.header()->mouse_areas);

  EXPECT_TRUE(structural(*list[0], AREA_GROUP_BEGIN));
  EXPECT_TRUE(structural(*list[list.size() - 2], AREA_GROUP_END));
  EXPECT_TRUE(structural(*list.back(), AREA_LIST_END));

  for (size_t i = 0; i < g.areas.size(); ++i) {
    SCOPED_TRACE("area " + std::to_string(i + 2));
    const MouseArea& a = *list[i + 1];
    const Area& want = g.areas[i];
    EXPECT_EQ(a.kind, AREA_CHILD);
    EXPECT_EQ(a.x, want.x);
    EXPECT_EQ(a.y, 0);
    EXPECT_EQ(a.width, want.width);
    EXPECT_EQ(a.height, want.height);
    EXPECT_EQ(a.cursor, POINTER_ACTION);
    EXPECT_EQ(a.event_mask, 0x20800000u);
    EXPECT_EQ(a.reserved_1, 0u);
    EXPECT_EQ(a.reserved_2, 0u);
    EXPECT_EQ(a.reserved_3, 0u);
    EXPECT_TRUE(l.plugin.contains(reinterpret_cast<const void*>(a.pointer_handler), 1));
  }
}

// ---------------------------------------------------------------- handlers

// Every column of every area fires the area's events with the row's value; rows outside the
// area, reached by dragging out of it, follow the same line.
TEST_P(Levers, AreasFireTheirEventsWithTheRowsValueAtEveryColumn) {
  const Gauge& g = *GetParam();
  Loaded l(g);
  std::vector<MouseArea*> list = l.plugin.mouse_areas();
  for (size_t i = 0; i < g.areas.size(); ++i) {
    const Area& area = g.areas[i];
    for (auto [y, value] : g.rows) {
      SCOPED_TRACE("area " + std::to_string(i + 2) + ", row " + std::to_string(y));
      const auto want = fired(area.events, value);
      for (int x = area.x; x < area.x + area.width; ++x) {
        HandlerCall call;
        if (y >= 0 && y < area.height) {
          call = l.host.click(x, y);
        } else {
          std::vector<HandlerCall> calls = l.host.drag({{x, 0}, {x, y}});
          ASSERT_EQ(calls.size(), 2u) << "column " << x;
          call = calls[1];
        }
        ASSERT_EQ(call.area, list[i + 1]) << "column " << x;
        EXPECT_EQ(call.result, 0u) << "column " << x;
        ASSERT_EQ(call.events, want) << "column " << x;
      }
    }
  }
}

TEST_P(Levers, GapsAndRowsBelowTheAreasReachNoHandler) {
  const Gauge& g = *GetParam();
  Loaded l(g);
  const int past = g.areas.back().x + g.areas.back().width;  // one column past the rightmost area
  for (int y = -1; y <= 248; ++y) {
    for (int x = -1; x <= past; ++x) {
      bool covered = false;
      for (const Area& a : g.areas) covered |= x >= a.x && x < a.x + a.width && y >= 0 && y < a.height;
      EXPECT_EQ(l.host.hit(x, y) != nullptr, covered) << "column " << x << ", row " << y;
    }
  }
  // A click in a gap calls nothing and fires nothing.
  HandlerCall gap = l.host.click(g.areas[0].x + g.areas[0].width, 10);
  EXPECT_EQ(gap.area, nullptr);
  EXPECT_TRUE(gap.events.empty());
  EXPECT_TRUE(l.host.key_events().empty());
}

TEST(LeverAreas, GapsAndAreasPastTheBackgroundsAreWhereTheyShouldBe) {
  // The gaps spelled out, and the right areas' last columns beyond the backgrounds' widths.
  {
    Loaded l(THROTTLE);
    for (int x : {30, 31, 70, 71}) EXPECT_EQ(l.host.hit(x, 100), nullptr) << x;
  }
  {
    Loaded l(PROP);
    for (int x : {70, 89}) EXPECT_EQ(l.host.hit(x, 100), nullptr) << x;
    EXPECT_EQ(l.host.click(229, 199).events, fired({LEFT_PROP_SET, RIGHT_PROP_SET}, 1898));
    EXPECT_EQ(l.host.hit(230, 199), nullptr);
  }
  {
    Loaded l(MIXTURE);
    for (int x : {50, 99}) EXPECT_EQ(l.host.hit(x, 100), nullptr) << x;
    EXPECT_EQ(l.host.click(234, 199).events, fired({RIGHT_MIXTURE_SET}, 1898));
    EXPECT_EQ(l.host.hit(235, 199), nullptr);
  }
}

// A service table of the test's own, for the two-event handlers: during the first key event it
// moves the pointer's row and points ImportTable.services at a second table. The second event
// must come through the second table, with a value from the row the handler then reads.
struct Relay {
  ImportTable* import_table = nullptr;
  PointerPosition* position = nullptr;
  HostServices first{}, second{};
  std::vector<std::pair<int, KeyEvent>> events;  // table number (1 or 2), event
  int moved_row = 0;
};
Relay relay;

uint32_t GAUGE_CALL first_fire(uint32_t id, int32_t value) {
  relay.events.push_back({1, {id, value}});
  relay.position->y = relay.moved_row;
  relay.import_table->services = &relay.second;
  return 0xFFFFFFFF;  // ignored
}
uint32_t GAUGE_CALL second_fire(uint32_t id, int32_t value) {
  relay.events.push_back({2, {id, value}});
  return 7;
}

std::vector<std::pair<int, KeyEvent>> call_with_relay(Loaded& l, const MouseArea* area, int y, int moved_row) {
  relay = {};
  relay.import_table = l.plugin.import_table();
  relay.first.fire_key_event = first_fire;
  relay.second.fire_key_event = second_fire;
  relay.moved_row = moved_row;
  PointerPosition position{40, y};
  relay.position = &position;
  host::SessionTestHook::point_plugin_at(l.host, &relay.first);
  EXPECT_EQ(area->pointer_handler(&position, 0xDEADBEEF), 0u);
  host::SessionTestHook::point_plugin_at(l.host, host::SessionTestHook::services(l.host));
  return relay.events;
}

TEST(TwoEventHandlers, PropRightAreaReadsTheRowAgainForTheSecondEvent) {
  Loaded l(PROP);
  const MouseArea* right = l.plugin.mouse_areas()[2];
  using E = std::vector<std::pair<int, KeyEvent>>;
  // Row 10 gives 15695; row 150, written by the host during the first event, 5475.
  EXPECT_EQ(call_with_relay(l, right, 10, 150), (E{{1, {LEFT_PROP_SET, 15695}}, {2, {RIGHT_PROP_SET, 5475}}}));
  // Unchanged row: the two values agree.
  EXPECT_EQ(call_with_relay(l, right, 0, 0), (E{{1, {LEFT_PROP_SET, 16425}}, {2, {RIGHT_PROP_SET, 16425}}}));
}

TEST(TwoEventHandlers, ThrottleMiddleAreaSendsOneValueToBothLevers) {
  Loaded l(THROTTLE);
  const MouseArea* both = l.plugin.mouse_areas()[3];
  using E = std::vector<std::pair<int, KeyEvent>>;
  // Row 10 gives 15708; the row the host writes during the first event changes nothing.
  EXPECT_EQ(call_with_relay(l, both, 10, 150),
            (E{{1, {LEFT_THROTTLE_SET, 15708}}, {2, {RIGHT_THROTTLE_SET, 15708}}}));
}

// ---------------------------------------------------------------- value callbacks

TEST_P(Levers, SlidersShowTheirYVariableUnchanged) {
  const Gauge& g = *GetParam();
  Loaded l(g);
  const double inf = std::numeric_limits<double>::infinity();
  for (size_t i = 1; i < 3; ++i) {
    v800::SliderElement* s = l.slider(i);
    const uint32_t id = (i == 1 ? g.left : g.right).variable;
    // A variable the host has not written reads 0.0.
    EXPECT_EQ(bits(l.host.call_y_value_callback(&s->header)), 0u);
    for (double v : {-1.0, -16384.0, 16425.0, 16498.0, 1e300, inf, -inf, 0.0, -0.0, 0.1}) {
      l.host.set_variable(id, v);
      EXPECT_EQ(bits(l.host.call_y_value_callback(&s->header)), bits(v)) << v;
    }
  }
}

TEST_P(Levers, XCallbackReadsTheXValueAndYCallbackTheYValue) {
  Loaded l(*GetParam());
  for (size_t i = 1; i < 3; ++i) {
    v800::SliderElement* s = l.slider(i);
    s->x_variable.value = 1.5;
    s->y_variable.value = -2.25;
    EXPECT_EQ(s->x_value_callback(&s->header), 1.5);
    EXPECT_EQ(s->y_value_callback(&s->header), -2.25);
    s->x_variable.value = 0.0;
    s->y_variable.value = 0.0;
  }
}

// ---------------------------------------------------------------- pictures

// The extent of the non-black pixels in columns x0-x1 (and rows y0-y1; all rows by default).
Extent drawn_extent(const host::Bitmap& b, int x0, int x1, int y0 = 0, int y1 = -1) {
  if (y1 < 0) y1 = b.rows() - 1;
  Extent e{x1 + 1, y1 + 1, x0 - 1, y0 - 1};
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (b.pixel(x, y)) {
        e.x0 = std::min(e.x0, x), e.x1 = std::max(e.x1, x);
        e.y0 = std::min(e.y0, y), e.y1 = std::max(e.y1, y);
      }
  return e;
}

TEST_P(Levers, BitmapsAreTwentyFourBitPicturesDrawnOverTheirExtents) {
  const Gauge& g = *GetParam();
  Loaded l(g);
  std::vector<std::pair<uint32_t, uint16_t>> want_resources;
  for (const Picture& p : g.pictures) want_resources.push_back({p.id, host::LANGUAGE_EN_US});
  EXPECT_EQ(l.plugin.bitmap_resources(), want_resources);

  for (const Picture& p : g.pictures) {
    SCOPED_TRACE("bitmap " + std::to_string(p.id));
    host::Bitmap b = l.plugin.bitmap(p.id);
    EXPECT_EQ(b.width, p.width);
    EXPECT_EQ(b.height, p.height);  // positive: bottom-up rows
    EXPECT_EQ(b.header_size, 40u);
    EXPECT_EQ(b.planes, 1);
    EXPECT_EQ(b.bit_count, 24);
    EXPECT_EQ(b.compression, 0u);
    EXPECT_EQ(b.palette_entries, 0u);
    // The whole picture's extent, then each part's within its share of the columns.
    const Extent all{p.parts.front().x0, std::min(p.parts.front().y0, p.parts.back().y0), p.parts.back().x1,
                     std::max(p.parts.front().y1, p.parts.back().y1)};
    EXPECT_EQ(drawn_extent(b, 0, b.width - 1), all);
    for (size_t i = 0; i + 1 < p.parts.size(); ++i) {
      const int split = (p.parts[i].x1 + p.parts[i + 1].x0) / 2;
      EXPECT_EQ(drawn_extent(b, i == 0 ? 0 : (p.parts[i - 1].x1 + p.parts[i].x0) / 2 + 1, split), p.parts[i]);
      EXPECT_EQ(drawn_extent(b, split + 1, b.width - 1), p.parts[i + 1]);
    }
  }
}

TEST(LeverPictures, ThrottleKnobsAndPropAndMixtureShaftEndsLieWhereTheyShould) {
  // The parts inside the lever pictures: the throttle knob over its shaft, the propeller and
  // mixture shafts' last rows.
  host::Plugin throttle_gauge(plugin_path("kx4g_throttle"));
  for (int dx : {0, 68}) {
    host::Bitmap b = throttle_gauge.bitmap(dx ? 0x1300 : 0x1200);
    Extent below_knob{101, 248, 0, -1};
    for (int y = 78; y < 248; ++y)
      for (int x = 0; x < 102; ++x)
        if (b.pixel(x, y)) {
          below_knob.x0 = std::min(below_knob.x0, x), below_knob.x1 = std::max(below_knob.x1, x);
          below_knob.y0 = std::min(below_knob.y0, y), below_knob.y1 = std::max(below_knob.y1, y);
        }
    EXPECT_EQ(below_knob, (Extent{12 + dx, 78, 22 + dx, 139})) << "the shaft";
    EXPECT_NE(b.pixel(5 + dx, 40), 0u);  // the knob's full width
    EXPECT_NE(b.pixel(30 + dx, 40), 0u);
  }
  auto row_span = [](const host::Bitmap& b, int y) {
    int first = -1, last = -1;
    for (int x = 0; x < b.width; ++x)
      if (b.pixel(x, y)) last = x, first = first < 0 ? x : first;
    return std::pair{first, last};
  };
  EXPECT_EQ(row_span(host::Plugin(plugin_path("kx4g_prop")).bitmap(0x1100), 140), (std::pair{58, 68}));
  EXPECT_EQ(row_span(host::Plugin(plugin_path("kx4g_mixture")).bitmap(0x1100), 137), (std::pair{0, 7}));
}

// ---------------------------------------------------------------- drawing

// The row at which the lever's picture lies in the rendered gauge: the offset at which every
// visible non-black pixel of the picture matches the rendering, searched around the expected one.
int found_row(const host::Image& image, const host::Bitmap& picture, int x, int expected) {
  for (int d = 0; d <= 200; ++d) {
    for (int y0 : {expected - d, expected + d}) {
      bool match = true, seen = false;
      for (int y = 0; y < picture.rows() && match; ++y)
        for (int px = 0; px < picture.width && match; ++px) {
          const uint32_t p = picture.pixel(px, y);
          const int gx = x + px, gy = y0 + y;
          if (!p || gx < 0 || gy < 0 || gx >= image.width || gy >= image.height) continue;
          seen = true;
          match = image.pixel(gx, gy) == p;
        }
      if (match && seen) return y0;
    }
  }
  return std::numeric_limits<int>::min();
}

TEST_P(Levers, LeversAreDrawnMovedByValueTimesScale) {
  const Gauge& g = *GetParam();
  Loaded l(g);
  host::Bitmap left = l.plugin.bitmap(g.left.bitmap_id), right = l.plugin.bitmap(g.right.bitmap_id);
  const double scale_left = std::bit_cast<double>(g.left.y_scale_bits);
  const double scale_right = std::bit_cast<double>(g.right.y_scale_bits);
  // Values whose movement is a whole number of rows: full scale moves a lever 95 rows up (the
  // right mixture lever 90), and half scale moves the 90-row lever 45 rows.
  struct Setting {
    double left, right;
  };
  std::vector<Setting> settings{{0, 0}, {16384, 0}, {0, 16384}};
  if (bits(scale_right) == SCALE_90) settings.push_back({16384, 8192});
  for (Setting s : settings) {
    SCOPED_TRACE("left " + std::to_string(s.left) + ", right " + std::to_string(s.right));
    const int left_row = g.left.y + static_cast<int>(s.left * scale_left);
    const int right_row = g.right.y + static_cast<int>(s.right * scale_right);
    l.host.set_variable(g.left.variable, s.left);
    l.host.set_variable(g.right.variable, s.right);
    host::Image image = l.host.render();
    EXPECT_EQ(image.width, g.pictures[0].width);
    EXPECT_EQ(image.height, 248);
    EXPECT_EQ(found_row(image, left, g.left.x, left_row), left_row);
    EXPECT_EQ(found_row(image, right, g.right.x, right_row), right_row);
  }
}


// ---------------------------------------------------------------- the flap lever

constexpr uint32_t FLAP_LEVER_VAR = 328;
constexpr uint32_t FLAPS_RAISE_STEP = 65759, FLAPS_LOWER_STEP = 65758;
constexpr uint64_t SCALE_PLUS_99 = 0x3F78C00000000000ull;  // +99/16384

struct LoadedFlap {
  LoadedFlap() : plugin(plugin_path("kx4g_flap")), host(plugin) {}
  host::Plugin plugin;
  host::Host host;
  v800::SliderElement* handle() { return reinterpret_cast<v800::SliderElement*>(plugin.elements().at(1)); }
};

TEST(FlapLever, RecordsHoldTheGaugesValues) {
  LoadedFlap l;
  v800::GaugeHeader* h = l.plugin.header();
  EXPECT_EQ(l.plugin.gauge_name(), "kx4g_flap");
  EXPECT_EQ(h->version, 800u);
  EXPECT_EQ(h->size_x, 100u);
  EXPECT_EQ(h->size_y, 0u);
  EXPECT_EQ(h->reserved_1, 0u);
  EXPECT_TRUE(all_zero(h->reserved_2, sizeof h->reserved_2));
  EXPECT_TRUE(all_zero(h->reserved_3, sizeof h->reserved_3));
  EXPECT_TRUE(l.plugin.contains(reinterpret_cast<const void*>(h->service_callback), 1));

  // The chain: background -> handle, a leaf.
  std::vector<ElementHeader*> e = l.plugin.elements();
  ASSERT_EQ(e.size(), 2u);
  ASSERT_NE(e[0]->children, nullptr);
  EXPECT_EQ(e[0]->children[0], e[1]);
  EXPECT_EQ(e[0]->children[1], nullptr);
  EXPECT_EQ(e[1]->children, nullptr);
  expect_element(*e[0], KIND_STATIC_IMAGE, 0x100, 0, 0, h);
  expect_element(*e[1], KIND_SLIDER, 0x1100, 0, 0, h);
  EXPECT_NE(e[0]->failures, e[1]->failures) << "a failure list of its own";
  auto* background = reinterpret_cast<v800::StaticImageElement*>(e[0]);
  EXPECT_EQ(background->image_handle, 0u);
  EXPECT_TRUE(all_zero(background->host_state, sizeof background->host_state));
  expect_slider(l.plugin, *l.handle(), FLAP_LEVER_VAR, SCALE_PLUS_99);
  EXPECT_EQ(std::bit_cast<double>(SCALE_PLUS_99), 99.0 / 16384);

  // Group begin, the upper and the lower step area, group end, list end.
  std::vector<MouseArea*> list = l.plugin.mouse_areas();
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[0], h->mouse_areas);
  EXPECT_TRUE(structural(*list[0], AREA_GROUP_BEGIN));
  EXPECT_TRUE(structural(*list[3], AREA_GROUP_END));
  EXPECT_TRUE(structural(*list[4], AREA_LIST_END));
  struct Want {
    int x, y, width, height, cursor;
  };
  const Want areas[] = {{1, 1, 79, 58, POINTER_RAISE}, {0, 56, 79, 106, POINTER_LOWER}};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE("area " + std::to_string(i + 2));
    const MouseArea& a = *list[i + 1];
    EXPECT_EQ(a.kind, AREA_CHILD);
    EXPECT_EQ(a.x, areas[i].x);
    EXPECT_EQ(a.y, areas[i].y);
    EXPECT_EQ(a.width, areas[i].width);
    EXPECT_EQ(a.height, areas[i].height);
    EXPECT_EQ(a.cursor, areas[i].cursor);
    EXPECT_EQ(a.event_mask, MASK_CLICK);
    EXPECT_EQ(a.reserved_1 | a.reserved_2 | a.reserved_3, 0u);
    EXPECT_TRUE(l.plugin.contains(reinterpret_cast<const void*>(a.pointer_handler), 1));
  }
}

// Every point of the flap gauge and a margin round its areas: rows 1-58 of columns 1-79 step the
// flaps up, rows 56-161 of columns 0-78 step them down, the shared rows 56-58 going to the upper
// area (first in the list) except at column 0. Column 79 lies only in the upper area; the lower
// one reaches 53 rows below the bitmaps' last row, 108. Row 0, column 80 and everything else reach
// no handler. One event with 0 per click, wherever the handle is.
TEST(FlapLever, EveryPointReachesTheAreaItsRowAndColumnGive) {
  LoadedFlap l;
  const std::vector<MouseArea*> list = l.plugin.mouse_areas();
  for (double shown : {0.0, 8192.0}) {
    l.host.set_variable(FLAP_LEVER_VAR, shown);
    for (int y = -1; y <= 163; ++y) {
      for (int x = -1; x <= 82; ++x) {
        const bool upper = x >= 1 && x <= 79 && y >= 1 && y <= 58;
        const bool lower = !upper && x >= 0 && x <= 78 && y >= 56 && y <= 161;
        l.host.clear_trace();
        HandlerCall call = l.host.click(x, y);
        if (upper || lower) {
          ASSERT_EQ(call.area, list[upper ? 1 : 2]) << "click at " << x << "," << y;
          ASSERT_EQ(call.result, 0u);
          ASSERT_EQ(l.host.key_events(), fired({upper ? FLAPS_RAISE_STEP : FLAPS_LOWER_STEP}, 0))
              << "click at " << x << "," << y;
        } else {
          ASSERT_EQ(call.area, nullptr) << "click at " << x << "," << y;
          ASSERT_TRUE(l.host.key_events().empty()) << "click at " << x << "," << y;
        }
      }
    }
  }
}

// At service id 6, at every call, the gauge hands the host one record of its own on variable
// 328, which no element holds, and the host writes the variable's value into it; every other id
// calls nothing.
TEST(FlapLever, ServiceSixRefreshesTheGaugesOwnRecordAtEveryCall) {
  LoadedFlap l;
  const BoundVariable* record = nullptr;
  for (double value : {0.25, 16384.0, -3.0, 16384.0}) {
    SCOPED_TRACE("value " + std::to_string(value));
    l.host.set_variable(FLAP_LEVER_VAR, value);
    l.host.clear_trace();
    l.host.service(6);
    ASSERT_EQ(l.host.trace().size(), 1u);
    const host::TraceEntry& call = l.host.trace()[0];
    EXPECT_EQ(call.entry, "refresh_variable");
    ASSERT_EQ(call.arguments.size(), 1u);
    const auto* passed = reinterpret_cast<const BoundVariable*>(static_cast<uintptr_t>(call.arguments[0]));
    if (record) EXPECT_EQ(passed, record) << "the same record at every call";
    record = passed;
    ASSERT_TRUE(l.plugin.contains(record, sizeof *record));
    EXPECT_EQ(record->id, FLAP_LEVER_VAR);
    EXPECT_EQ(record->reserved_1 | record->reserved_2, 0u);
    EXPECT_EQ(bits(record->reserved_3), 0u);
    EXPECT_EQ(bits(record->value), bits(value)) << "the host's value is in the record";
    EXPECT_TRUE(l.host.key_events().empty());
  }
  // Not the handle's own variable records: one that no element holds.
  EXPECT_NE(record, &l.handle()->y_variable);
  EXPECT_NE(record, &l.handle()->x_variable);
  // Three in a row: three calls with that record.
  l.host.clear_trace();
  for (int i = 0; i < 3; ++i) l.host.service(6);
  ASSERT_EQ(l.host.trace().size(), 3u);
  for (const host::TraceEntry& t : l.host.trace()) {
    EXPECT_EQ(t.entry, "refresh_variable");
    EXPECT_EQ(t.arguments, (std::vector<uint32_t>{static_cast<uint32_t>(reinterpret_cast<uintptr_t>(record))}));
  }
  // Any other id: nothing, and the record keeps its value.
  l.host.set_variable(FLAP_LEVER_VAR, 5000.0);
  l.host.clear_trace();
  for (uint32_t id : {10u, 0u, 1u, 5u, 7u, 12u, 13u, 0x106u, 0xFFFFFFFFu}) l.host.service(id);
  EXPECT_TRUE(l.host.trace().empty());
  EXPECT_TRUE(l.host.key_events().empty());
  EXPECT_EQ(record->value, 16384.0);
}

// The handle shows variable 328 unchanged as its y value, and the host draws it that many
// times 99/16384 rows lower: down as the value grows, up for a negative value.
TEST(FlapLever, HandleIsDrawnLowerAsTheValueGrows) {
  LoadedFlap l;
  v800::SliderElement* s = l.handle();
  host::Bitmap slot = l.plugin.bitmap(0x100), handle = l.plugin.bitmap(0x1100);
  const double scale = std::bit_cast<double>(SCALE_PLUS_99);
  EXPECT_EQ(bits(l.host.call_y_value_callback(&s->header)), 0u) << "a variable the host has not written reads 0.0";
  for (double v : {0.0, 4096.0, 6289.0, 8192.0, 12578.0, 16384.0, -1000.0}) {
    SCOPED_TRACE("value " + std::to_string(v));
    l.host.set_variable(FLAP_LEVER_VAR, v);
    EXPECT_EQ(bits(l.host.call_y_value_callback(&s->header)), bits(v));
    EXPECT_EQ(l.host.call_x_value_callback(&s->header), 0.0);
    host::Image image = l.host.render();
    ASSERT_EQ(image.width, 81);
    ASSERT_EQ(image.height, 109);
    const int row = static_cast<int>(std::lround(v * scale));
    if (row + 10 < 109) {
      EXPECT_EQ(found_row(image, handle, 0, row), row);
    } else {
      // Full scale moves the handle 99 rows down: its top row, 10, then lies below the gauge,
      // and only the slot is drawn.
      int differ = 0;
      for (int y = 0; y < 109; ++y)
        for (int x = 0; x < 81; ++x) differ += image.pixel(x, y) != slot.pixel(x, y);
      EXPECT_EQ(differ, 0);
    }
  }
}

TEST(FlapLever, BitmapsAreTheSlotAndTheHandleOverTheirExtents) {
  LoadedFlap l;
  using Resources = std::vector<std::pair<uint32_t, uint16_t>>;
  EXPECT_EQ(l.plugin.bitmap_resources(), (Resources{{0x100, host::LANGUAGE_EN_US}, {0x1100, host::LANGUAGE_EN_US}}));
  for (uint32_t id : {0x100u, 0x1100u}) {
    SCOPED_TRACE("bitmap " + std::to_string(id));
    host::Bitmap b = l.plugin.bitmap(id);
    EXPECT_EQ(b.width, 81);
    EXPECT_EQ(b.height, 109);  // positive: bottom-up rows
    EXPECT_EQ(b.header_size, 40u);
    EXPECT_EQ(b.planes, 1);
    EXPECT_EQ(b.bit_count, 24);
    EXPECT_EQ(b.compression, 0u);
    EXPECT_EQ(b.palette_entries, 0u);
  }
  host::Bitmap slot = l.plugin.bitmap(0x100), handle = l.plugin.bitmap(0x1100);
  EXPECT_EQ(drawn_extent(slot, 0, 80), (Extent{17, 8, 32, 103})) << "the slot";
  EXPECT_EQ(drawn_extent(handle, 0, 80), (Extent{7, 10, 78, 70})) << "the handle; rows 71-108 are black";
  EXPECT_EQ(drawn_extent(handle, 0, 80, 0, 27), (Extent{23, 10, 39, 27})) << "the stem";
  EXPECT_EQ(drawn_extent(handle, 0, 80, 28, 108), (Extent{7, 28, 78, 70})) << "the plate";
  // The plate's outline and label are white.
  int white = 0;
  for (int y = 28; y <= 70; ++y) {
    for (int x = 7; x <= 78; ++x) {
      const uint32_t p = handle.pixel(x, y);
      white += (p >> 16) >= 200 && ((p >> 8) & 0xFF) >= 200 && (p & 0xFF) >= 200;
    }
  }
  EXPECT_GT(white, 200);
}

}  // namespace
