// Our host's own rules: refusing broken plug-ins, reading bitmaps, where needles point, which
// icon picture shows, hit-testing clicks and drags, drawing, and the gauge_host program.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <regex>

#include "host/host.h"
#include "support.h"

namespace {

using host::Host;
using host::LoadError;
using host::Phase;
using host::Plugin;

// NaN is unequal to everything, itself included, so a result that may be NaN has to be compared
// bit by bit, as the refresh_variable test does, and not with EXPECT_EQ on doubles.
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();

// The path GetTempPathA returns ends in a backslash, so callers append a bare file name to it.
std::string temp_dir() {
  char path[MAX_PATH];
  GetTempPathA(MAX_PATH, path);
  return path;
}

// Builds a Plugin only to learn how its constructor ends. A plug-in that loads is destroyed again
// when the try block is left, before "(loaded)" is returned, so that text in a failure message
// means the refusal did not happen. Only LoadError is caught; another exception type would fail
// the calling test.
std::string load_error(const std::string& path) {
  try {
    Plugin plugin(path);
  } catch (const LoadError& e) {
    return e.what();
  }
  return "(loaded)";
}

// ---------------------------------------------------------------- loading

struct Refusal {
  const char* file;       // under the plug-in folder, without .gau
  const char* message;    // what the error must say
  const char* then = "";  // and after it (past an offset into the module)
};
// Each row names one plug-in and the text its refusal must contain. Where the message holds an
// offset into the module, the row is cut in two: the first part ends at "+0x", the hex digits go
// unchecked because they depend on how the module is laid out, and the second part picks up behind
// them.
const Refusal REFUSALS[] = {
    {"test_no_exports", "not a plug-in: no exported ImportTable record"},
    {"test_broken_services_id", "ImportTable.services_id: 0xE, expected 0xF"},
    {"test_broken_record_id", "Linkage.record_id: 0x14, expected 0x13"},
    {"test_broken_two_headers", "Linkage.gauges: more than one gauge header"},
    {"test_broken_version", "GaugeHeader.version: 801, expected 800"},
    {"test_broken_name", "GaugeHeader.name: character 3 is not printable ASCII"},
    {"test_broken_root_cell", "GaugeHeader.root_cell: 0x10 points outside the module"},
    {"test_broken_cycle", "ElementHeader.children: the element tree has a cycle"},
    {"test_broken_kind", "ElementHeader.kind: 2 is no known element kind (element root.0)"},
    {"test_broken_gauge", "ElementHeader.gauge: 0x0, expected the gauge header"},
    {"test_broken_table_count", "NeedleElement.table_count: 0, expected 1 to 32"},
    {"test_broken_callback", "IconElement.value_callback: 0, expected a callback"},
    {"test_broken_no_list_end", "GaugeHeader.mouse_areas: no AREA_LIST_END within 64 records"},
    {"test_broken_groups", "MouseArea.kind: AREA_LIST_END with 1 group(s) still open"},
    {"test_broken_area_kind", "MouseArea.kind: 7 is no known area kind (mouse area 1)"},
    // Version 610: its header beside Linkage version 0, its two-word root cell holding a static
    // image, no sliders or icons, a callback on every needle.
    {"test_broken_610_version", "GaugeHeader.version: 800, expected 610"},
    {"test_broken_610_root_cell", "GaugeHeader.root_cell: word 1 of the root cell is 0x1, expected 0"},
    {"test_broken_610_root_kind", "ElementHeader.kind: 1 on the root element, expected 0"},
    {"test_broken_610_slider", "ElementHeader.kind: 3 (slider) is no element kind of version 610 (element root.0)"},
    {"test_broken_610_callback", "NeedleElement.variable_callback: 0, expected a callback (element root.0)"},
    // Records where the host cannot write, or run, what it must; a record on a word the host
    // writes; a DLL entry that refuses the load.
    {"test_load_read_only", "StaticImageElement.image_handle: +0x",
     " lies in section .rdata, which is not writable (element root)"},
    {"test_load_code_in_data", "GaugeHeader.update: +0x", " lies in section .data, which is not executable"},
    {"test_load_overlap", "ElementHeader.children: +0x",
     " overlaps NeedleElement.variable.value of element root.0, which the host writes (element root.0)"},
    {"test_load_entry_fails", "not a plug-in: the file is no loadable DLL (DLL initialization failed)"},
};

TEST(Loading, BrokenRecordsAreRefusedWithOneLineNamingRecordAndField) {
  for (const Refusal& r : REFUSALS) {
    SCOPED_TRACE(r.file);
    std::string message = load_error(test_plugin_path(r.file));
    size_t at = message.find(r.message);
    EXPECT_NE(at, std::string::npos) << message;
    // Without this test a failed search would go on with npos, and npos plus the length wraps
    // round to a small index, so the next search would start at a meaningless place.
    if (at != std::string::npos) {
      // The search starts behind the first part, so the two parts must appear in this order. An
      // empty second part is found right there, which lets the rows without one pass.
      size_t then = message.find(r.then, at + std::strlen(r.message));
      EXPECT_NE(then, std::string::npos) << message;
      // A second part must also end the message, so nothing may follow it. Rows without one leave
      // the rest of the message open, such as an element name in brackets.
      EXPECT_TRUE(*r.then == 0 || then + std::strlen(r.then) == message.size()) << message;
    }
    EXPECT_EQ(message.find('\n'), std::string::npos);
    // GetModuleHandleA finds a module only while it is loaded and does not raise its reference
    // count, so asking here cannot itself keep the plug-in in memory.
    EXPECT_EQ(GetModuleHandleA((std::string(r.file) + ".gau").c_str()), nullptr) << "a refused plug-in is unloaded";
  }
}

TEST(Loading, FilesThatAreNoDllAreRefused) {
  std::string text = temp_dir() + "gauge_host_text_test.gau";
  // The stream is a temporary, destroyed at the end of this statement, so the file is written out
  // and closed before the loader opens it. The text has 19 characters, but text mode on Windows
  // stores the line feed as two bytes, which gives the 20 bytes the message names.
  std::ofstream(text) << "this is no plug-in\n";
  EXPECT_NE(load_error(text).find("not a plug-in: 20 bytes, too short for a DOS header"), std::string::npos)
      << load_error(text);
  DeleteFileA(text.c_str());
  EXPECT_NE(load_error(test_plugin_path("no_such_plugin")).find("cannot open the file"), std::string::npos);
}

TEST(Loading, WellFormedPluginsLoadAndListTheirRecords) {
  Plugin plugin(test_plugin_path("test_values"));
  EXPECT_EQ(plugin.gauge_name(), "test_values");
  std::vector<ElementHeader*> e = plugin.elements();
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[0], plugin.root());
  // Other tests pick elements of this plug-in by these positions: 1 is the needle, 2 the icon and
  // 3 the slider. Changing the tree's order means changing them too.
  const uint32_t kinds[] = {KIND_STATIC_IMAGE, KIND_NEEDLE, KIND_ICON, KIND_SLIDER};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(e[i]->kind, kinds[i]);
  std::vector<MouseArea*> areas = plugin.mouse_areas();
  ASSERT_EQ(areas.size(), 8u);
  // The end record is counted as one of the eight, so code that walks this list meets it as the
  // last entry and must not take it for a clickable area.
  EXPECT_EQ(areas.back()->kind, AREA_LIST_END);
  EXPECT_TRUE(plugin.contains(plugin.header(), sizeof(v800::GaugeHeader)));
  // The vector lives on the stack, outside the module's image, so even a single byte of it must be
  // rejected.
  EXPECT_FALSE(plugin.contains(&e, 1));
}

TEST(Bitmaps, EightBitTopDownPicturesAreDecodedThroughTheirPalette) {
  Plugin plugin(test_plugin_path("test_values"));
  // The picture is a 2 x 2 checkerboard of red and green. Its height is stored as -2, the bitmap
  // format's sign for rows kept from the top down, and rows() gives the count without the sign. If
  // the rows were read bottom-up, pixel 0,0 would come out green instead of red.
  host::Bitmap b = plugin.bitmap(0x2000);
  EXPECT_EQ(b.bit_count, 8);
  EXPECT_EQ(b.palette_entries, 2u);
  EXPECT_EQ(b.height, -2);
  ASSERT_EQ(b.rows(), 2);
  EXPECT_EQ(b.pixel(0, 0), 0xFF0000u);
  EXPECT_EQ(b.pixel(1, 0), 0x00FF00u);
  EXPECT_EQ(b.pixel(0, 1), 0x00FF00u);
  EXPECT_EQ(b.pixel(1, 1), 0xFF0000u);
}

TEST(Bitmaps, MissingOrShortBitmapsFailNamingTheBitmap) {
  Plugin plugin(test_plugin_path("test_values"));
  // Returns the error text, or "(read)" if the bitmap was decoded after all, so that a wrong
  // success shows up as a text mismatch below.
  auto message = [&](uint32_t id, uint16_t language) {
    try {
      plugin.bitmap(id, language);
    } catch (const LoadError& e) {
      return std::string(e.what());
    }
    return std::string("(read)");
  };
  // The size the header calls for is worked out and compared with the resource: 40 + 0 + 100 x 300
  // = 30040 bytes against 48. It has to be refused before pixels are read, or decoding would run
  // past the end of the resource.
  EXPECT_EQ(message(0x2001, 1033),
            "bitmap 0x2001 (language 1033): rows: 40 header + 0 palette + 100 rows x 300 bytes = 30040 bytes, "
            "the resource holds 48");
  EXPECT_NE(message(0x1500, 1033).find("bitmap 0x1500 (language 1033): no such bitmap"), std::string::npos);
  EXPECT_NE(message(0x100, 1031).find("bitmap 0x100 (language 1031): no such bitmap"), std::string::npos);
}

// ---------------------------------------------------------------- needles and icons

double turn(double from, double to) {  // clockwise degrees from one angle to another, in [0, 360)
  // fmod keeps the sign of its first operand, so the inner call can give a negative angle. Adding
  // 360 makes it positive and the outer call brings it below 360 again. From 350 to 10: -340, then
  // 20. From 10 to 350: 340, then 700, then 340.
  return std::fmod(std::fmod(to - from, 360.0) + 360.0, 360.0);
}

TEST(NeedleAngle, SweepsTheWayTheNextValueSignGivesEvenTheLongWayRound) {
  // Airspeed: clockwise about 341 degrees from 30 to 260.
  const NonlinearityEntry airspeed[] = {{126, 43, 30.0, {}}, {97, 43, 260.0, {}}};
  // The needle turns about 128,129 and the table points are pixels, so an entry's angle is the
  // direction from that centre to its point. As y grows downwards, angles grow clockwise from 0 at
  // the right.
  auto a = [&](double v) { return host::needle_angle(128, 129, airspeed, v); };
  double a0 = a(30.0), a1 = a(260.0);
  // The first point lies 2 left of the centre and 86 above it. atan2 gives about -91.3 degrees for
  // that, and 360 is added because needle_angle reports it as about 268.7.
  EXPECT_NEAR(a0, std::atan2(-86.0, -2.0) * 180 / host::PI + 360, 1e-9);
  // The second point stands at about 250.2 degrees, only 18.5 counter-clockwise of the first. The
  // positive value 260 of the second entry asks for clockwise, so the needle has to go the other
  // 341.5 degrees round.
  EXPECT_NEAR(turn(a0, a1), 341.5, 0.5);
  EXPECT_NEAR(turn(a0, a(145.0)), turn(a0, a1) / 2, 1e-9) << "halfway in value, halfway round";
  // Left cylinder-head temperature: counter-clockwise about 91 degrees from 459 to -1059.
  const NonlinearityEntry cht[] = {{84, 190, 459.0, {}}, {84, 65, -1059.0, {}}};
  // The minus in -1059 only gives the direction; the position on the scale is its magnitude, 1059.
  // That is why the far end is read with c(1059.0).
  auto c = [&](double v) { return host::needle_angle(23, 129, cht, v); };
  double c0 = c(459.0), c1 = c(1059.0);
  // The first point is 61 right of the centre and 61 below it, hence exactly 45 degrees. The
  // second is 61 right and 64 above, about -46.4, so the counter-clockwise sweep is 91.4.
  EXPECT_NEAR(c0, 45.0, 1e-9);
  EXPECT_NEAR(360.0 - turn(c0, c1), 91.4, 0.5);
  EXPECT_DOUBLE_EQ(c(-1059.0), c0) << "a negative value lies below the first entry";
  // 759 is the middle of 459 and 1059, so the needle must have gone half of the counter-clockwise
  // sweep. Subtracting from 360 turns the clockwise measure of turn() into a counter-clockwise
  // one.
  EXPECT_NEAR(360.0 - turn(c0, c(759.0)), (360.0 - turn(c0, c1)) / 2, 1e-9);
}

TEST(NeedleAngle, ValuesBeyondTheTableAndNaNStopAtItsEnds) {
  Plugin plugin(test_plugin_path("test_values"));
  const host::Element& n = plugin.gauge().elements[1];  // 0 right, 100 down
  struct {
    double value, degrees;
  } cases[] = {{0.0, 0}, {50.0, 45}, {-50.0, 0}, {100.0, 90}, {-10.0, 0}, {1000.0, 90}, {INF, 90}, {-INF, 0}, {NaN, 0}};
  // 50 is half of the 0 to 100 scale and gives 45 of the 90 degrees. Values past either end,
  // infinities included, hold the nearer end. NaN compares false with every number, so range
  // checks alone do not place it; the expected result is the first entry's 0 degrees.
  for (auto c : cases) EXPECT_NEAR(host::needle_angle(n, c.value), c.degrees, 1e-9) << c.value;
  // Three entries: each span interpolates on its own.
  const NonlinearityEntry three[] = {{10, 0, 0.0, {}}, {0, 10, 10.0, {}}, {-10, 0, 30.0, {}}};
  // The points stand at 0, 90 and 180 degrees for the values 0, 10 and 30. The value 5 is halfway
  // through the first span, so 45; interpolating straight from the first entry to the last would
  // give 30.
  EXPECT_NEAR(host::needle_angle(0, 0, three, 5.0), 45.0, 1e-9);
  // The value 20 is halfway from 10 to 30, so 90 + 45 = 135. The second span covers twice the
  // values of the first for the same angle.
  EXPECT_NEAR(host::needle_angle(0, 0, three, 20.0), 135.0, 1e-9);
}

// Halves round up, so 0.5 shows picture 1, and the result stays within 0 to count - 1: 1.7 rounds
// to 2 and is held at 1 when there are two pictures. A value such as 1e300 or infinity fits no
// int, so it has to be limited before it is converted. NaN shows picture 0.
TEST(IconPicture, RoundsToTheNearestPictureAndClamps) {
  struct {
    double value;
    uint32_t count;
    int picture;
  } cases[] = {{0.0, 2, 0},  {0.49, 2, 0},  {0.5, 2, 1},  {1.0, 2, 1},  {1.7, 2, 1},  {-2.0, 2, 0},
               {-0.0, 2, 0}, {NaN, 2, 0},   {INF, 2, 1},  {-INF, 2, 0}, {1.6, 3, 2},  {1e300, 3, 2}};
  for (auto c : cases) EXPECT_EQ(host::icon_picture(c.value, c.count), c.picture) << c.value << " of " << c.count;
}

// ---------------------------------------------------------------- mouse areas

TEST(Mouse, TheFirstAreaInListOrderWithAHandlerTakesTheClick) {
  Plugin plugin(test_plugin_path("test_values"));
  Host h(plugin);
  std::vector<MouseArea*> areas = plugin.mouse_areas();
  struct {
    int x, y;
    int area;  // index in the mouse list, -1 for none
    uint32_t event;
  } cases[] = {
      {0, 0, 1, 0x10001},   {15, 15, 1, 0x10001}, {10, 10, 1, 0x10001},  // area 1 before the strip
      {17, 9, 3, 0x10003},  {19, 11, 3, 0x10003}, {20, 11, -1, 0},       // the strip where it is alone
      {16, 16, 2, 0x10002}, {31, 31, 2, 0x10002}, {32, 31, -1, 0},  {16, 15, -1, 0},
      {2, 22, 4, 0x10004},  {7, 27, 4, 0x10004},  {8, 27, -1, 0},        // a group record with its own box
      {-1, 0, -1, 0},
  };
  for (auto c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    // The trace and the key events are compared whole further down, so nothing from the round
    // before may be left in them.
    h.clear_trace();
    // hit() only looks up the area and calls no handler. The single trace entry expected after
    // both hit() and click() would become two if it did.
    EXPECT_EQ(h.hit(c.x, c.y), c.area < 0 ? nullptr : areas[c.area]);
    host::HandlerCall call = h.click(c.x, c.y);
    // A box takes in its left and top edge but not its right and bottom one: 15,15 still belongs
    // to area 1, while 16,15 belongs to nothing. click() has to settle on the same area as hit().
    EXPECT_EQ(call.area, c.area < 0 ? nullptr : areas[c.area]);
    if (c.area < 0) {
      EXPECT_TRUE(call.events.empty());
      EXPECT_TRUE(h.trace().empty());
      continue;
    }
    // The handler returns the event's low part, which in this plug-in equals the area's index:
    // event 0x10003 comes with result 3 from area 3.
    EXPECT_EQ(call.result, static_cast<uint32_t>(c.event - 0x10000)) << "the handler's result";
    // The handler fires its event with the position it was given, in gauge pixels.
    std::vector<host::KeyEvent> expected{{c.event, c.x * 1000 + c.y}};
    EXPECT_EQ(call.events, expected);
    EXPECT_EQ(h.key_events(), expected);
    ASSERT_EQ(h.trace().size(), 1u);
    EXPECT_EQ(h.trace()[0].entry, "fire_key_event");
    ASSERT_EQ(call.trace.size(), 1u) << "the call's own slice of the trace";
    EXPECT_EQ(call.trace[0].entry, "fire_key_event");
    EXPECT_EQ(call.trace[0].arguments, (std::vector<uint32_t>{c.event, uint32_t(c.x * 1000 + c.y)}));
  }
}

TEST(Mouse, ALeverAreaFollowsTheHeldPointerEverywhereOtherAreasTakeOnlyThePress) {
  Plugin plugin(test_plugin_path("test_values"));
  Host h(plugin);
  std::vector<MouseArea*> areas = plugin.mouse_areas();

  // The press lands in area 2. The next point lies over area 1 and the last one outside the gauge
  // altogether, yet all three calls go to area 2, because the area pressed first keeps the pointer
  // until it is released.
  std::vector<host::HandlerCall> lever = h.drag({{20, 20}, {5, 5}, {40, -3}});
  ASSERT_EQ(lever.size(), 3u);
  // Handlers report x * 1000 + y, and a negative y simply subtracts, so the point 40,-3 gives
  // 39997. Coordinates outside the gauge are passed on as they are, not clamped.
  const int values[] = {20020, 5005, 40000 - 3};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(lever[i].area, areas[2]);
    EXPECT_EQ(lever[i].events, (std::vector<host::KeyEvent>{{0x10002, values[i]}}));
  }

  // Area 1 is no lever, so its moves call nothing and the drag yields just the press. Passing over
  // the lever area at 20,20 does not start it either.
  std::vector<host::HandlerCall> plain = h.drag({{1, 1}, {2, 2}, {20, 20}});
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0].area, areas[1]);

  // A press on no area still yields one record, with a null area, so callers must check the
  // pointer before they use it. Moving on to the lever area afterwards does not take hold of it.
  std::vector<host::HandlerCall> nothing = h.drag({{16, 15}, {20, 20}});
  ASSERT_EQ(nothing.size(), 1u);
  EXPECT_EQ(nothing[0].area, nullptr);
  // Key events add up over drags, since nothing was cleared in between: three from the lever, one
  // from the plain area and none from the last drag.
  EXPECT_EQ(h.key_events().size(), 4u);
}

// ---------------------------------------------------------------- values and drawing

TEST(Values, TheStoreIsWrittenIntoEachBoundVariableBeforeTheCallback) {
  Plugin plugin(test_plugin_path("test_values"));
  Host h(plugin);
  std::vector<ElementHeader*> e = plugin.elements();
  // These point at the plug-in's own records, not at copies, so the test sees exactly what the
  // host wrote into them.
  auto* needle = reinterpret_cast<v800::NeedleElement*>(e[1]);
  auto* slider = reinterpret_cast<v800::SliderElement*>(e[3]);
  h.set_variable(1, 42.5);
  h.set_variable(3, -7.0);
  h.set_variable(4, 9.0);
  EXPECT_EQ(h.call_value_callback(e[1]), 42.5);
  EXPECT_EQ(needle->variable.value, 42.5);
  EXPECT_EQ(h.call_value_callback(e[3]), -7.0) << "a slider's value is its y value";
  // The x variable already holds its value although only the slider's y value has been asked for
  // so far: one value read fills both of its variables first.
  EXPECT_EQ(slider->x_variable.value, 9.0);
  EXPECT_EQ(h.call_x_value_callback(e[3]), 9.0);
  EXPECT_EQ(h.variable(99), 0.0);
  // A static image has no value to read. Asking for one is a mistake of the caller and is reported
  // as invalid_argument, not as a LoadError, which stands for a fault of the plug-in.
  EXPECT_THROW(h.call_value_callback(e[0]), std::invalid_argument);
  EXPECT_THROW(h.call_x_value_callback(e[1]), std::invalid_argument) << "a needle has no x value";
}

TEST(Render, DrawsEachElementByItsValueOverTheBackground) {
  Plugin plugin(test_plugin_path("test_values"));
  Host h(plugin);
  const uint32_t GREY = 0x303030, RED = 0xFF0000, GREEN = 0x00FF00, BLUE = 0x0000FF, YELLOW = 0xFFFF00;
  struct {
    // The four inputs go to variables 1 to 4. Each pixel listed is one that tells two states
    // apart: with both slider values at 16384 the yellow seen at 27,3 has to turn up 2 columns
    // right and 10 rows down, at 29,13, and leave grey behind.
    double needle, icon, slider_y, slider_x;
    std::vector<std::tuple<int, int, uint32_t>> pixels;
  } cases[] = {
      // Needle right, icon picture 0, slider in place. The icon's black corner shows the background.
      {0.0, 0.0, 0.0, 0.0, {{16, 16, RED}, {26, 16, RED}, {16, 26, GREY}, {3, 3, GREEN}, {2, 2, GREY},
                            {27, 3, YELLOW}, {27, 13, GREY}, {0, 0, GREY}}},
      // Needle down, icon picture 1, slider 10 rows down and 2 columns right.
      {100.0, 1.0, 16384.0, 16384.0, {{16, 26, RED}, {26, 16, GREY}, {3, 3, BLUE}, {2, 2, GREY},
                                      {29, 13, YELLOW}, {27, 3, GREY}}},
      // Needle at 45 degrees, out along the diagonal.
      {50.0, 0.4, -8192.0, 0.0, {{22, 22, RED}, {26, 16, GREY}, {16, 26, GREY}, {3, 3, GREEN}, {27, 0, GREY}}},
      // No number: the needle at its first point, the icon at picture 0, the slider in place.
      {NaN, NaN, NaN, NaN, {{26, 16, RED}, {3, 3, GREEN}, {27, 3, YELLOW}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.needle);
    // One host serves all cases, so each case sets all four variables; otherwise a value of the
    // case before would still show in the picture.
    h.set_variable(1, c.needle);
    h.set_variable(2, c.icon);
    h.set_variable(3, c.slider_y);
    h.set_variable(4, c.slider_x);
    host::Image image = h.render();
    ASSERT_EQ(image.width, 32);
    ASSERT_EQ(image.height, 32);
    for (auto [x, y, colour] : c.pixels) EXPECT_EQ(image.pixel(x, y), colour) << x << "," << y;
  }
}

TEST(Render, ASuppressedElementIsNotDrawn) {
  Plugin plugin(test_plugin_path("test_values"));
  Host h(plugin);
  ElementHeader* icon = plugin.elements()[2];
  // The flag is set in the plug-in's own record, which render() reads afresh each time. It has to
  // be cleared again without touching the other bits, so that the last render shows the icon back
  // in place.
  icon->draw_flags |= DRAW_FLAG_SUPPRESS;
  host::Image hidden = h.render();
  icon->draw_flags &= ~DRAW_FLAG_SUPPRESS;
  EXPECT_EQ(hidden.pixel(3, 3), 0x303030u);
  EXPECT_EQ(hidden.pixel(27, 3), 0xFFFF00u) << "its child is still drawn";
  EXPECT_EQ(h.render().pixel(3, 3), 0x00FF00u);
}

TEST(Render, WritesAPngFileOrThrows) {
  Plugin plugin(test_plugin_path("test_frame"));
  Host h(plugin);
  std::string path = temp_dir() + "gauge_host_render_test.png";
  h.render().write_png(path);
  std::ifstream in(path, std::ios::binary);
  // Starting from zeros means that a file shorter than eight bytes leaves zeros behind and fails
  // the comparison. The stream is opened in binary mode because the signature contains CR LF and
  // 0x1A, which text mode on Windows would alter or take for the end of the file.
  char signature[8] = {};
  in.read(signature, 8);
  EXPECT_EQ(std::memcmp(signature, "\x89PNG\r\n\x1a\n", 8), 0);
  // Windows does not delete a file that this stream still holds open, so it is closed first.
  in.close();
  DeleteFileA(path.c_str());
  EXPECT_THROW(h.render().write_png(temp_dir() + "no_such_folder\\x.png"), std::runtime_error);
}

TEST(Session, OneHostAtATimeAndTheLoadAndUnloadRoutinesRun) {
  using host::SessionTestHook;
  Plugin plugin(test_plugin_path("test_frame"));
  {
    // The inner block ends the host's life before the last check, which needs its destructor to
    // have run.
    Host h(plugin);
    EXPECT_EQ(SessionTestHook::current(), &h);
    EXPECT_EQ(plugin.import_table()->services, SessionTestHook::services(h));
    EXPECT_THROW(Host second(plugin), std::logic_error);
    // The second constructor threw, so no second object exists and no destructor of it runs. It
    // must have given up before replacing the current host, or the first one would be cut off from
    // its plug-in.
    EXPECT_EQ(SessionTestHook::current(), &h);
  }
  EXPECT_EQ(SessionTestHook::current(), nullptr);
}

// Every row of the entry table is our routine at its offset of the table the plug-in holds,
// and names the trace of a call through that word; every other word of the page is a trap.
TEST(Session, EachEntryOfTheTableSitsAtItsOffsetAndNamesItsTrace) {
  Plugin plugin(test_plugin_path("test_frame"));
  Host h(plugin);
  // The table is read as an array of 32-bit words, so an entry's index is its byte offset divided
  // by 4. This holds only in a 32-bit build, where a function pointer fills one word.
  const auto* words = reinterpret_cast<const uint32_t*>(plugin.import_table()->services);
  BoundVariable scratch{};  // every argument points here; the entries refuse it, as no record of the plug-in
  const uint32_t a = host::word(&scratch);
  ASSERT_EQ(host::host_entries().size(), 13u);
  for (const host::HostEntry& e : host::host_entries()) {
    SCOPED_TRACE(e.name);
    ASSERT_EQ(e.offset % 4, 0u);
    ASSERT_LT(e.offset, sizeof(HostServices));
    ASSERT_EQ(words[e.offset / 4], host::word(e.routine));
    h.clear_trace();
    // Each entry gets a result of its own, 0x5000 plus its offset. A word that led to the wrong
    // routine would therefore return another entry's number.
    h.set_result(e.name, 0x5000 + e.offset);
    const void* routine = reinterpret_cast<const void*>(words[e.offset / 4]);
    uint32_t result = 0;
    // The pointer type must have as many parameters as the entry takes. Calling through a wrong
    // one is undefined and can leave the stack out of balance. An entry with another argument
    // count needs a new case here.
    switch (e.arguments) {
      case 1: result = reinterpret_cast<uint32_t(GAUGE_CALL*)(uint32_t)>(routine)(a); break;
      case 2: result = reinterpret_cast<uint32_t(GAUGE_CALL*)(uint32_t, uint32_t)>(routine)(a, a); break;
      case 3: result = reinterpret_cast<uint32_t(GAUGE_CALL*)(uint32_t, uint32_t, uint32_t)>(routine)(a, a, a); break;
      default: FAIL() << e.arguments << " arguments";
    }
    EXPECT_EQ(result, 0x5000 + e.offset);
    ASSERT_EQ(h.trace().size(), 1u);
    EXPECT_EQ(h.trace()[0].entry, e.name);
    EXPECT_EQ(h.trace()[0].arguments, std::vector<uint32_t>(e.arguments, a));
    // The lookup returns the row of the table itself, so addresses are compared. That works only
    // because the loop takes each row by reference; a copy would have another address.
    EXPECT_EQ(host::find_host_entry(e.name), &e);
  }
  EXPECT_EQ(host::find_host_entry("reserved_30"), nullptr);
  // Every other word, from the table's start to the end of its page, is a trap naming its offset.
  for (uint32_t offset = 0; offset < host::guard::TrapBlock::BYTES; offset += 4) {
    bool entry = false;
    for (const host::HostEntry& e : host::host_entries()) entry |= e.offset == offset;
    if (entry) continue;
    uint32_t named = 0;
    // is_trap() also reports which offset the trap stands for. That offset is how the host can
    // name the word a gauge called by mistake, as in "unexpected host entry at 0x78".
    ASSERT_TRUE(host::guard::TrapBlock::is_trap(reinterpret_cast<const void*>(words[offset / 4]), &named)) << offset;
    EXPECT_EQ(named, offset);
  }
}

// refresh_variable writes the store's value into the record it is given, at every call, even a
// record that never went through bind_variable, and the trace keeps what it wrote.
TEST(Session, RefreshVariableWritesTheStoredValueAndTracesIt) {
  Plugin plugin(test_plugin_path("test_refresh"));
  Host h(plugin);
  // Service 6 makes the plug-in refresh its own record. The call is used to learn that record's
  // address, which the trace keeps as the first argument.
  ASSERT_TRUE(h.service(6));
  ASSERT_EQ(h.trace().size(), 1u);
  auto* v = reinterpret_cast<BoundVariable*>(h.trace()[0].arguments[0]);  // the plug-in's own record
  ASSERT_TRUE(plugin.contains(v, sizeof *v));
  HostServices* table = plugin.import_table()->services;
  // 99.0 is put in first so that a 0.0 found afterwards must have been written, not just left
  // there.
  v->value = 99.0;
  table->refresh_variable(v);
  EXPECT_EQ(host::bits(v->value), host::bits(0.0)) << "a variable never set reads 0.0";
  // The values are chosen for their bits: -0.0 equals 0.0 under ==, and NaN equals nothing, so
  // only a comparison of bits shows that the store's value arrived unchanged.
  for (double value : {0.5, -0.0, NaN, INF}) {
    h.set_variable(328, value);
    h.clear_trace();
    table->refresh_variable(v);
    EXPECT_EQ(host::bits(v->value), host::bits(value));
    ASSERT_EQ(h.trace().size(), 1u);
    const host::TraceEntry& t = h.trace()[0];
    EXPECT_EQ(t.arguments, (std::vector<uint32_t>{host::word(v)}));
    ASSERT_TRUE(t.wrote.has_value());
    EXPECT_EQ(t.wrote->variable, 328u);
    EXPECT_EQ(host::bits(t.wrote->value), host::bits(value));
  }
  table->bind_variable(v);
  EXPECT_FALSE(h.trace().back().wrote.has_value()) << "only refresh_variable writes";
  EXPECT_EQ(h.trace().back().bound, 328u);
  // A fault recorded by an entry is raised by the next call into the plug-in, so a call that does
  // not throw shows that none of the refreshes above left one behind.
  EXPECT_NO_THROW(h.call(Phase::query)) << "no fault was recorded";
}

// A free-standing record handed to bind_variable or refresh_variable must lie in the plug-in,
// its value in a writable section and on no record of the gauge; else nothing is written, the
// trace names no variable, and the fault ends the plug-in's call.
TEST(Session, VariableRecordsOutsideTheirPlaceAreRefusedUnwritten) {
  Plugin plugin(test_plugin_path("test_refresh"));
  Host h(plugin);
  HostServices* table = plugin.import_table()->services;
  auto* base = reinterpret_cast<uint8_t*>(plugin.module());
  // The record is well formed and carries the id the store knows, so the one thing wrong with it
  // is its place on the stack.
  BoundVariable outside{};
  outside.id = 328;
  outside.value = 99.0;
  // This takes the first bytes of the DLL entry's code as a record. The value lies 12 bytes into
  // it, which is why the message names the entry point plus 12.
  auto* code = reinterpret_cast<BoundVariable*>(base + plugin.file().entry_point);
  // A record 12 bytes before the root's child list: its value lies on the list and the failures.
  auto* on_tree = reinterpret_cast<BoundVariable*>(reinterpret_cast<uint8_t*>(plugin.root()) + 40 - 12);
  struct {
    BoundVariable* record;
    std::string message;
  } cases[] = {
      {&outside, "BoundVariable: " + host::hex(host::word(&outside)) + " points outside the module"},
      {code, "BoundVariable.value: +" + host::hex(plugin.file().entry_point + 12) +
                 " lies in section .text, which is not writable"},
      {on_tree, "BoundVariable.value: +" + host::hex(host::word(plugin.root()) + 40 - host::word(base)) +
                    " overlaps ElementHeader.children of element root, which the host reads"},
  };
  // The stored 5.0 differs from the 99.0 in the outside record, so a write that should not happen
  // would change its bytes.
  h.set_variable(328, 5.0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<uint8_t> before(sizeof(BoundVariable));
    // The bytes are kept as a plain copy, since two of the records lie over code or over the
    // element tree, where comparing fields as doubles would prove nothing.
    std::memcpy(before.data(), c.record, before.size());
    for (const char* entry : {"refresh_variable", "bind_variable"}) {
      h.clear_trace();
      if (entry[0] == 'r')
        table->refresh_variable(c.record);
      else
        table->bind_variable(c.record);
      ASSERT_EQ(h.trace().size(), 1u);
      EXPECT_FALSE(h.trace()[0].wrote.has_value());
      EXPECT_FALSE(h.trace()[0].bound.has_value());
      EXPECT_EQ(std::memcmp(before.data(), c.record, before.size()), 0) << "the record is not written";
      try {
        // The table was called from the test, not from within the plug-in, so the fault stayed
        // pending. This call raises it, and it must be used up by that: the next round expects a
        // text with its own entry's name.
        h.call(Phase::query);
        ADD_FAILURE() << entry << ": no fault raised";
      } catch (const LoadError& e) {
        EXPECT_EQ(std::string(e.what()), std::string(entry) + ": " + c.message);
      }
    }
  }
}

// ---------------------------------------------------------------- gauge_host

TEST(Program, DescribesAndRunsAPlugin) {
  Output d = gauge_host("describe " + quoted(test_plugin_path("test_frame")));
  EXPECT_EQ(d.status, 0) << d.text;
  // The sizes can be checked by hand: 20 pixels of 3 bytes make rows of 60 bytes, which need no
  // padding to a multiple of 4, and 10 rows plus the 40-byte header give 640.
  for (const char* line : {"gauge: test_frame", "Linkage (+0x", "record_id 0x13, version 0x800",
                           "static image, bitmap 0x100 (20 x 10), at 0,0", "2 list end",
                           "0x100 language 1033: 20 x 10, 24 bits, bottom-up, 0 palette entries, 640 bytes"})
    EXPECT_NE(d.text.find(line), std::string::npos) << line << "\n" << d.text;

  Output r = gauge_host("run " + quoted(test_plugin_path("test_values")) +
                        " --result elements_install=0xDEADBEEF --phase install=5 --set 2=1 --value --drag 20,20:1,2");
  EXPECT_EQ(r.status, 0) << r.text;
  // The result set for elements_install comes back as the phase's own result, so the plug-in hands
  // it through. The drag's move to 1,2 is outside area 2 but still goes to it, as area 2 is a
  // lever, and reports 1 * 1000 + 2 = 1002.
  for (const char* line : {"phase install(0x5) -> 0xDEADBEEF", ", 0x5) -> 0xDEADBEEF", "(icon 0x1200, variable 2): 1",
                           "drag move 1,2: mouse area 2", "key event 65538 (0x10002) value 1002", "unload"})
    EXPECT_NE(r.text.find(line), std::string::npos) << line << "\n" << r.text;
}

TEST(Program, ShowsTheValueRefreshVariableWroteAtTheServiceThatCallsIt) {
  Output r = gauge_host("run " + quoted(test_plugin_path("test_refresh")) +
                        " --service 6 --set 328=0.5 --service 6 --service 10 --set 328=-inf --service 6");
  EXPECT_EQ(r.status, 0) << r.text;
  // Each --service 6 calls refresh_variable once, with the same record; id 10 calls nothing.
  const char* expected =
      "service 6\n  refresh_variable(+0x{}) -> 0x0, wrote variable 328 = 0\n"
      "set variable 328 = 0.5\n"
      "service 6\n  refresh_variable(+0x{}) -> 0x0, wrote variable 328 = 0.5\n"
      "service 10\n"
      "set variable 328 = -inf\n"
      "service 6\n  refresh_variable(+0x{}) -> 0x0, wrote variable 328 = -inf\n"
      "unload\n";
  size_t at = r.text.find("refresh_variable(+0x");
  ASSERT_NE(at, std::string::npos) << r.text;
  // The record's offset depends on how the plug-in was linked, so it is read from the output. The
  // text searched for is 20 characters long, and the digits run from there to the closing bracket.
  std::string record = r.text.substr(at + 20, r.text.find(')', at) - at - 20);
  std::string want = expected;
  // All three placeholders get the offset of the first call, so the comparison also requires each
  // service call to pass the same record. The loop ends because the digits put in contain no
  // placeholder.
  for (size_t p; (p = want.find("{}")) != std::string::npos;) want.replace(p, 2, record);
  EXPECT_NE(r.text.find(want), std::string::npos) << r.text;
}

// The loader runs the plug-in's DLL entry at load and at unload. A fault there ends gauge_host
// at once with status 4 and one last line naming the fault and when it happened, after all that
// was printed before it; the plug-in is not unloaded again.
TEST(Program, AFaultInTheDllEntryEndsTheRunNamingItsPhase) {
  const struct {
    const char* plugin;
    const char* arguments;
    const char* phase;
    const char* printed;  // the output before the fault's line ends with this
  } cases[] = {
      {"test_load_entry_fault_attach", "describe", "process attach", ""},
      {"test_load_entry_fault_detach", "describe", "process detach", "version resources: none\n"},
      {"test_load_entry_fault_detach", "run", "process detach", "phase kill -> 0x0\nunload\n"},
  };
  for (const auto& c : cases) {
    std::string path = test_plugin_path(c.plugin);
    // Only the run rows get the phases, since describe performs no actions. With all phases run,
    // the output printed before the detach fault ends in the kill phase and the unload line.
    std::string arguments = std::string(c.arguments) + " " + ::quoted(path) + (c.arguments[0] == 'r' ? " --phase all" : "");
    SCOPED_TRACE(arguments);
    Output o = gauge_host(arguments);
    EXPECT_EQ(o.status, 4) << o.text;
    std::string head = "gauge_host: " + host::windows_path(path) + ": gauge fault: DLL entry (" + c.phase + ") at +0x";
    size_t at = o.text.find(head);
    ASSERT_NE(at, std::string::npos) << o.text;
    size_t printed = std::strlen(c.printed);
    // The length is tested first because at - printed is unsigned and would wrap round if less
    // text came before the fault's line. With an empty text to compare, the check passes at once.
    EXPECT_TRUE(at >= printed && o.text.compare(at - printed, printed, c.printed) == 0) << o.text;
    std::string tail = ": access violation writing 0x00000060\n";
    // The first line end after the start of the fault's line must be the last character of the
    // output, so nothing is printed after it.
    EXPECT_EQ(o.text.find('\n', at), o.text.size() - 1) << "the fault's line is the last";
    EXPECT_EQ(o.text.compare(o.text.size() - tail.size(), tail.size(), tail), 0) << o.text;
  }
}

TEST(Program, ExitStatusTellsBadUsageFromBadPlugins) {
  struct {
    std::string arguments;
    // The statuses the rows expect: 0 for success, 1 for a plug-in or picture that is refused, 2
    // for a command line that is wrong, 3 for a call to a word that names no entry. Faults, with
    // 4, have tests of their own.
    int status;
    // This need only occur somewhere in the output. The --set rows probe the limits: 1e999 is too
    // large and refused, while 1e-999 is too small and becomes 0; an id may go up to 4294967295,
    // the largest 32-bit number, so 4294967296 is refused.
    const char* message;
  } cases[] = {
      {"--help", 0, "usage: gauge_host COMMAND"},
      {"--help", 0, "4  a gauge fault"},
      {"run --help", 0, "--drag X,Y:X,Y:..."},
      {"", 2, "gauge_host: no command given"},
      {"paint x.gau", 2, "gauge_host: unknown command"},
      {"run " + quoted(test_plugin_path("test_frame")) + " --phase bogus", 2, "gauge_host: --phase bogus: no such phase"},
      {"run " + quoted(test_plugin_path("test_frame")) + " --click 1", 2, "gauge_host: --click 1: expected X,Y"},
      // A value beyond a double's range is refused; infinity and NaN are taken when asked for.
      {"run " + quoted(test_plugin_path("test_frame")) + " --set 1=1e999", 2,
       "gauge_host: --set 1=1e999: 1e999 overflows a 64-bit float (inf, -inf and nan are taken as such)"},
      {"run " + quoted(test_plugin_path("test_frame")) + " --set 1=-1e999", 2, "--set 1=-1e999: -1e999 overflows"},
      {"run " + quoted(test_plugin_path("test_frame")) + " --set 1=inf --set 2=-INF --set 3=nan --set 4=1e-999", 0,
       "set variable 1 = inf\nset variable 2 = -inf\nset variable 3 = nan\nset variable 4 = 0\n"},
      {"run " + quoted(test_plugin_path("test_frame")) + " --set -1=5", 2,
       "gauge_host: --set -1=5: variable id -1 is negative, expected 0 to 4294967295"},
      {"run " + quoted(test_plugin_path("test_frame")) + " --set 4294967296=5", 2, "--set 4294967296=5: expected ID=VALUE"},
      {"describe " + quoted(test_plugin_path("test_broken_kind")), 1, "gauge_host: "},
      {"run " + quoted(test_plugin_path("no_such_plugin")), 1, "cannot open the file"},
      // A damaged picture header is refused when the picture is drawn.
      {"run " + quoted(test_plugin_path("test_load_bitmap")) + " --render " + quoted(temp_dir() + "no_picture.png"), 1,
       "test_load_bitmap.gau: bitmap 0x100 (language 1033): biWidth: 5000, expected 1 to 4096"},
      // A gauge that calls a word of the table that names no entry ends the process.
      {"run " + quoted(test_plugin_path("test_broken_calls_reserved")) + " --phase query", 3,
       "unexpected host entry at 0x78 (called from GaugeHeader.query (during query))"},
  };
  for (const auto& c : cases) {
    Output o = gauge_host(c.arguments);
    EXPECT_EQ(o.status, c.status) << c.arguments << "\n" << o.text;
    EXPECT_NE(o.text.find(c.message), std::string::npos) << c.arguments << "\n" << o.text;
  }
}

// A fault of the gauge's own code ends gauge_host with its status: what the actions printed so
// far, the step in progress marked failed with the host entries it called, then one line naming
// the fault; never a crash dump. Offsets in the module read +0x? here, the file FILE.
TEST(Program, AFaultOfTheGaugesCodeEndsTheRunWithTheOutputSoFarAndOneLine) {
  const struct {
    const char* plugin;
    const char* actions;
    int status;
    // The whole output, not an extract. In the drag row the press at 11,1 succeeds, the move to
    // 31,3 fires its event and then faults, and the point 40,4 is not reached, so no line for it
    // appears.
    const char* output;
  } cases[] = {
      {"test_faults", "--phase query --phase initialize --phase update", 4,
       "load FILE (gauge test_faults)\n"
       "phase query -> 0x0\n"
       "  elements_query(+0x?) -> 0x0\n"
       "phase initialize: failed\n"
       "  elements_initialize(+0x?) -> 0x0\n"
       "gauge_host: FILE: gauge fault: GaugeHeader.initialize (during initialize) at +0x?: access violation reading "
       "0x00000060\n"},
      {"test_faults", "--phase update", 3,
       "load FILE (gauge test_faults)\n"
       "phase update: failed\n"
       "  elements_update(+0x?) -> 0x0\n"
       "gauge_host: FILE: unexpected host entry at 0xA4 (called from GaugeHeader.update (during update))\n"},
      {"test_faults", "--phase draw", 3,
       "load FILE (gauge test_faults)\n"
       "phase draw: failed\n"
       "gauge_host: FILE: unexpected host entry at 0x400 (called from GaugeHeader.draw (during draw))\n"},
      {"test_faults", "--service 12 --service 13", 4,
       "load FILE (gauge test_faults)\n"
       "service 12\n"
       "service 13: failed\n"
       "gauge_host: FILE: gauge fault: GaugeHeader.service_callback (during service 13) at +0x?: illegal "
       "instruction\n"},
      {"test_faults", "--service 14", 4,
       "load FILE (gauge test_faults)\n"
       "service 14: failed\n"
       "gauge_host: FILE: gauge fault: GaugeHeader.service_callback (during service 14) at +0x?: did not return "
       "within 5 s\n"},
      {"test_faults", "--set 1=5 --value", 4,
       "load FILE (gauge test_faults)\n"
       "set variable 1 = 5\n"
       "value element 1 (needle 0x100, variable 1): 5\n"
       "value element 2: failed\n"
       "gauge_host: FILE: gauge fault: NeedleElement.value_callback (during value read) at +0x?: calling convention: "
       "popped 0 bytes of arguments, expected 4\n"},
      {"test_faults", "--click 1,1", 4,
       "load FILE (gauge test_faults)\n"
       "click 1,1: failed\n"
       "  fire_key_event(131073, 0) -> 0x0\n"
       "  key event 131073 (0x20001) value 0\n"
       "gauge_host: FILE: gauge fault: MouseArea.pointer_handler (during click at 1,1) at +0x?: calling convention: "
       "popped 0 bytes of arguments, expected 8\n"},
      {"test_faults", "--drag 11,1:31,3:40,4", 4,
       "load FILE (gauge test_faults)\n"
       "drag press 11,1: mouse area 2 (box 10,0 40x10), handler returned 0x2\n"
       "  fire_key_event(131074, 11001) -> 0x0\n"
       "  key event 131074 (0x20002) value 11001\n"
       "drag move 31,3: failed\n"
       "  fire_key_event(131074, 31003) -> 0x0\n"
       "  key event 131074 (0x20002) value 31003\n"
       "gauge_host: FILE: gauge fault: MouseArea.pointer_handler (during drag move at 31,3) at +0x?: access violation "
       "reading 0x00000060\n"},
      {"test_faults_load", "--phase query", 4,
       "gauge_host: FILE: gauge fault: Linkage.load_routine (during load) at +0x?: access violation reading "
       "0x00000060\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.plugin) + " " + c.actions);
    // gauge_host prints the path in its Windows form, so the same conversion is needed here for
    // the replacement below to find it.
    const std::string file = host::windows_path(test_plugin_path(c.plugin));
    Output o = gauge_host("run " + quoted(test_plugin_path(c.plugin)) + " " + c.actions);
    EXPECT_EQ(o.status, c.status);
    std::string text = o.text;
    for (size_t at; (at = text.find(file)) != std::string::npos;) text.replace(at, file.size(), "FILE");
    // Only numbers with a plus sign in front, the offsets in the module, are blanked out. Plain
    // ones such as 0x400 or 0x00000060 stay and are compared, since they are part of what the
    // fault must report.
    text = std::regex_replace(text, std::regex(R"(\+0x[0-9A-F]+)"), "+0x?");
    // Comparing the whole text also shows what must be absent: there is no unload line after a
    // fault, and no action after the failed one.
    EXPECT_EQ(text, c.output);
  }
}

}  // namespace
