// The seven needle instruments, loaded from their built plug-ins: every record value, the
// clamping value callbacks as the host sees them, the pictures and how the needles meet the
// painted scales.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "host/host.h"
#include "support.h"

namespace {

// Serves both as an input and as an expected result. An expected NaN marks a case where the
// callback must return NaN, which is tested with isnan because NaN compares unequal even to
// itself.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();
using host::PI;

// ------------------------------------------------------------------ what each gauge holds

enum class Callback { bound, cht, airspeed, amps };

// One row of a needle's table: at value, the needle points from its pivot towards x,y in gauge
// pixels. The record test compares value with its sign, while the drawing test uses its magnitude,
// so an entry of -1059 is drawn with 1059.
struct Entry {
  int x, y;
  double value;
};

// What one needle's record must hold. offset_x and offset_y are the pivot's place inside the
// needle's own picture, which lies there with the needle pointing right. The picture's tip column
// minus offset_x is therefore the needle's length from the pivot.
struct NeedleRow {
  const char* name;
  uint32_t bitmap;
  int x, y;             // position: the pivot on the gauge
  int offset_x, offset_y;
  uint32_t variable;
  Entry entry[2];
  Callback callback;
  // Given for each needle because the airspeed needle carries 0x4083 where the others carry 0x83.
  uint32_t draw_flags;
};

struct PictureRow {
  uint32_t id;
  int width, height;
};

// One plug-in's expected contents. The name does triple duty: it finds the built file, must equal
// the name in the gauge's header, and becomes the test's name.
struct GaugeRow {
  const char* name;
  // The background is left out, so needles[i] belongs to element i + 1 of the plug-in's chain. The
  // cases in value_cases also refer to needles by this index, so reordering a list changes what
  // those cases test.
  std::vector<NeedleRow> needles;  // in chain order, after the background
  // Listed in the order in which the plug-in reports its bitmap resources, since the two lists are
  // compared as whole vectors. Needles may share a picture: both cylinder-head needles use 0x1100,
  // which appears here once.
  std::vector<PictureRow> pictures;
};

using enum Callback;

const std::vector<GaugeRow> gauges = {
    {"kx4g_dual_MP",
     {{"right_mp_needle", 0x1200, 128, 128, 34, 8, 187, {{61, 196, 0.0}, {194, 195, 42060.0}}, bound, 0x83},
      {"left_mp_needle", 0x1100, 128, 128, 34, 8, 152, {{60, 197, 0.0}, {195, 194, 42000.0}}, bound, 0x83}},
     {{0x100, 258, 258}, {0x1100, 137, 19}, {0x1200, 137, 19}}},
    {"kx4g_cyl_temp",
     {{"left_cht_needle", 0x1100, 23, 129, 3, 6, 415, {{84, 190, 459.0}, {84, 65, -1059.0}}, cht, 0x83},
      {"right_cht_needle", 0x1100, 230, 129, 4, 5, 454, {{175, 190, 459.0}, {175, 65, 1059.0}}, cht, 0x83}},
     {{0x100, 258, 258}, {0x1100, 92, 11}}},
    {"kx4_airspeed",
     {{"airspeed_needle", 0x1100, 128, 129, 35, 7, 61, {{126, 43, 30.0}, {97, 43, 260.0}}, airspeed, 0x4083}},
     {{0x100, 258, 258}, {0x1100, 138, 18}}},
    {"kx4g_R_engine3_combo",
     {{"fuel_press_needle", 0x1100, 145, 163, 14, 6, 900, {{145, 226, 0.0}, {173, 114, -4320.0}}, bound, 0x83},
      {"oil_press_needle", 0x1100, 114, 162, 14, 6, 572, {{111, 219, 0.0}, {83, 113, 21600.0}}, bound, 0x83},
      {"oil_temp_needle", 0x1300, 128, 108, 5, 5, 571, {{85, 53, 459.0}, {192, 74, 659.0}}, bound, 0x83}},
     {{0x100, 258, 258}, {0x1100, 68, 11}, {0x1300, 71, 9}}},
    {"kx4g_3_combo",
     {{"fuel_press_needle", 0x1100, 145, 163, 14, 6, 899, {{145, 226, 0.0}, {173, 114, -4320.0}}, bound, 0x83},
      {"oil_press_needle", 0x1100, 114, 162, 14, 6, 562, {{111, 219, 0.0}, {83, 113, 21600.0}}, bound, 0x83},
      {"oil_temp_needle", 0x1300, 128, 108, 5, 5, 561, {{85, 53, 459.0}, {192, 74, 659.0}}, bound, 0x83}},
     {{0x100, 258, 258}, {0x1100, 68, 11}, {0x1300, 71, 9}}},
    {"kx4g_amps_1",
     {{"amps_needle", 0x1100, 150, 150, 10, 8, 762, {{67, 123, 0.0}, {234, 123, 100.0}}, amps, 0x83}},
     {{0x100, 302, 302}, {0x1100, 103, 16}}},
    {"kx4g_volts",
     {{"volts_needle", 0x1100, 150, 150, 27, 9, 752, {{68, 150, 0.0}, {234, 150, 30.0}}, bound, 0x83}},
     {{0x100, 302, 302}, {0x1100, 115, 18}}},
};

// Test names and failure messages show a gauge by its name.
void PrintTo(const GaugeRow& g, std::ostream* os) { *os << g.name; }

// Loads the parameter's plug-in and attaches a host to it. GoogleTest builds a new fixture for
// each test, so variables set in one test do not carry over through this host into the next.
class Instrument : public ::testing::TestWithParam<GaugeRow> {
 protected:
  Instrument() : plugin(plugin_path(GetParam().name)), host(plugin) {}
  // Skips the background with i + 1. The cast relies on a needle record starting with its
  // ElementHeader. An index past the chain throws from at() instead of reading a stray pointer.
  v800::NeedleElement* needle(size_t i) { return reinterpret_cast<v800::NeedleElement*>(plugin.elements().at(i + 1)); }
  // Must stay declared before host: members are constructed in declaration order and destroyed in
  // reverse, and host is built from plugin.
  host::Plugin plugin;
  host::Host host;
};

// GoogleTest accepts only letters, digits and underscores in these names and needs them to be
// unique, so a new gauge's name has to meet both conditions.
std::string gauge_name(const ::testing::TestParamInfo<GaugeRow>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Gauges, Instrument, ::testing::ValuesIn(gauges), gauge_name);

using host::all_zero;

// ------------------------------------------------------------------ records

TEST_P(Instrument, HeaderAndMouseListFollowTheNeedleGaugePattern) {
  const GaugeRow& g = GetParam();
  v800::GaugeHeader* h = plugin.header();
  EXPECT_EQ(plugin.gauge_name(), g.name);
  EXPECT_EQ(h->version, 800u);
  EXPECT_EQ(h->size_x, 100u);
  EXPECT_EQ(h->size_y, 0u);
  EXPECT_NE(h->service_callback, nullptr);
  // The callback must point into the loaded module itself; a non-null address elsewhere would pass
  // the check above but not this one.
  EXPECT_TRUE(plugin.contains(reinterpret_cast<void*>(h->service_callback), 1));

  // Exactly three records and no area: group begin, group end, list end.
  std::vector<MouseArea*> areas = plugin.mouse_areas();
  // Stops here on a wrong count, because the loop below indexes three records.
  ASSERT_EQ(areas.size(), 3u);
  const AreaKind kinds[] = {AREA_GROUP_BEGIN, AREA_GROUP_END, AREA_LIST_END};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // Starts from an all-zero record and sets just the kind and cursor, so the byte comparison
    // also requires a zero box, zero event mask and null handler without naming those fields.
    MouseArea blank{};
    blank.kind = kinds[i];
    blank.cursor = POINTER_NONE;
    EXPECT_EQ(std::memcmp(areas[i], &blank, sizeof blank), 0);
  }
}

TEST_P(Instrument, ElementChainAndNeedleRecordsHoldTheirValues) {
  const GaugeRow& g = GetParam();
  std::vector<ElementHeader*> chain = plugin.elements();
  // Has to hold before the loops below, which index needles by i - 1 and the chain by i + 1.
  ASSERT_EQ(chain.size(), g.needles.size() + 1);

  // The background: bitmap 0x100 at 0,0.
  ElementHeader* root = chain[0];
  EXPECT_EQ(root, plugin.root());
  EXPECT_EQ(root->kind, KIND_STATIC_IMAGE);
  EXPECT_EQ(root->bitmap_id, 0x100u);
  EXPECT_EQ(root->position_x, 0);
  EXPECT_EQ(root->position_y, 0);
  EXPECT_EQ(root->offset_x, 0);
  EXPECT_EQ(root->offset_y, 0);
  EXPECT_EQ(root->draw_flags, 0x83u);

  // Collects the lists seen so far, so that each element's list is compared with those of the
  // elements before it; two elements sharing one list would fail.
  std::vector<FailureEntry*> failure_lists;
  for (size_t i = 0; i < chain.size(); ++i) {
    ElementHeader* e = chain[i];
    SCOPED_TRACE(i == 0 ? "background" : g.needles[i - 1].name);
    EXPECT_EQ(e->gauge, plugin.header());
    // Each element's only child is the next one; the last is a leaf.
    if (i + 1 < chain.size()) {
      // Guards the two reads below, which expect a child list of one pointer followed by a null
      // end.
      ASSERT_NE(e->children, nullptr);
      EXPECT_EQ(e->children[0], chain[i + 1]);
      EXPECT_EQ(e->children[1], nullptr);
    } else {
      EXPECT_EQ(e->children, nullptr);
    }
    // A failure list of its own, holding only the end entry.
    ASSERT_NE(e->failures, nullptr);
    EXPECT_EQ(e->failures->condition, 0u);
    EXPECT_EQ(e->failures->response, 0u);
    EXPECT_EQ(e->failures->reserved, 0u);
    for (FailureEntry* other : failure_lists) EXPECT_NE(e->failures, other);
    failure_lists.push_back(e->failures);
    EXPECT_TRUE(all_zero(e->reserved_1));
    EXPECT_EQ(e->reserved_2, 0u);
    EXPECT_EQ(e->reserved_3, 0u);
    EXPECT_EQ(e->reserved_4, 0u);
  }
  EXPECT_EQ(reinterpret_cast<v800::StaticImageElement*>(root)->image_handle, 0u);
  EXPECT_TRUE(all_zero(reinterpret_cast<v800::StaticImageElement*>(root)->host_state));

  for (size_t i = 0; i < g.needles.size(); ++i) {
    const NeedleRow& row = g.needles[i];
    SCOPED_TRACE(row.name);
    v800::NeedleElement* n = needle(i);
    EXPECT_EQ(n->header.kind, KIND_NEEDLE);
    EXPECT_EQ(n->header.bitmap_id, row.bitmap);
    EXPECT_EQ(n->header.position_x, row.x);
    EXPECT_EQ(n->header.position_y, row.y);
    EXPECT_EQ(n->header.offset_x, row.offset_x);
    EXPECT_EQ(n->header.offset_y, row.offset_y);
    EXPECT_EQ(n->header.draw_flags, row.draw_flags);
    // Only the variable id is set in the bound variable.
    EXPECT_EQ(n->variable.id, row.variable);
    EXPECT_EQ(n->variable.reserved_1, 0u);
    EXPECT_EQ(n->variable.reserved_2, 0u);
    // This test sets no variable and draws nothing before this point, so the value must still be
    // zero.
    EXPECT_EQ(n->variable.value, 0.0);
    EXPECT_EQ(n->variable.reserved_3, 0.0);
    EXPECT_EQ(n->variable_callback, nullptr);
    EXPECT_TRUE(all_zero(n->reserved_1));
    EXPECT_EQ(n->aux_point.x, 0);
    EXPECT_EQ(n->aux_point.y, 0);
    EXPECT_EQ(n->table_count, 2u);
    EXPECT_EQ(n->aux_setting, 0u);
    EXPECT_TRUE(all_zero(n->host_state));
    EXPECT_TRUE(all_zero(n->reserved_2));
    // Checked before the table is read, and for the full two entries, so that a bad pointer ends
    // the test instead of being followed.
    ASSERT_TRUE(plugin.contains(n->table, 2 * sizeof(NonlinearityEntry)));
    for (int k = 0; k < 2; ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(n->table[k].x, row.entry[k].x);
      EXPECT_EQ(n->table[k].y, row.entry[k].y);
      // Compared with its sign: the left cylinder-head needle's second entry must be -1059, not
      // 1059.
      EXPECT_EQ(n->table[k].value, row.entry[k].value);
      EXPECT_TRUE(all_zero(n->table[k].reserved));
    }
    // Every needle has a table of its own.
    for (size_t j = 0; j < i; ++j) EXPECT_NE(n->table, needle(j)->table);
    EXPECT_TRUE(plugin.contains(reinterpret_cast<void*>(n->value_callback), 1));
  }
}

// Needles given the same callback share one routine; needles given different ones do not. The
// routine's kind shows in what it makes of values far out of every scale.
TEST_P(Instrument, ValueCallbacksAreSharedAsGivenAndBehaveAsTheirKind) {
  const GaugeRow& g = GetParam();
  for (size_t i = 0; i < g.needles.size(); ++i) {
    for (size_t j = 0; j < i; ++j) {
      bool same = g.needles[i].callback == g.needles[j].callback;
      // Tests both directions at once: equal kinds must give equal addresses and unequal kinds
      // unequal ones. Gauges with one needle have no pair to compare, while a three-needle combo
      // compares three.
      EXPECT_EQ(needle(i)->value_callback == needle(j)->value_callback, same)
          << g.needles[i].name << " and " << g.needles[j].name;
    }
  }
  struct Ends {
    double low, high;
  };
  // The results expected for inputs of -1e6 and 1e6. Both lie far beyond the largest table value,
  // 42060, so a clamping callback must return its limits, while bound returns the input itself.
  auto ends = [](Callback c) -> Ends {
    switch (c) {
      case bound: return {-1e6, 1e6};
      case cht: return {459.0, 1059.0};
      case airspeed: return {30.0, 260.0};
      case amps: return {-100.0, 100.0};
    }
    return {};
  };
  for (size_t i = 0; i < g.needles.size(); ++i) {
    SCOPED_TRACE(g.needles[i].name);
    Ends e = ends(g.needles[i].callback);
    // The variable has to be set before the call, since the callback's result comes from the value
    // the host holds for it.
    host.set_variable(g.needles[i].variable, -1e6);
    EXPECT_EQ(host.call_value_callback(&needle(i)->header), e.low);
    host.set_variable(g.needles[i].variable, 1e6);
    EXPECT_EQ(host.call_value_callback(&needle(i)->header), e.high);
  }
}

// ------------------------------------------------------------------ values the host is handed

struct ValueCase {
  // Must be spelled exactly like a GaugeRow name. The test walks the gauges and picks out their
  // cases by this name, so a case with a name not found there would not run.
  const char* gauge;
  size_t needle;  // index in the gauge's needle list
  double input;
  double expected;
};

// The clamping kinds are tried at their limits, just outside them, well outside, and with NaN and
// both infinities. NaN gives the lower limit, as in 459 for cht. The clamp works on signed values:
// -1059 becomes 459, although the left needle's table holds -1059.
const ValueCase value_cases[] = {
    // cht_value, on both cylinder-head needles.
    {"kx4g_cyl_temp", 0, 800.0, 800.0},
    {"kx4g_cyl_temp", 0, 459.0, 459.0},
    {"kx4g_cyl_temp", 0, 1059.0, 1059.0},
    {"kx4g_cyl_temp", 0, 5000.0, 1059.0},
    {"kx4g_cyl_temp", 0, 1059.0001, 1059.0},
    {"kx4g_cyl_temp", 0, 458.9, 459.0},
    {"kx4g_cyl_temp", 0, 0.0, 459.0},
    {"kx4g_cyl_temp", 0, -1059.0, 459.0},
    {"kx4g_cyl_temp", 0, NaN, 459.0},
    {"kx4g_cyl_temp", 0, INF, 1059.0},
    {"kx4g_cyl_temp", 0, -INF, 459.0},
    {"kx4g_cyl_temp", 0, 300.0, 459.0},
    {"kx4g_cyl_temp", 1, 2000.0, 1059.0},
    {"kx4g_cyl_temp", 1, 600.0, 600.0},
    {"kx4g_cyl_temp", 1, NaN, 459.0},
    // airspeed_value.
    {"kx4_airspeed", 0, 0.0, 30.0},
    {"kx4_airspeed", 0, 29.99, 30.0},
    {"kx4_airspeed", 0, 30.0, 30.0},
    {"kx4_airspeed", 0, 150.0, 150.0},
    {"kx4_airspeed", 0, 260.0, 260.0},
    {"kx4_airspeed", 0, 260.5, 260.0},
    {"kx4_airspeed", 0, NaN, 30.0},
    {"kx4_airspeed", 0, INF, 260.0},
    {"kx4_airspeed", 0, -INF, 30.0},
    // amps_value: values below the table's first value (0) still reach the host.
    {"kx4g_amps_1", 0, -150.0, -100.0},
    {"kx4g_amps_1", 0, -100.0, -100.0},
    {"kx4g_amps_1", 0, -50.0, -50.0},
    {"kx4g_amps_1", 0, -40.0, -40.0},
    {"kx4g_amps_1", 0, 100.0, 100.0},
    {"kx4g_amps_1", 0, 100.5, 100.0},
    {"kx4g_amps_1", 0, NaN, -100.0},
    {"kx4g_amps_1", 0, INF, 100.0},
    {"kx4g_amps_1", 0, -INF, -100.0},
    // bound_value hands on whatever the variable holds.
    {"kx4g_dual_MP", 0, NaN, NaN},
    {"kx4g_dual_MP", 0, -1059.0, -1059.0},
    {"kx4g_dual_MP", 1, 50000.0, 50000.0},
    {"kx4g_dual_MP", 1, -INF, -INF},
    {"kx4g_R_engine3_combo", 0, -4320.0, -4320.0},
    {"kx4g_R_engine3_combo", 1, NaN, NaN},
    {"kx4g_R_engine3_combo", 2, -1.5, -1.5},
    {"kx4g_3_combo", 0, NaN, NaN},
    {"kx4g_3_combo", 1, -21600.0, -21600.0},
    {"kx4g_3_combo", 2, INF, INF},
    {"kx4g_volts", 0, NaN, NaN},
    {"kx4g_volts", 0, -12.0, -12.0},
    {"kx4g_volts", 0, 0.0, 0.0},
};

// Loads each gauge once and runs its cases in turn on one host. Each case sets its variable before
// calling, so the previous case's value does not matter.
TEST(InstrumentValues, NeedlesHandTheHostTheirClampedOrUnchangedValues) {
  for (const GaugeRow& g : gauges) {
    host::Plugin plugin(plugin_path(g.name));
    host::Host host(plugin);
    for (const ValueCase& c : value_cases) {
      // The std::string makes this a comparison of text; two const char pointers would be compared
      // by address.
      if (g.name != std::string(c.gauge)) continue;
      const NeedleRow& row = g.needles.at(c.needle);
      SCOPED_TRACE(std::string(g.name) + " " + row.name + " given " + std::to_string(c.input));
      host.set_variable(row.variable, c.input);
      double got = host.call_value_callback(plugin.elements().at(c.needle + 1));
      if (std::isnan(c.expected)) {
        EXPECT_TRUE(std::isnan(got)) << got;
      } else {
        EXPECT_EQ(got, c.expected);
      }
    }
  }
}

// ------------------------------------------------------------------ pictures

bool black(uint32_t rgb) { return rgb == 0; }
// Adds the three colour channels, each 0-255, and asks for more than 360, an average above 120.
// The face colour 0x081018 gives 8 + 16 + 24 = 48 and so is not bright.
bool bright(uint32_t rgb) { return ((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF) > 360; }

// The needle picture's last column of shape on the pivot's row: its tip.
int tip_column(const host::Bitmap& b, int row) {
  // Scans inwards from the right edge, so black pixels within the needle's shape do not end the
  // search early. A row that is black throughout gives -1.
  for (int x = b.width - 1; x >= 0; --x)
    if (!black(b.pixel(x, row))) return x;
  return -1;
}

TEST_P(Instrument, BitmapsAre24BitWithABlackField) {
  const GaugeRow& g = GetParam();
  std::vector<std::pair<uint32_t, uint16_t>> expected;
  for (const PictureRow& p : g.pictures) expected.push_back({p.id, host::LANGUAGE_EN_US});
  // Compares whole vectors, so a missing, additional or reordered picture fails, as does one
  // stored under another language.
  EXPECT_EQ(plugin.bitmap_resources(), expected);
  for (const PictureRow& p : g.pictures) {
    SCOPED_TRACE(p.id);
    host::Bitmap b = plugin.bitmap(p.id);
    EXPECT_EQ(b.header_size, 40u);
    EXPECT_EQ(b.width, p.width);
    EXPECT_EQ(b.height, p.height);  // positive: bottom-up rows
    EXPECT_EQ(b.planes, 1);
    EXPECT_EQ(b.bit_count, 24);
    EXPECT_EQ(b.compression, 0u);
    EXPECT_EQ(b.palette_entries, 0u);
    EXPECT_TRUE(black(b.pixel(0, 0)) && black(b.pixel(p.width - 1, 0)) && black(b.pixel(0, p.height - 1)) &&
                black(b.pixel(p.width - 1, p.height - 1)));
  }
  // The face colour, seen just inside the bezel above the dial's centre.
  host::Bitmap background = plugin.bitmap(0x100);
  // True for the 302-pixel backgrounds of the amps and volts gauges; the others are 258 wide. It
  // selects both the expected face colour and the row at which it is sampled.
  bool small = background.width == 302;
  uint32_t face = small ? 0x081018 : 0x080818;
  EXPECT_EQ(background.pixel(background.width / 2, small ? 22 : 18), face);
  // Every needle picture has its shape at the pivot and at its far right end on the pivot's row:
  // it points right from the pivot.
  for (const NeedleRow& row : g.needles) {
    SCOPED_TRACE(row.name);
    host::Bitmap b = plugin.bitmap(row.bitmap);
    EXPECT_FALSE(black(b.pixel(row.offset_x, row.offset_y)));
    // The tip must lie in the picture's last six columns: for a picture 137 wide, at column 131 or
    // beyond.
    EXPECT_GE(tip_column(b, row.offset_y), b.width - 6);
    EXPECT_TRUE(bright(b.pixel(tip_column(b, row.offset_y) - 2, row.offset_y)));
    EXPECT_TRUE(black(b.pixel(b.width - 1, 0)) && black(b.pixel(b.width - 1, b.rows() - 1)));
  }
}

double table_angle(const NeedleRow& row, int k) {
  // Degrees from the pivot to the table point. Rows grow downwards, so 0 points right and positive
  // angles turn clockwise on screen. For the volts needle with its pivot at 150,150, entry 0 at
  // 68,150 gives 180 and entry 1 at 234,150 gives 0.
  return std::atan2(row.entry[k].y - row.y, row.entry[k].x - row.x) * 180.0 / PI;
}
double angle_between(double a, double b) {
  // Reduces the difference to the shorter way round, 0 to 180. For 175 and -170 the plain
  // difference is 345, which becomes 15, so directions on either side of the wrap still count as
  // close.
  double d = std::fmod(std::fabs(a - b), 360.0);
  return d > 180.0 ? 360.0 - d : d;
}

// At each table entry's value the needle points at the entry's point, its picture's tip lies on
// that ray, and the background carries the painted mark there (or, for the airspeed needle's
// entry 0, the unpainted gap before the 40 mark).
TEST_P(Instrument, NeedlesMeetThePaintedMarksAtTheirTablePoints) {
  const GaugeRow& g = GetParam();
  host::Bitmap background = plugin.bitmap(0x100);
  for (int k = 0; k < 2; ++k) {
    for (size_t i = 0; i < g.needles.size(); ++i) {
      const NeedleRow& row = g.needles[i];
      SCOPED_TRACE(std::string(row.name) + " at table entry " + std::to_string(k));
      // This needle at entry k, every other one away at its other entry.
      for (const NeedleRow& other : g.needles)
        host.set_variable(other.variable, std::fabs(other.entry[&other == &row ? k : 1 - k].value));
      // Drawn once the variables are set to the magnitudes of their table values. For the left
      // cylinder-head needle's entry 1 that means 1059; the raw -1059 would be clamped to 459 and
      // show entry 0 instead.
      host::Image image = host.render();
      ASSERT_EQ(image.width, background.width);
      double ray = table_angle(row, k);
      double angle = host::needle_angle(plugin.gauge().elements.at(i + 1), std::fabs(row.entry[k].value));
      // Compares the host's angle for this value with the direction worked out from the pivot and
      // table point alone; one degree is allowed.
      EXPECT_LT(angle_between(angle, ray), 1.0);

      // The pixels the needle changed near the ray, within its length; its tip is the farthest
      // of them, and the tip's middle lies on the ray.
      int length = tip_column(plugin.bitmap(row.bitmap), row.offset_y) - row.offset_x;
      struct Hit {
        double r, dx, dy;
      };
      std::vector<Hit> hits;
      double tip_r = 0;
      // Scans a square around the pivot, three pixels wider than the needle's length on each side
      // to leave room for rounding in the rotated drawing.
      for (int y = row.y - length - 3; y <= row.y + length + 3; ++y) {
        for (int x = row.x - length - 3; x <= row.x + length + 3; ++x) {
          // The square can extend past the gauge, as it does for the left cylinder-head needle,
          // whose pivot is at column 23.
          if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
          if (image.pixel(x, y) == background.pixel(x, y)) continue;
          double dx = x - row.x, dy = y - row.y, r = std::hypot(dx, dy);
          // Leaves out pixels close to the pivot, where the needle's own width spreads over a wide
          // range of angles.
          if (r > length + 3 || r < 10) continue;
          // Keeps to 8 degrees either side of the ray, which shuts out this needle's tail behind
          // the pivot and other needles pointing elsewhere.
          if (angle_between(std::atan2(dy, dx) * 180.0 / PI, ray) > 8.0) continue;
          hits.push_back({r, dx, dy});
          tip_r = std::max(tip_r, r);
        }
      }
      double sx = 0, sy = 0;
      int n = 0;
      for (const Hit& h : hits)
        if (h.r >= tip_r - 3) sx += h.dx, sy += h.dy, ++n;
      // With no hits tip_r stays 0 and n stays 0, so stopping here also prevents the division by n
      // below.
      ASSERT_GT(n, 0);
      double t = ray * PI / 180.0;
      EXPECT_GE(tip_r, length - 3.0);
      // The distance of the tip's mean point from the ray, measured at right angles to it. For a
      // ray at 180 degrees, a mean of -85,1 is 1 pixel off and passes, while -85,2 is 2 pixels off
      // and fails.
      EXPECT_LE(std::fabs(-std::sin(t) * sx / n + std::cos(t) * sy / n), 1.5);

      // The painted mark under the table point.
      bool painted = false;
      // One bright pixel in the 5 by 5 square around the table point is enough, so the mark may be
      // off by up to two pixels in each direction.
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
          painted = painted || bright(background.pixel(row.entry[k].x + dx, row.entry[k].y + dy));
      bool in_gap = std::string(row.name) == "airspeed_needle" && k == 0;
      // Works both ways: a mark must be found at the other table points, and must be absent at the
      // airspeed needle's entry 0.
      EXPECT_EQ(painted, !in_gap);
    }
  }
}

// ------------------------------------------------------------------ no clicks

TEST_P(Instrument, ClicksReachNoHandlerAndFireNothing) {
  host::Bitmap background = plugin.bitmap(0x100);
  // Samples every seventh row and column, starting one pixel outside the gauge. The mouse list
  // holds no child area, so no point may hit anything.
  for (int y = -1; y <= background.height; y += 7) {
    for (int x = -1; x <= background.width; x += 7) {
      ASSERT_EQ(host.hit(x, y), nullptr) << x << "," << y;
    }
  }
  host::HandlerCall call = host.click(background.width / 2, background.height / 2);
  EXPECT_EQ(call.area, nullptr);
  EXPECT_TRUE(host.key_events().empty());
}

// ------------------------------------------------------------------ the two engine gauges

// Compares two records word by word; a word pointing into its own module compares by its offset
// from the module's base, so equal layouts in two files compare equal.
void expect_same_words(const host::Plugin& a, const void* ra, const host::Plugin& b, const void* rb, size_t bytes,
                       const std::vector<size_t>& skip, const char* what) {
  auto base = [](const host::Plugin& p) { return reinterpret_cast<uintptr_t>(p.module()); };
  // Steps through the records four bytes at a time, so bytes must be a multiple of 4 and the
  // offsets in skip must fall on word boundaries. A skip entry leaves out one word, not the whole
  // field that starts there.
  for (size_t at = 0; at < bytes; at += 4) {
    bool skipped = false;
    for (size_t s : skip) skipped = skipped || s == at;
    if (skipped) continue;
    uint32_t wa, wb;
    // Copied out with memcpy because the records have unrelated types and are read here as plain
    // words.
    std::memcpy(&wa, static_cast<const char*>(ra) + at, 4);
    std::memcpy(&wb, static_cast<const char*>(rb) + at, 4);
    bool pa = a.contains(reinterpret_cast<void*>(uintptr_t(wa)), 1);
    bool pb = b.contains(reinterpret_cast<void*>(uintptr_t(wb)), 1);
    // Modules load at different bases, so equal pointers differ as raw words. With bases
    // 0x10000000 and 0x20000000, the words 0x10003040 and 0x20003040 both give offset 0x3040 and
    // match. If just one word points into its module, the raw words are compared.
    if (pa && pb) {
      EXPECT_EQ(wa - base(a), wb - base(b)) << what << " byte " << at;
    } else {
      EXPECT_EQ(wa, wb) << what << " byte " << at;
    }
  }
}

TEST(InstrumentCombos, BothEngineGaugesHoldEqualRecordsButNameAndVariables) {
  host::Plugin right(plugin_path("kx4g_R_engine3_combo"));
  host::Plugin left(plugin_path("kx4g_3_combo"));
  EXPECT_EQ(right.gauge_name(), "kx4g_R_engine3_combo");
  EXPECT_EQ(left.gauge_name(), "kx4g_3_combo");
  // Leaves out the name pointer, since the two names were checked against their own texts above.
  expect_same_words(right, right.header(), left, left.header(), sizeof(v800::GaugeHeader), {offsetof(v800::GaugeHeader, name)},
                    "GaugeHeader");

  std::vector<ElementHeader*> re = right.elements(), le = left.elements();
  // Both chains need the background and three needles before the code below indexes elements 0 to
  // 3.
  ASSERT_EQ(re.size(), 4u);
  ASSERT_EQ(le.size(), 4u);
  expect_same_words(right, re[0], left, le[0], sizeof(v800::StaticImageElement), {}, "combo_background");
  const uint32_t right_ids[] = {900, 572, 571}, left_ids[] = {899, 562, 561};
  for (size_t i = 1; i < 4; ++i) {
    auto* rn = reinterpret_cast<v800::NeedleElement*>(re[i]);
    auto* ln = reinterpret_cast<v800::NeedleElement*>(le[i]);
    EXPECT_EQ(rn->variable.id, right_ids[i - 1]);
    EXPECT_EQ(ln->variable.id, left_ids[i - 1]);
    // Skips the first word of the bound variable, its id, which the two checks above cover; the
    // rest of that record is still compared.
    expect_same_words(right, rn, left, ln, sizeof(v800::NeedleElement), {offsetof(v800::NeedleElement, variable)}, "needle");
    // The record comparison covers where the table lies in its module; this one covers the entries
    // it holds.
    expect_same_words(right, rn->table, left, ln->table, 2 * sizeof(NonlinearityEntry), {}, "table");
    // Eight bytes are the two pointers of a child list, the next element and the null end. The
    // last needle has no list, so 0 bytes are compared and its null pointer is not read.
    expect_same_words(right, rn->header.children, left, ln->header.children, rn->header.children ? 8 : 0, {},
                      "children");
  }
  std::vector<MouseArea*> ra = right.mouse_areas(), la = left.mouse_areas();
  ASSERT_EQ(ra.size(), la.size());
  for (size_t i = 0; i < ra.size(); ++i) expect_same_words(right, ra[i], left, la[i], sizeof(MouseArea), {}, "MouseArea");

  // Byte-identical pictures.
  ASSERT_EQ(right.bitmap_resources(), left.bitmap_resources());
  // The resource lists were found equal just above, so each id and language taken from the right
  // gauge can be looked up in the left one too.
  for (auto [id, language] : right.bitmap_resources()) {
    SCOPED_TRACE(id);
    host::Bitmap rb = right.bitmap(id, language), lb = left.bitmap(id, language);
    EXPECT_EQ(rb.resource_size, lb.resource_size);
    EXPECT_EQ(rb.rgb, lb.rgb);
  }
}

}  // namespace
