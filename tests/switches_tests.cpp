// The toggle-switch plug-ins and the gear lever, loaded from their built files into our host:
// their records, the left generator's clamp, their clicks, their bitmaps and what the host draws
// from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "host/host.h"
#include "support.h"

namespace host {
void PrintTo(const KeyEvent& e, std::ostream* out) { *out << "{" << e.id << ", " << e.value << "}"; }
}  // namespace host

namespace {

using host::Host;
using host::Plugin;

struct Icon {
  uint32_t bitmap;
  int x, y;
  uint32_t variable;
};
struct Area {
  int x, y, width, height;
  uint32_t key_event;
  int32_t cursor = POINTER_ACTION;
  bool holds(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};
struct SwitchGauge {
  const char* name;
  int width, height;
  std::vector<Icon> icons;  // in chain order
  std::vector<Area> areas;  // in list order; a switch's area i belongs to its icon i
  bool clamps;              // the value callback clamps to 0..1 instead of passing the value on
};

const std::vector<SwitchGauge> SWITCHES = {
    {"kx4g_stb_lgt", 68, 132, {{0x1100, 1, 1, 11}}, {{3, 3, 62, 126, 65560}}, false},
    {"kx4g_pnl_lgt", 68, 132, {{0x1100, 1, 1, 10}}, {{2, 1, 62, 122, 65750}}, false},
    {"kx4g_lnd_lgt", 68, 132, {{0x1100, 0, 1, 14}}, {{1, 1, 63, 125, 65751}}, false},
    {"kx4g_bcn_lgt", 68, 132, {{0x1100, 0, 1, 368}}, {{3, 2, 61, 127, 66239}}, false},
    {"kx4g_nav_lgt", 68, 132, {{0x1100, 0, 0, 619}}, {{2, 1, 62, 127, 66379}}, false},
    {"kx4g_avi_mstr", 80, 135, {{0x1100, 0, 1, 773}}, {{3, 1, 74, 132, 66293}}, false},
    {"kx4g_gen1", 68, 125, {{0x1100, 0, 0, 565}}, {{4, 0, 58, 117, 66363}}, true},
    {"kx4g_gen2", 68, 125, {{0x1100, 0, 1, 575}}, {{1, 0, 64, 122, 66364}}, false},
    {"kx4g_start_left", 68, 125, {{0x1100, 0, 1, 563}}, {{2, 1, 63, 120, 66300}}, false},
    {"kx4g_start_right", 68, 125, {{0x1100, 0, 0, 573}}, {{1, 1, 64, 121, 66301}}, false},
    {"kx4g_lft_fuelpump", 68, 125, {{0x1100, 0, 0, 891}}, {{0, 1, 65, 121, 66340}}, false},
    {"kx4g_rt_fuelpump", 68, 125, {{0x1100, 0, 1, 892}}, {{1, 0, 64, 122, 66341}}, false},
    {"kx4g_eng2_mag", 160, 135,
     {{0x1100, 0, 1, 438}, {0x1200, 0, 1, 439}},
     {{0, 1, 75, 131, 65935}, {82, 6, 74, 127, 65934}}, false},
};

// The gear lever: the handle and the lamps both on variable 331; the upper area raises the gear,
// the lower one (sharing rows 61-62 with it, reaching below the 124-row bitmaps) lowers it.
constexpr uint32_t GEAR_LEVER_VAR = 331, GEAR_RAISE = 66079, GEAR_LOWER = 66080;
const SwitchGauge GEAR = {"kx4g_gear", 155, 124,
                          {{0x1100, 0, 0, GEAR_LEVER_VAR}, {0x1200, 0, 0, GEAR_LEVER_VAR}},
                          {{1, 1, 153, 62, GEAR_RAISE, POINTER_NONE}, {0, 61, 154, 122, GEAR_LOWER, POINTER_LOWER}},
                          false};

// Every gauge made of icons: the switches and the gear lever.
std::vector<SwitchGauge> icon_gauges() {
  std::vector<SwitchGauge> all = SWITCHES;
  all.push_back(GEAR);
  return all;
}

// The area a click reaches: the first in list order that holds the point.
const Area* first_area(const SwitchGauge& g, int x, int y) {
  for (const Area& a : g.areas)
    if (a.holds(x, y)) return &a;
  return nullptr;
}

using host::all_zero;
using host::bits;

void expect_end_only(const Plugin* plugin, const FailureEntry* failures) {
  ASSERT_NE(failures, nullptr);
  EXPECT_TRUE(plugin->contains(failures, sizeof(FailureEntry)));
  EXPECT_TRUE(all_zero(*failures)) << "the failure list holds only its end entry";
}

void expect_structural(const MouseArea* a, uint32_t kind) {
  EXPECT_EQ(a->kind, kind);
  EXPECT_EQ(a->x, 0);
  EXPECT_EQ(a->y, 0);
  EXPECT_EQ(a->width, 0);
  EXPECT_EQ(a->height, 0);
  EXPECT_EQ(a->cursor, POINTER_NONE);
  EXPECT_EQ(a->event_mask, 0u);
  EXPECT_EQ(a->pointer_handler, nullptr);
  EXPECT_EQ(a->reserved_1 | a->reserved_2 | a->reserved_3, 0u);
}

// Every record of every icon gauge against the tables above.
TEST(Switches, RecordsHoldTheirValues) {
  for (const SwitchGauge& g : icon_gauges()) {
    SCOPED_TRACE(g.name);
    Plugin plugin(plugin_path(g.name));
    v800::GaugeHeader* h = plugin.header();

    EXPECT_EQ(h->version, 800u);
    EXPECT_EQ(plugin.gauge_name(), g.name);
    EXPECT_EQ(h->size_x, 100u);
    EXPECT_EQ(h->size_y, 0u);
    EXPECT_EQ(h->reserved_1, 0u);
    EXPECT_TRUE(all_zero(h->reserved_2));
    EXPECT_TRUE(all_zero(h->reserved_3));

    // The chain: background, then each icon the only child of the element before it.
    std::vector<ElementHeader*> elements = plugin.elements();
    ASSERT_EQ(elements.size(), 1 + g.icons.size());
    auto* root = reinterpret_cast<v800::StaticImageElement*>(elements[0]);
    EXPECT_EQ(root->header.kind, KIND_STATIC_IMAGE);
    EXPECT_EQ(root->header.bitmap_id, 0x100u);
    EXPECT_EQ(root->header.position_x, 0);
    EXPECT_EQ(root->header.position_y, 0);
    EXPECT_EQ(root->image_handle, 0u);
    EXPECT_TRUE(all_zero(root->host_state));
    std::vector<const FailureEntry*> failure_lists;
    for (size_t i = 0; i < elements.size(); ++i) {
      SCOPED_TRACE("element " + std::to_string(i));
      ElementHeader* e = elements[i];
      EXPECT_EQ(e->gauge, h);
      EXPECT_EQ(e->offset_x, 0);
      EXPECT_EQ(e->offset_y, 0);
      EXPECT_EQ(e->draw_flags, 0x83u);
      EXPECT_TRUE(all_zero(e->reserved_1));
      EXPECT_EQ(e->reserved_2 | e->reserved_3 | e->reserved_4, 0u);
      if (i + 1 < elements.size()) {
        ASSERT_NE(e->children, nullptr);
        EXPECT_EQ(e->children[0], elements[i + 1]);
        EXPECT_EQ(e->children[1], nullptr);
      } else {
        EXPECT_EQ(e->children, nullptr) << "the last icon is a leaf";
      }
      expect_end_only(&plugin, e->failures);
      for (const FailureEntry* other : failure_lists) EXPECT_NE(e->failures, other) << "a failure list of its own";
      failure_lists.push_back(e->failures);
    }

    Host host(plugin);
    for (size_t i = 0; i < g.icons.size(); ++i) {
      SCOPED_TRACE("icon " + std::to_string(i));
      const Icon& want = g.icons[i];
      auto* icon = reinterpret_cast<v800::IconElement*>(elements[1 + i]);
      EXPECT_EQ(icon->header.kind, KIND_ICON);
      EXPECT_EQ(icon->header.bitmap_id, want.bitmap);
      EXPECT_EQ(icon->header.position_x, want.x);
      EXPECT_EQ(icon->header.position_y, want.y);
      EXPECT_EQ(icon->variable.id, want.variable);
      EXPECT_EQ(icon->variable.reserved_1 | icon->variable.reserved_2, 0u);
      EXPECT_EQ(bits(icon->variable.value), 0u);
      EXPECT_EQ(bits(icon->variable.reserved_3), 0u);
      EXPECT_EQ(icon->variable_callback, nullptr);
      EXPECT_EQ(icon->display_mode, 3u);
      EXPECT_TRUE(all_zero(icon->reserved_1));
      EXPECT_EQ(icon->picture_count, 2u);
      EXPECT_TRUE(all_zero(icon->reserved_2));
      EXPECT_EQ(icon->reserved_3, 0u);
      // Every icon but the left generator's shows its variable as it stands.
      for (double v : {1.7, -2.0, 0.5}) {
        host.set_variable(want.variable, v);
        double shown = host.call_value_callback(&icon->header);
        EXPECT_EQ(shown, g.clamps ? std::fmin(1.0, std::fmax(0.0, v)) : v) << "value " << v;
      }
    }

    // Group begin, one child area per switch, group end, list end.
    std::vector<MouseArea*> areas = plugin.mouse_areas();
    ASSERT_EQ(areas.size(), 3 + g.areas.size());
    expect_structural(areas[0], AREA_GROUP_BEGIN);
    for (size_t i = 0; i < g.areas.size(); ++i) {
      SCOPED_TRACE("area " + std::to_string(i));
      const Area& want = g.areas[i];
      const MouseArea* a = areas[1 + i];
      EXPECT_EQ(a->kind, AREA_CHILD);
      EXPECT_EQ(a->x, want.x);
      EXPECT_EQ(a->y, want.y);
      EXPECT_EQ(a->width, want.width);
      EXPECT_EQ(a->height, want.height);
      EXPECT_EQ(a->cursor, want.cursor);
      EXPECT_EQ(a->event_mask, MASK_CLICK);
      EXPECT_EQ(a->reserved_1 | a->reserved_2 | a->reserved_3, 0u);
      ASSERT_NE(a->pointer_handler, nullptr);
      EXPECT_TRUE(plugin.contains(reinterpret_cast<const void*>(a->pointer_handler), 1));
    }
    expect_structural(areas[areas.size() - 2], AREA_GROUP_END);
    expect_structural(areas.back(), AREA_LIST_END);

    // The service callback takes any id and does nothing.
    host.clear_trace();
    for (uint32_t id : {0u, 6u, 10u, 0xFFFFFFFFu}) host.service(id);
    EXPECT_TRUE(host.trace().empty());

    // The bitmaps: the background and two pictures per icon, nothing else, each as large as the
    // gauge, uncompressed 24-bit, bottom-up, language 1033.
    std::vector<std::pair<uint32_t, uint16_t>> want_resources = {{0x100, 1033}};
    for (const Icon& icon : g.icons) {
      want_resources.push_back({icon.bitmap, 1033});
      want_resources.push_back({icon.bitmap + 1, 1033});
    }
    auto resources = plugin.bitmap_resources();
    std::sort(resources.begin(), resources.end());
    EXPECT_EQ(resources, want_resources);
    for (auto [id, language] : want_resources) {
      SCOPED_TRACE("bitmap " + std::to_string(id));
      host::Bitmap b = plugin.bitmap(id);
      EXPECT_EQ(b.width, g.width);
      EXPECT_EQ(b.height, g.height);
      EXPECT_EQ(b.header_size, 40u);
      EXPECT_EQ(b.planes, 1);
      EXPECT_EQ(b.bit_count, 24);
      EXPECT_EQ(b.compression, 0u);
      EXPECT_EQ(b.palette_entries, 0u);
    }
  }
}

// What the left generator's value callback makes of its variable, and that its twin shows the
// same values unchanged.
TEST(Switches, LeftGeneratorClampsItsValueAndTheRightPassesItOn) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double in, clamped;
  };
  const Case cases[] = {{1.7, 1.0}, {1.0, 1.0}, {0.25, 0.25}, {0.0, 0.0}, {-2.0, 0.0},
                        {nan, 0.0}, {inf, 1.0}, {-inf, 0.0}, {-0.0, -0.0}, {1e-300, 1e-300}};
  for (const char* name : {"kx4g_gen1", "kx4g_gen2"}) {
    SCOPED_TRACE(name);
    const bool clamps = std::string(name) == "kx4g_gen1";
    Plugin plugin(plugin_path(name));
    Host host(plugin);
    auto* icon = reinterpret_cast<v800::IconElement*>(plugin.elements().at(1));
    for (const Case& c : cases) {
      host.set_variable(icon->variable.id, c.in);
      double got = host.call_value_callback(&icon->header);
      if (!clamps && std::isnan(c.in)) {
        EXPECT_TRUE(std::isnan(got)) << "NaN stays NaN";
      } else {
        // Compared bit for bit, so that -0.0 must stay -0.0 and 0.25 must not be snapped.
        EXPECT_EQ(bits(got), bits(clamps ? c.clamped : c.in)) << "value " << c.in << " gave " << got;
      }
    }
  }
}

// A click anywhere in a switch's area fires its key event once with 0, whatever it shows; the
// shown value is left as it was. Where two areas overlap, the first in the list takes the click.
TEST(Switches, ClickFiresTheSwitchEventOnceAnywhereInItsArea) {
  for (const SwitchGauge& g : icon_gauges()) {
    SCOPED_TRACE(g.name);
    Plugin plugin(plugin_path(g.name));
    Host host(plugin);
    std::vector<ElementHeader*> elements = plugin.elements();
    for (size_t i = 0; i < g.areas.size(); ++i) {
      const Area& a = g.areas[i];
      const int right = a.x + a.width - 1, bottom = a.y + a.height - 1;
      const std::pair<int, int> points[] = {
          {a.x, a.y}, {right, a.y}, {a.x, bottom}, {right, bottom}, {a.x + a.width / 2, a.y + a.height / 2}};
      for (double shown : {0.0, 1.0}) {
        host.set_variable(g.icons[i].variable, shown);
        for (auto [x, y] : points) {
          SCOPED_TRACE("click at " + std::to_string(x) + "," + std::to_string(y) + " showing " + std::to_string(shown));
          host.clear_trace();
          host::HandlerCall call = host.click(x, y);
          const Area* reached = first_area(g, x, y);
          EXPECT_EQ(call.area, plugin.mouse_areas()[1 + (reached - g.areas.data())]);
          EXPECT_EQ(call.result, 0u);
          EXPECT_EQ(call.events, (std::vector<host::KeyEvent>{{reached->key_event, 0}}));
          EXPECT_EQ(host.key_events(), (std::vector<host::KeyEvent>{{reached->key_event, 0}}));
          EXPECT_EQ(host.call_value_callback(elements[1 + i]), shown) << "a click does not change what the switch shows";
        }
      }
      host.clear_trace();
      host.click(a.x + a.width / 2, a.y + a.height / 2);
      host.click(a.x + a.width / 2, a.y + a.height / 2);
      EXPECT_EQ(host.key_events(), (std::vector<host::KeyEvent>{{a.key_event, 0}, {a.key_event, 0}}));
    }
  }
}

// Points outside every area reach no handler; points on the areas' edges do.
TEST(Switches, ClicksBetweenAndBesideTheAreasReachNoHandler) {
  struct Probe {
    const char* name;
    std::vector<std::pair<int, int>> misses;
    std::vector<std::pair<int, int>> hits;
  };
  const Probe probes[] = {
      {"kx4g_eng2_mag",
       {{75, 60}, {78, 60}, {81, 60}, {40, 0}, {0, 0}, {156, 60}, {159, 100}, {100, 0}, {82, 5}, {155, 5},
        {40, 132}, {100, 133}, {159, 134}},
       {{0, 1}, {74, 1}, {74, 131}, {0, 131}, {82, 6}, {155, 6}, {82, 132}, {155, 132}}},
      {"kx4g_gen1",
       {{0, 50}, {3, 50}, {62, 50}, {67, 50}, {30, 117}, {30, 124}, {3, 0}, {62, 116}},
       {{4, 0}, {61, 0}, {4, 116}, {61, 116}}},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.name);
    Plugin plugin(plugin_path(p.name));
    Host host(plugin);
    for (auto [x, y] : p.misses) {
      host::HandlerCall call = host.click(x, y);
      EXPECT_EQ(call.area, nullptr) << "click at " << x << "," << y;
      EXPECT_TRUE(call.events.empty()) << "click at " << x << "," << y;
    }
    EXPECT_TRUE(host.key_events().empty());
    for (auto [x, y] : p.hits) EXPECT_NE(host.click(x, y).area, nullptr) << "click at " << x << "," << y;
  }
}

// The pictures: black but for the lever, to their last row and column; picture 0 shows the lever
// lower than picture 1; the light switches share one pair byte for byte, and so do the six
// 68 x 125 switches, each plug-in holding its own copy; the thirteen backgrounds, each with its
// own caption, are all different.
TEST(Switches, PicturesAreLeversOnBlackAndSharedWhereAlike) {
  auto lever_row = [](const host::Bitmap& b) {  // mean row of the lever's pixels
    double sum = 0, count = 0;
    for (int y = 0; y < b.rows(); ++y)
      for (int x = 0; x < b.width; ++x)
        if (b.pixel(x, y)) sum += y, ++count;
    return count ? sum / count : -1.0;
  };
  std::map<std::string, std::vector<uint8_t>> first_of_set[2];
  const std::map<std::string, std::string> sets = {
      {"kx4g_stb_lgt", "lights"},     {"kx4g_pnl_lgt", "lights"},      {"kx4g_lnd_lgt", "lights"},
      {"kx4g_bcn_lgt", "lights"},     {"kx4g_nav_lgt", "lights"},      {"kx4g_gen1", "short"},
      {"kx4g_gen2", "short"},         {"kx4g_start_left", "short"},    {"kx4g_start_right", "short"},
      {"kx4g_lft_fuelpump", "short"}, {"kx4g_rt_fuelpump", "short"},
  };
  std::vector<std::pair<std::string, host::Bitmap>> backgrounds;
  for (const SwitchGauge& g : SWITCHES) {
    SCOPED_TRACE(g.name);
    Plugin plugin(plugin_path(g.name));
    for (const Icon& icon : g.icons) {
      host::Bitmap down = plugin.bitmap(icon.bitmap), up = plugin.bitmap(icon.bitmap + 1);
      for (const host::Bitmap* b : {&down, &up}) {
        SCOPED_TRACE("bitmap " + std::to_string(b->id));
        for (int x = 0; x < b->width; ++x) EXPECT_EQ(b->pixel(x, b->rows() - 1), 0u) << "last row, column " << x;
        for (int y = 0; y < b->rows(); ++y) EXPECT_EQ(b->pixel(b->width - 1, y), 0u) << "last column, row " << y;
        EXPECT_GT(lever_row(*b), 0) << "the picture shows a lever";
      }
      EXPECT_GT(lever_row(down), lever_row(up)) << "picture 0 has the lever down, picture 1 up";
      auto set = sets.find(g.name);
      if (set == sets.end()) continue;
      for (int p = 0; p < 2; ++p) {
        const std::vector<uint8_t>& pixels = p ? up.rgb : down.rgb;
        auto [it, first] = first_of_set[p].emplace(set->second, pixels);
        if (!first) EXPECT_EQ(it->second, pixels) << "picture " << p << " is the same as in the rest of its set";
      }
    }
    backgrounds.emplace_back(g.name, plugin.bitmap(0x100));
  }
  EXPECT_EQ(first_of_set[0].size(), 2u);
  // Every switch names its own function: no two backgrounds are alike, whether of one size or not.
  for (size_t i = 0; i < backgrounds.size(); ++i)
    for (size_t j = i + 1; j < backgrounds.size(); ++j)
      EXPECT_FALSE(backgrounds[i].second.width == backgrounds[j].second.width &&
                   backgrounds[i].second.rows() == backgrounds[j].second.rows() &&
                   backgrounds[i].second.rgb == backgrounds[j].second.rgb)
          << backgrounds[i].first << " and " << backgrounds[j].first << " have the same background";
}

// The host draws picture 0 for a variable at 0 and picture 1 at 1, at the icon's position over
// the background.
TEST(Switches, HostDrawsThePictureTheVariableSelects) {
  for (const SwitchGauge& g : icon_gauges()) {
    SCOPED_TRACE(g.name);
    Plugin plugin(plugin_path(g.name));
    Host host(plugin);
    host::Bitmap background = plugin.bitmap(0x100);
    for (size_t i = 0; i < g.icons.size(); ++i) {
      const Icon& icon = g.icons[i];
      host::Bitmap pictures[2] = {plugin.bitmap(icon.bitmap), plugin.bitmap(icon.bitmap + 1)};
      for (int shown = 0; shown < 2; ++shown) {
        SCOPED_TRACE("icon " + std::to_string(i) + " at " + std::to_string(shown));
        for (const Icon& other : g.icons) host.set_variable(other.variable, other.variable == icon.variable ? shown : 0);
        host::Image image = host.render();
        ASSERT_EQ(image.width, g.width);
        ASSERT_EQ(image.height, g.height);
        int lever_pixels = 0, wrong = 0;
        for (int y = 0; y + icon.y < g.height; ++y) {
          for (int x = 0; x + icon.x < g.width; ++x) {
            const uint32_t mine = pictures[shown].pixel(x, y), theirs = pictures[1 - shown].pixel(x, y);
            const uint32_t drawn = image.pixel(x + icon.x, y + icon.y);
            if (mine) {
              ++lever_pixels;
              wrong += drawn != mine;  // the lever shown
            } else if (theirs) {
              // The other position's lever is not shown: the background is.
              wrong += drawn != background.pixel(x + icon.x, y + icon.y);
            }
          }
        }
        EXPECT_GT(lever_pixels, 50);
        EXPECT_EQ(wrong, 0) << "pixels not drawn from picture " << shown;
      }
    }
  }
}

// ---------------------------------------------------------------- the gear lever

// Every point of the gear gauge and a margin round its areas: rows 1-62 of columns 1-153 raise
// the gear, rows 61-182 of columns 0-153 lower it, the shared rows 61-62 going to the upper area
// (first in the list) except at column 0. The lower area reaches 59 rows below the bitmaps'
// last row, 123. Row 0, column 154 and everything else reach no handler. One event with 0 per
// click.
TEST(GearLever, EveryPointReachesTheAreaItsRowAndColumnGive) {
  Plugin plugin(plugin_path("kx4g_gear"));
  Host host(plugin);
  const std::vector<MouseArea*> areas = plugin.mouse_areas();
  for (double shown : {0.0, 1.0}) {
    host.set_variable(GEAR_LEVER_VAR, shown);
    for (int y = -1; y <= 184; ++y) {
      for (int x = -1; x <= 156; ++x) {
        const bool upper = x >= 1 && x <= 153 && y >= 1 && y <= 62;
        const bool lower = !upper && x >= 0 && x <= 153 && y >= 61 && y <= 182;
        host.clear_trace();
        host::HandlerCall call = host.click(x, y);
        if (upper || lower) {
          ASSERT_EQ(call.area, areas[upper ? 1 : 2]) << "click at " << x << "," << y;
          ASSERT_EQ(call.result, 0u);
          ASSERT_EQ(host.key_events(), (std::vector<host::KeyEvent>{{upper ? GEAR_RAISE : GEAR_LOWER, 0}}))
              << "click at " << x << "," << y;
        } else {
          ASSERT_EQ(call.area, nullptr) << "click at " << x << "," << y;
          ASSERT_TRUE(host.key_events().empty()) << "click at " << x << "," << y;
        }
      }
    }
  }
}

// Columns and rows of the drawn parts, inclusive; `test` picks the pixels that count.
struct Extent {
  int x0, y0, x1, y1;
  bool operator==(const Extent&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Extent& e) {
  return os << "columns " << e.x0 << "-" << e.x1 << ", rows " << e.y0 << "-" << e.y1;
}
template <typename Test>
Extent extent_of(const host::Bitmap& b, Extent region, Test test) {
  Extent e{region.x1 + 1, region.y1 + 1, region.x0 - 1, region.y0 - 1};
  for (int y = region.y0; y <= region.y1; ++y)
    for (int x = region.x0; x <= region.x1; ++x)
      if (test(b.pixel(x, y))) {
        e.x0 = std::min(e.x0, x), e.x1 = std::max(e.x1, x);
        e.y0 = std::min(e.y0, y), e.y1 = std::max(e.y1, y);
      }
  return e;
}
bool drawn(uint32_t p) { return p != 0; }
// A pixel whose red (green) component clearly exceeds the other two.
bool reddish(uint32_t p) {
  const int r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
  return r > g + 24 && r > b + 24;
}
bool greenish(uint32_t p) {
  const int r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
  return g > r + 24 && g > b + 24;
}

// The gear's pictures lie over the columns and rows given for them, on black: the mount at the
// left and the lamp housings at the right of the background, with the unlit green lens in the
// upper and the unlit red one in the lower housing; the knob up in picture 0x1100 and down in
// 0x1101; the red lens lit in 0x1200 and the green one in 0x1201, brighter than unlit.
TEST(GearLever, PicturesAreDrawnOverTheirPlaces) {
  Plugin plugin(plugin_path("kx4g_gear"));
  const Extent all{0, 0, 154, 123};
  host::Bitmap bg = plugin.bitmap(0x100);
  EXPECT_EQ(extent_of(bg, {0, 0, 75, 123}, drawn), (Extent{4, 39, 38, 69})) << "the mount";
  EXPECT_EQ(extent_of(bg, {76, 0, 154, 123}, drawn), (Extent{112, 5, 150, 106})) << "the housings";
  EXPECT_EQ(extent_of(bg, all, greenish), (Extent{122, 30, 143, 54})) << "the unlit green lens";
  EXPECT_EQ(extent_of(bg, all, reddish), (Extent{120, 80, 145, 105})) << "the unlit red lens";
  EXPECT_EQ(extent_of(plugin.bitmap(0x1100), all, drawn), (Extent{9, 5, 46, 81})) << "the knob up";
  EXPECT_EQ(extent_of(plugin.bitmap(0x1101), all, drawn), (Extent{11, 43, 48, 119})) << "the knob down";

  // Each lit lens: its colour over most of it, and brighter than the unlit lens it covers.
  auto brightness = [](const host::Bitmap& b, Extent e, auto test) {
    double sum = 0;
    int count = 0, coloured = 0;
    for (int y = e.y0; y <= e.y1; ++y)
      for (int x = e.x0; x <= e.x1; ++x)
        if (const uint32_t p = b.pixel(x, y)) {
          sum += (p >> 16) + ((p >> 8) & 0xFF) + (p & 0xFF), ++count, coloured += test(p);
        }
    return std::pair{count ? sum / count : 0.0, count ? double(coloured) / count : 0.0};
  };
  struct Lit {
    uint32_t id;
    Extent place, unlit;
    bool (*colour)(uint32_t);
  };
  for (const Lit& lit : {Lit{0x1200, {120, 78, 146, 105}, {120, 80, 145, 105}, reddish},
                         Lit{0x1201, {121, 30, 145, 54}, {122, 30, 143, 54}, greenish}}) {
    SCOPED_TRACE("bitmap " + std::to_string(lit.id));
    host::Bitmap b = plugin.bitmap(lit.id);
    EXPECT_EQ(extent_of(b, all, drawn), lit.place);
    auto [lit_brightness, lit_coloured] = brightness(b, lit.place, lit.colour);
    EXPECT_GT(lit_coloured, 0.8) << "the lens shows its colour";
    EXPECT_GT(lit_brightness, 1.5 * brightness(bg, lit.unlit, lit.colour).first) << "lit is brighter than unlit";
  }
}

// Both icons show variable 331: for every value the handle and the lamps take the picture of one
// index, so that the handle up goes with the red lamp and the handle down with the green one.
TEST(GearLever, HandleAndLampsShowOneVariableWithPicturesPairedByIndex) {
  Plugin plugin(plugin_path("kx4g_gear"));
  Host host(plugin);
  std::vector<ElementHeader*> elements = plugin.elements();
  ASSERT_EQ(elements.size(), 3u);
  host::Bitmap background = plugin.bitmap(0x100);
  const host::Bitmap handle[2] = {plugin.bitmap(0x1100), plugin.bitmap(0x1101)};
  const host::Bitmap lamps[2] = {plugin.bitmap(0x1200), plugin.bitmap(0x1201)};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (double v : {0.0, 1.0, 0.25, 0.49, 0.5, 0.51, 0.75, 2.0, -1.0, nan}) {
    SCOPED_TRACE("value " + std::to_string(v));
    host.set_variable(GEAR_LEVER_VAR, v);
    const double handle_value = host.call_value_callback(elements[1]), lamp_value = host.call_value_callback(elements[2]);
    EXPECT_EQ(bits(handle_value), bits(lamp_value)) << "both icons get the one value";
    const int shown = host::icon_picture(handle_value, 2);
    if (v == 0.0) EXPECT_EQ(shown, 0);
    if (v == 1.0) EXPECT_EQ(shown, 1);
    host::Image image = host.render();
    int wrong = 0, seen = 0;
    for (int y = 0; y < 124; ++y) {
      for (int x = 0; x < 155; ++x) {
        uint32_t want = background.pixel(x, y);
        for (const host::Bitmap* pair : {handle, lamps})
          if (uint32_t p = pair[shown].pixel(x, y)) want = p, ++seen;
        wrong += image.pixel(x, y) != want;
      }
    }
    EXPECT_GT(seen, 1000);
    EXPECT_EQ(wrong, 0) << "pixels not drawn from pictures " << shown << " of both icons";
  }
}

}  // namespace
