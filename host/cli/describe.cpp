/*
 * Prints a loaded plug-in as indented text on standard output. describe makes one Describer over
 * the plug-in and calls its sections in a fixed order: records, elements, mouse areas, bitmaps,
 * version resources. The sections share nothing but that const reference, and small helpers turn
 * addresses, ids and scales into text. A picture that cannot be read is noted in its own line, so
 * the rest of the listing still appears.
 */
#include "describe.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "host/basics.h"
#include "host/check.h"
#include "records/v800.h"
#include "text.h"

namespace gauge_host {

namespace {

using host::hex;

struct Describer {
  const host::Plugin& plugin;

  // An offset into the module stays the same from run to run, while the address the module is
  // loaded at may change.
  std::string offset(const void* p) const { return offset_text(plugin, p); }
  template <typename F>
  std::string routine(F f) const {
    // A template because the routines have different function types; each is reduced to an address
    // here.
    return offset(reinterpret_cast<const void*>(f));
  }

  std::string bitmap(uint32_t id) const {
    try {
      // A LoadError from reading the picture is shown as "(missing)" beside the id, so one absent
      // bitmap does not cut the element tree short.
      host::Bitmap b = plugin.picture(id);
      return hex(id) + " (" + std::to_string(b.width) + " x " + std::to_string(b.rows()) + ")";
    } catch (const host::LoadError&) {
      return hex(id) + " (missing)";
    }
  }

  // No list at all gives "none", while a list that holds only its end entry gives "end". An entry
  // with condition 3 and response 1, then the end, gives "{3, 1} end".
  static std::string failures(const FailureEntry* f) {
    if (f == nullptr) return "none";
    std::string s;
    // A condition of 0 is the only thing that ends the walk, so the list must have its end entry.
    for (; f->condition != 0; ++f)
      s.append("{").append(std::to_string(f->condition)).append(", ").append(std::to_string(f->response)).append("} ");
    return s.append("end");
  }

  // A slider scale, with its count of lever full-scale units where that is a whole number.
  static std::string scale(double v) {
    std::string s = number(v);
    double n = v * v800::LEVER_FULL_SCALE;
    // With a full scale of 16384, a scale of 0.25 gives n = 4096 and the suffix (4096/16384),
    // while 0.1 gives 1638.4 and no suffix. The finite test is needed because infinity equals its
    // own rounding.
    if (v != 0 && std::isfinite(n) && n == std::round(n)) s += " (" + number(n) + "/16384)";
    return s;
  }

  // The label was set by the version's loader, so a version-610 needle shows "variable callback"
  // and a version-800 one "value callback".
  std::string reader(const host::ValueReader& r) const {
    return std::string(r.label) + " " + offset(r.callback());
  }

  // The lines of an element's own kind, below its header line.
  void kind_lines(const host::Element& e, const std::string& pad) const {
    // Static images fall to the default, since they have no variable or callback to show.
    switch (e.record->kind) {
      case KIND_NEEDLE:
        std::printf("%svariable %u, %s, table", pad.c_str(), e.value.variable->id, reader(e.value).c_str());
        for (const NonlinearityEntry& t : e.table) std::printf(" (%d,%d) %s", t.x, t.y, number(t.value).c_str());
        std::printf("\n");
        break;
      case KIND_SLIDER:
        std::printf("%sx variable %u, x scale %s, %s\n", pad.c_str(), e.x_value.variable->id, scale(e.x_scale).c_str(),
                    reader(e.x_value).c_str());
        // The y axis is held in the plain value member, not in one named for y.
        std::printf("%sy variable %u, y scale %s, %s\n", pad.c_str(), e.value.variable->id, scale(e.y_scale).c_str(),
                    reader(e.value).c_str());
        break;
      case KIND_ICON:
        std::printf("%svariable %u, %s, display mode %u, pictures", pad.c_str(), e.value.variable->id,
                    reader(e.value).c_str(), e.display_mode);
        // The count comes from the record, so the listing stops at 16: an icon with 20 pictures
        // shows its first 16. The ids run on from bitmap_id, so 0x100 with a count of 3 means
        // 0x100, 0x101 and 0x102.
        for (uint32_t k = 0; k < e.picture_count && k < 16; ++k)
          std::printf(" %s", bitmap(e.record->bitmap_id + k).c_str());
        std::printf("\n");
        break;
      default: break;
    }
  }

  void element(const host::Element& element) const {
    const ElementHeader* e = element.record;
    // Depth shows as indentation alone: an element at depth 1 gets 4 spaces and the lines of its
    // kind 6.
    std::string pad(2 + element.depth * 2, ' ');
    // This call leaves the line open and the next one finishes it.
    std::printf("%s%s, bitmap %s, at %d,%d", pad.c_str(), element.kind->name, bitmap(e->bitmap_id).c_str(),
                e->position_x, e->position_y);
    std::printf(", offset %d,%d, draw flags %s, failures %s\n", e->offset_x, e->offset_y, hex(e->draw_flags).c_str(),
                failures(e->failures).c_str());
    kind_lines(element, pad + "  ");
  }

  void records() const {
    const ImportTable* t = plugin.import_table();
    const Linkage* l = plugin.linkage();
    const host::LoadedGauge& g = plugin.gauge();
    std::printf("file: %s\n", plugin.path().c_str());
    std::printf("gauge: %s, interface version %s\n", plugin.gauge_name().c_str(), g.interface_version->name);
    std::printf("ImportTable (%s): services_id %s, services %s, end %s %s\n", offset(t).c_str(),
                hex(t->services_id).c_str(), offset(t->services).c_str(), hex(t->end_id).c_str(),
                offset(t->end_pointer).c_str());
    std::printf("Linkage (%s): record_id %s, version %s, load_routine %s, unload_routine %s, gauges %s %s\n",
                offset(l).c_str(), hex(l->record_id).c_str(), hex(l->version).c_str(),
                routine(l->load_routine).c_str(), routine(l->unload_routine).c_str(), offset(l->gauges[0]).c_str(),
                offset(l->gauges[1]).c_str());
    std::printf("GaugeHeader (%s): version %u, size_x %u, size_y %u\n", offset(g.header).c_str(), g.version, g.size_x,
                g.size_y);
    std::string routines;
    // PHASES and g.routines are matched by index, so the loaders must fill the routines in the
    // order of PHASES.
    for (size_t i = 0; i < host::PHASE_COUNT; ++i)
      routines.append(i ? ", " : "").append(host::PHASES[i].name).append(" ").append(offset(g.routines[i]));
    std::printf("  routines: %s\n", routines.c_str());
    std::string service = g.service_callback ? routine(g.service_callback) : std::string("none");
    // A version-610 gauge has a null area pointer in its view by design, so the text says where
    // its list comes from instead of printing a null offset.
    std::string areas = g.interface_version->areas_in_header ? offset(g.mouse_areas) : "handed over at install";
    std::printf("  service_callback %s, root_cell %s, mouse_areas %s\n", service.c_str(), offset(g.root_cell).c_str(),
                areas.c_str());
    std::printf("  pictures in language %u\n", g.picture_language);
  }

  void mouse_areas() const {
    if (!plugin.gauge().interface_version->areas_in_header) {
      std::printf("mouse areas: handed over at install\n");
      return;
    }
    std::printf("mouse areas (from the header):\n");
    int index = 0;
    for (const MouseArea* a : plugin.mouse_areas())
      std::printf("  %d %s: box %d,%d %dx%d, cursor %d, mask %s, handler %s\n", index++, host::area_kind_name(a->kind),
                  a->x, a->y, a->width, a->height, a->cursor, hex(a->event_mask).c_str(),
                  routine(a->pointer_handler).c_str());
  }

  void bitmaps() const {
    std::printf("bitmaps:\n");
    // The try is inside the loop, so a bitmap that fails is printed with its error and the ones
    // after it are still listed.
    for (auto [id, language] : plugin.bitmap_resources()) {
      try {
        host::Bitmap b = plugin.bitmap(id, language);
        // The sign of a bitmap's height carries its row order, positive for bottom-up, so the size
        // is printed from rows() and the sign goes into its own word.
        std::printf("  %s language %u: %d x %d, %u bits, %s, %u palette entries, %zu bytes\n", hex(id).c_str(),
                    language, b.width, b.rows(), b.bit_count, b.height > 0 ? "bottom-up" : "top-down",
                    b.palette_entries, b.resource_size);
      } catch (const host::LoadError& e) {
        std::printf("  %s language %u: %s\n", hex(id).c_str(), language, e.what());
      }
    }
  }

  static std::string version(const std::array<uint16_t, 4>& v) {
    return std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]) + "." +
           std::to_string(v[3]);
  }

  void versions() const {
    std::vector<host::VersionResource> list = plugin.version_resources();
    if (list.empty()) {
      std::printf("version resources: none\n");
      return;
    }
    std::printf("version resources:\n");
    for (const host::VersionResource& v : list) {
      // An entry with an error text prints that in place of its versions.
      if (!v.error.empty())
        std::printf("  %u language %u: %s\n", v.id, v.language, v.error.c_str());
      else
        std::printf("  %u language %u: file version %s, product version %s\n", v.id, v.language,
                    version(v.file_version).c_str(), version(v.product_version).c_str());
    }
  }
};

}  // namespace

void describe(const host::Plugin& plugin) {
  Describer d{plugin};
  d.records();
  std::printf("elements:\n");
  // The list is printed in its own order, so it must hold each parent directly before its subtree
  // for the indentation to read as a tree.
  for (const host::Element& e : plugin.gauge().elements) d.element(e);
  d.mouse_areas();
  d.bitmaps();
  d.versions();
}

}  // namespace gauge_host
