// A plug-in file checked byte by byte, then loaded through the Windows loader, its records
// checked before any of its code but its DLL entry runs, and its bitmap and version resources.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bitmap.h"
#include "check.h"
#include "file_check.h"
#include "load_error.h"
#include "loaded_gauge.h"
#include "records/v610.h"
#include "records/v800.h"

namespace host {

// A version resource of the file, as its fixed part gives it.
struct VersionResource {
  uint32_t id = 0;
  uint16_t language = 0;
  std::array<uint16_t, 4> file_version{};     // major, minor, build, revision
  std::array<uint16_t, 4> product_version{};
  std::string error;  // not empty when the resource holds no readable fixed part; says why
};

class Plugin {
 public:
  // Reads the file and checks its bytes (check_plugin_file), loads it, and checks every record
  // through the loader path of the interface version that its Linkage names. Throws LoadError,
  // the file unloaded again. The loader runs the plug-in's DLL entry, in a guarded call: a
  // fault there throws GaugeFault, and the module then stays as it is (the loader's lock may
  // still be held), for the process to end.
  explicit Plugin(const std::string& path);
  // Unloads the plug-in, its DLL entry running in a guarded call. A fault there is reported
  // on stderr as gauge_host reports a GaugeFault, and ends the process with its status at once.
  ~Plugin();
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  const std::string& path() const { return path_; }
  HMODULE module() const { return module_; }
  // The file as its byte checks described it: sections and their access, exports, resources.
  const PluginFile& file() const { return file_; }
  ImportTable* import_table() const { return import_table_; }
  Linkage* linkage() const { return linkage_; }
  // The checked gauge as our host reads it.
  const LoadedGauge& gauge() const { return gauge_; }
  // The version-800 gauge header; nullptr when the gauge is of another interface version.
  v800::GaugeHeader* header() const;
  // The version-610 gauge header; nullptr when the gauge is of another interface version.
  v610::GaugeHeader* header_610() const;
  ElementHeader* root() const { return gauge_.root(); }
  std::string gauge_name() const { return gauge_.name; }

  // Every element, depth first, root first, children in list order.
  std::vector<ElementHeader*> elements() const;
  // Every record of the area list the header names, through its AREA_LIST_END record; empty
  // when the header names none (a version-610 gauge hands its list over at install).
  std::vector<MouseArea*> mouse_areas() const { return area_list(gauge_.mouse_areas); }

  // The bitmap resource `id` in the given language; throws LoadError when it is missing or broken.
  Bitmap bitmap(uint32_t id, uint16_t language = LANGUAGE_EN_US) const;
  // The same in the language of the gauge's pictures.
  Bitmap picture(uint32_t id) const { return bitmap(id, gauge_.picture_language); }
  // Every bitmap resource of the file: {id, language}.
  std::vector<std::pair<uint32_t, uint16_t>> bitmap_resources() const;
  // Every version resource of the file, in resource order.
  std::vector<VersionResource> version_resources() const;

  // Whether [address, address + bytes) lies inside the loaded module image.
  bool contains(const void* address, size_t bytes) const;

  // The record checks for records the gauge hands our host at run time (a version-610 area
  // list, a free-standing variable record): they know what the gauge's own records read and
  // write. End them with RecordCheck::no_overlaps().
  RecordCheck record_check() const { return RecordCheck(module_, file_, gauge_.record_bytes); }

 private:
  // Whether a resource's data, as the loader finds them, lie in a readable section.
  bool resource_in_section(const void* data, size_t size) const;

  std::string path_;
  PluginFile file_;
  HMODULE module_ = nullptr;
  ImportTable* import_table_ = nullptr;
  Linkage* linkage_ = nullptr;
  LoadedGauge gauge_;
};

}  // namespace host
