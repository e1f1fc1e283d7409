// Loading a plug-in through the Windows loader and checking its records before any of its
// code runs, and reading its bitmap resources.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include "host.h"

namespace host {

namespace {

// Limits on what a well-formed plug-in can hold; a record beyond them is taken as broken.
constexpr size_t MAX_ELEMENTS = 64;
constexpr size_t MAX_CHILDREN = 64;
constexpr size_t MAX_FAILURES = 32;
constexpr size_t MAX_MOUSE_AREAS = 64;
constexpr size_t MAX_NAME = 64;
constexpr uint32_t MAX_TABLE_COUNT = 32;
constexpr int32_t MAX_BITMAP_SIDE = 8192;

std::string hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

std::string address(const void* p) { return hex(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p))); }

[[noreturn]] void fail(const std::string& message) { throw LoadError(message); }

std::string system_message(DWORD code) {
  char text[256] = {};
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                           sizeof text, nullptr);
  std::string s(text, n);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '.')) s.pop_back();
  for (size_t at; (at = s.find("%1")) != std::string::npos;) s.replace(at, 2, "the file");
  if (s.empty()) s = "error " + std::to_string(code);
  return s;
}

const char* kind_record(uint32_t kind) {
  switch (kind) {
    case KIND_STATIC_IMAGE: return "StaticImageElement";
    case KIND_NEEDLE: return "NeedleElement";
    case KIND_SLIDER: return "SliderElement";
    case KIND_ICON: return "IconElement";
  }
  return "ElementHeader";
}

// The size of an element record of a known kind in a version-800 gauge; 0 for an unknown kind.
size_t record_size_800(uint32_t kind) {
  switch (kind) {
    case KIND_STATIC_IMAGE: return sizeof(v800::StaticImageElement);
    case KIND_NEEDLE: return sizeof(v800::NeedleElement);
    case KIND_SLIDER: return sizeof(v800::SliderElement);
    case KIND_ICON: return sizeof(v800::IconElement);
  }
  return 0;
}

// Checks the records a plug-in presents, reading nothing before it knows the bytes lie inside
// the module image. Every failure names the record and field at fault.
class RecordCheck {
 public:
  explicit RecordCheck(const Plugin& plugin) : plugin_(plugin) {}

  void import_table(const ImportTable* t) {
    inside(t, sizeof *t, "ImportTable", "the exported record lies outside the module");
    if (t->services_id != IMPORT_SERVICES_ID)
      fail("ImportTable.services_id: " + hex(t->services_id) + ", expected " + hex(IMPORT_SERVICES_ID));
    if (t->end_id != 0) fail("ImportTable.end_id: " + hex(t->end_id) + ", expected 0 (end of the list)");
    if (t->end_pointer != nullptr)
      fail("ImportTable.end_pointer: " + address(t->end_pointer) + ", expected 0 (end of the list)");
  }

  // Returns the one gauge header that Linkage lists, checked.
  v800::GaugeHeader* linkage(const Linkage* l) {
    inside(l, sizeof *l, "Linkage", "the exported record lies outside the module");
    if (l->record_id != LINKAGE_RECORD_ID)
      fail("Linkage.record_id: " + hex(l->record_id) + ", expected " + hex(LINKAGE_RECORD_ID));
    routine(reinterpret_cast<const void*>(l->load_routine), "Linkage.load_routine");
    routine(reinterpret_cast<const void*>(l->unload_routine), "Linkage.unload_routine");
    if (l->version != v800::LINKAGE_VERSION_800)
      fail("Linkage.version: " + hex(l->version) + ", expected " + hex(v800::LINKAGE_VERSION_800));
    if (l->gauges[0] == nullptr) fail("Linkage.gauges: no gauge header listed");
    if (l->gauges[1] != nullptr) fail("Linkage.gauges: more than one gauge header (word 7 is not 0)");
    auto* h = static_cast<v800::GaugeHeader*>(l->gauges[0]);
    inside(h, sizeof h->version, "Linkage.gauges", "the header lies outside the module");
    // The Linkage version tells which header layout follows.
    if (h->version != v800::GAUGE_VERSION_800)
      fail("GaugeHeader.version: " + std::to_string(h->version) + ", expected " + std::to_string(v800::GAUGE_VERSION_800));
    header_800(h);
    return h;
  }

 private:
  void header_800(v800::GaugeHeader* h) {
    inside(h, sizeof *h, "Linkage.gauges", "the 196-byte header runs outside the module");
    name(h->name);
    pointer(h->root_cell, sizeof *h->root_cell, "GaugeHeader.root_cell");
    routine(reinterpret_cast<const void*>(h->query), "GaugeHeader.query");
    routine(reinterpret_cast<const void*>(h->install), "GaugeHeader.install");
    routine(reinterpret_cast<const void*>(h->initialize), "GaugeHeader.initialize");
    routine(reinterpret_cast<const void*>(h->update), "GaugeHeader.update");
    routine(reinterpret_cast<const void*>(h->generate), "GaugeHeader.generate");
    routine(reinterpret_cast<const void*>(h->draw), "GaugeHeader.draw");
    routine(reinterpret_cast<const void*>(h->kill), "GaugeHeader.kill");
    routine(reinterpret_cast<const void*>(h->service_callback), "GaugeHeader.service_callback");
    header_ = h;
    ElementHeader* root = *h->root_cell;
    if (root == nullptr) fail("GaugeHeader.root_cell: the root cell holds 0, not a root element");
    element(root, "root");
    pointer(h->mouse_areas, sizeof(MouseArea), "GaugeHeader.mouse_areas");
    mouse_list(h->mouse_areas);
  }

  void name(const char* s) {
    if (s == nullptr) fail("GaugeHeader.name: 0, expected a gauge name");
    if (!plugin_.contains(s, 1)) fail("GaugeHeader.name: " + address(s) + " points outside the module");
    size_t n = 0;
    for (;; ++n) {
      if (!plugin_.contains(s + n, 1)) fail("GaugeHeader.name: the string runs outside the module");
      unsigned char c = static_cast<unsigned char>(s[n]);
      if (c == 0) break;
      if (c < 0x20 || c > 0x7E) fail("GaugeHeader.name: character " + std::to_string(n) + " is not printable ASCII");
      if (n == MAX_NAME) fail("GaugeHeader.name: longer than " + std::to_string(MAX_NAME) + " characters");
    }
    if (n == 0) fail("GaugeHeader.name: empty");
  }

  void element(ElementHeader* e, const std::string& where) {
    if (path_.count(e)) fail("ElementHeader.children: the element tree has a cycle (element " + where + ")");
    if (++count_ > MAX_ELEMENTS)
      fail("ElementHeader.children: more than " + std::to_string(MAX_ELEMENTS) + " elements in the tree");
    inside(e, sizeof(ElementHeader), "ElementHeader (element " + where + ")", "the element lies outside the module");
    size_t size = record_size_800(e->kind);
    if (size == 0) fail("ElementHeader.kind: " + std::to_string(e->kind) + " is no known element kind (element " + where + ")");
    std::string record = kind_record(e->kind);
    inside(e, size, record + " (element " + where + ")", "the record runs outside the module");
    if (e->gauge != header_)
      fail("ElementHeader.gauge: " + address(e->gauge) + ", expected the gauge header " + address(header_) + " (element " +
           where + ")");
    if (e->failures != nullptr) failure_list(e->failures, where);
    kind_fields(e, record, where);

    path_.insert(e);
    if (e->children != nullptr) {
      for (size_t i = 0;; ++i) {
        if (i == MAX_CHILDREN) fail("ElementHeader.children: list not ended by 0 within " + std::to_string(MAX_CHILDREN) +
                                    " entries (element " + where + ")");
        ElementHeader** slot = e->children + i;
        if (!plugin_.contains(slot, sizeof *slot))
          fail("ElementHeader.children: the child list runs outside the module (element " + where + ")");
        if (*slot == nullptr) break;
        element(*slot, where + "." + std::to_string(i));
      }
    }
    path_.erase(e);
  }

  void failure_list(const FailureEntry* f, const std::string& where) {
    for (size_t i = 0;; ++i) {
      if (i == MAX_FAILURES)
        fail("ElementHeader.failures: list not ended within " + std::to_string(MAX_FAILURES) + " entries (element " + where + ")");
      if (!plugin_.contains(f + i, sizeof *f))
        fail("ElementHeader.failures: the failure list runs outside the module (element " + where + ")");
      if (f[i].condition == 0) break;
    }
  }

  void kind_fields(ElementHeader* e, const std::string& record, const std::string& where) {
    switch (e->kind) {
      case KIND_NEEDLE: {
        auto* n = reinterpret_cast<v800::NeedleElement*>(e);
        if (n->table_count < 1 || n->table_count > MAX_TABLE_COUNT)
          fail(record + ".table_count: " + std::to_string(n->table_count) + ", expected 1 to " +
               std::to_string(MAX_TABLE_COUNT) + " (element " + where + ")");
        if (n->table == nullptr || !plugin_.contains(n->table, n->table_count * sizeof(NonlinearityEntry)))
          fail(record + ".table: " + address(n->table) + " does not lie inside the module (element " + where + ")");
        callback(reinterpret_cast<const void*>(n->value_callback), record + ".value_callback", where);
        break;
      }
      case KIND_SLIDER: {
        auto* s = reinterpret_cast<v800::SliderElement*>(e);
        callback(reinterpret_cast<const void*>(s->x_value_callback), record + ".x_value_callback", where);
        callback(reinterpret_cast<const void*>(s->y_value_callback), record + ".y_value_callback", where);
        break;
      }
      case KIND_ICON: {
        auto* i = reinterpret_cast<v800::IconElement*>(e);
        callback(reinterpret_cast<const void*>(i->value_callback), record + ".value_callback", where);
        break;
      }
      default: break;
    }
  }

  void mouse_list(const MouseArea* list) {
    int depth = 0;
    for (size_t i = 0;; ++i) {
      if (i == MAX_MOUSE_AREAS)
        fail("GaugeHeader.mouse_areas: no AREA_LIST_END within " + std::to_string(MAX_MOUSE_AREAS) + " records");
      const MouseArea* a = list + i;
      std::string where = " (mouse area " + std::to_string(i) + ")";
      if (!plugin_.contains(a, sizeof *a)) fail("GaugeHeader.mouse_areas: the list runs outside the module" + where);
      switch (a->kind) {
        case AREA_LIST_END:
          if (depth != 0) fail("MouseArea.kind: AREA_LIST_END with " + std::to_string(depth) + " group(s) still open" + where);
          return;
        case AREA_GROUP_BEGIN: ++depth; break;
        case AREA_CHILD: break;
        case AREA_GROUP_END:
          if (--depth < 0) fail("MouseArea.kind: AREA_GROUP_END without an open group" + where);
          break;
        default: fail("MouseArea.kind: " + std::to_string(a->kind) + " is no known area kind" + where);
      }
      if ((a->kind == AREA_CHILD || a->kind == AREA_GROUP_BEGIN) && a->pointer_handler != nullptr &&
          !plugin_.contains(reinterpret_cast<const void*>(a->pointer_handler), 1))
        fail("MouseArea.pointer_handler: " + address(reinterpret_cast<const void*>(a->pointer_handler)) +
             " points outside the module" + where);
    }
  }

  void inside(const void* p, size_t bytes, const std::string& field, const std::string& what) {
    if (p == nullptr) fail(field + ": 0, expected a record");
    if (!plugin_.contains(p, bytes)) fail(field + ": " + address(p) + " points outside the module (" + what + ")");
  }
  void pointer(const void* p, size_t bytes, const std::string& field) {
    if (p == nullptr) fail(field + ": 0, expected a pointer into the module");
    if (!plugin_.contains(p, bytes)) fail(field + ": " + address(p) + " points outside the module");
  }
  void routine(const void* p, const std::string& field) {
    if (p == nullptr) fail(field + ": 0, expected a routine");
    if (!plugin_.contains(p, 1)) fail(field + ": " + address(p) + " points outside the module");
  }
  void callback(const void* p, const std::string& field, const std::string& where) {
    if (p == nullptr) fail(field + ": 0, expected a callback (element " + where + ")");
    if (!plugin_.contains(p, 1)) fail(field + ": " + address(p) + " points outside the module (element " + where + ")");
  }

  const Plugin& plugin_;
  v800::GaugeHeader* header_ = nullptr;
  std::set<const ElementHeader*> path_;
  size_t count_ = 0;
};

const IMAGE_NT_HEADERS32* nt_headers(HMODULE module) {
  auto* base = reinterpret_cast<const uint8_t*>(module);
  auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  return reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
}

}  // namespace

std::string windows_path(const std::string& path) {
  if (path.empty() || path[0] != '/') return path;
  std::string out = "Z:" + path;
  for (char& c : out)
    if (c == '/') c = '\\';
  return out;
}

Plugin::Plugin(const std::string& path) : path_(path) {
  std::string file = windows_path(path);
  DWORD attributes = GetFileAttributesA(file.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) fail("cannot open the file: " + system_message(GetLastError()));
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) fail("not a plug-in: a folder");
  UINT old_mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  module_ = LoadLibraryA(file.c_str());
  DWORD error = GetLastError();
  SetErrorMode(old_mode);
  if (module_ == nullptr) fail("not a plug-in: the file is no loadable DLL (" + system_message(error) + ")");
  try {
    const IMAGE_NT_HEADERS32* nt = nt_headers(module_);
    if (nt->FileHeader.Machine != IMAGE_FILE_MACHINE_I386 || !(nt->FileHeader.Characteristics & IMAGE_FILE_DLL))
      fail("not a plug-in: the file is no 32-bit DLL");
    import_table_ = reinterpret_cast<ImportTable*>(GetProcAddress(module_, "ImportTable"));
    if (import_table_ == nullptr) fail("not a plug-in: no exported ImportTable record");
    linkage_ = reinterpret_cast<Linkage*>(GetProcAddress(module_, "Linkage"));
    if (linkage_ == nullptr) fail("not a plug-in: no exported Linkage record");
    RecordCheck check(*this);
    check.import_table(import_table_);
    header_ = check.linkage(linkage_);
  } catch (...) {
    FreeLibrary(module_);
    module_ = nullptr;
    throw;
  }
}

Plugin::~Plugin() {
  if (module_ != nullptr) FreeLibrary(module_);
}

bool Plugin::contains(const void* address, size_t bytes) const {
  if (module_ == nullptr) return false;
  uintptr_t base = reinterpret_cast<uintptr_t>(module_);
  uintptr_t size = nt_headers(module_)->OptionalHeader.SizeOfImage;
  uintptr_t a = reinterpret_cast<uintptr_t>(address);
  return a >= base && a - base <= size && bytes <= size - (a - base);
}

ElementHeader* Plugin::root() const { return *header_->root_cell; }

std::string Plugin::gauge_name() const { return header_->name; }

std::vector<ElementHeader*> Plugin::elements() const {
  std::vector<ElementHeader*> out;
  // The tree was checked at load: no cycles, every child list ended within its bounds.
  struct Walk {
    std::vector<ElementHeader*>& out;
    void operator()(ElementHeader* e) {
      out.push_back(e);
      if (e->children == nullptr) return;
      for (ElementHeader** c = e->children; *c != nullptr; ++c) (*this)(*c);
    }
  };
  Walk{out}(root());
  return out;
}

std::vector<MouseArea*> Plugin::mouse_areas() const {
  std::vector<MouseArea*> out;
  MouseArea* a = header_->mouse_areas;
  if (a == nullptr) return out;
  for (;; ++a) {
    out.push_back(a);
    if (a->kind == AREA_LIST_END) break;
  }
  return out;
}

namespace {

struct LanguageSearch {
  uint16_t wanted;
  bool found = false;
};

BOOL CALLBACK find_language(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR param) {
  auto* search = reinterpret_cast<LanguageSearch*>(param);
  if (language == search->wanted) {
    search->found = true;
    return FALSE;
  }
  return TRUE;
}

struct ResourceList {
  HMODULE module;
  std::vector<std::pair<uint32_t, uint16_t>> out;
  uint32_t current = 0;
};

BOOL CALLBACK list_language(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR param) {
  auto* list = reinterpret_cast<ResourceList*>(param);
  list->out.emplace_back(list->current, language);
  return TRUE;
}

BOOL CALLBACK list_name(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR param) {
  auto* list = reinterpret_cast<ResourceList*>(param);
  if (!IS_INTRESOURCE(name)) return TRUE;  // named bitmaps are no gauge pictures
  list->current = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(name));
  EnumResourceLanguagesA(module, type, name, list_language, param);
  return TRUE;
}

}  // namespace

Bitmap Plugin::bitmap(uint32_t id, uint16_t language) const {
  std::string what = "bitmap " + hex(id) + " (language " + std::to_string(language) + ")";
  LanguageSearch search{language};
  EnumResourceLanguagesA(module_, RT_BITMAP, MAKEINTRESOURCEA(id), find_language, reinterpret_cast<LONG_PTR>(&search));
  HRSRC resource = search.found ? FindResourceExA(module_, RT_BITMAP, MAKEINTRESOURCEA(id), language) : nullptr;
  if (resource == nullptr) fail(what + ": no such bitmap resource");
  HGLOBAL loaded = LoadResource(module_, resource);
  const auto* data = static_cast<const uint8_t*>(loaded ? LockResource(loaded) : nullptr);
  DWORD size = SizeofResource(module_, resource);
  if (data == nullptr) fail(what + ": the resource cannot be read");

  Bitmap b;
  b.id = id;
  b.language = language;
  b.resource_size = size;
  if (size < sizeof(BITMAPINFOHEADER)) fail(what + ": shorter than a BITMAPINFOHEADER");
  BITMAPINFOHEADER info;
  std::memcpy(&info, data, sizeof info);
  b.header_size = info.biSize;
  b.width = info.biWidth;
  b.height = info.biHeight;
  b.planes = info.biPlanes;
  b.bit_count = info.biBitCount;
  b.compression = info.biCompression;
  if (info.biSize < sizeof(BITMAPINFOHEADER) || info.biSize > size)
    fail(what + ": info header size " + std::to_string(info.biSize) + " does not fit");
  if (info.biCompression != BI_RGB) fail(what + ": compressed (" + std::to_string(info.biCompression) + "), expected BI_RGB");
  if (info.biPlanes != 1) fail(what + ": " + std::to_string(info.biPlanes) + " planes, expected 1");
  if (info.biBitCount != 24 && info.biBitCount != 8)
    fail(what + ": " + std::to_string(info.biBitCount) + " bits per pixel, expected 24 or 8");
  if (info.biWidth <= 0 || info.biWidth > MAX_BITMAP_SIDE || info.biHeight == 0 || info.biHeight > MAX_BITMAP_SIDE ||
      info.biHeight < -MAX_BITMAP_SIDE)
    fail(what + ": size " + std::to_string(info.biWidth) + " x " + std::to_string(info.biHeight) + " out of range");
  uint64_t palette = info.biClrUsed;
  if (info.biBitCount == 8 && palette == 0) palette = 256;
  if (palette > 256) fail(what + ": " + std::to_string(palette) + " palette entries");
  b.palette_entries = static_cast<uint32_t>(palette);
  int rows = b.rows();
  uint64_t stride = ((static_cast<uint64_t>(info.biWidth) * info.biBitCount + 31) / 32) * 4;
  uint64_t pixels_at = static_cast<uint64_t>(info.biSize) + palette * 4;
  uint64_t needed = pixels_at + stride * rows;
  if (needed > size)
    fail(what + ": needs " + std::to_string(needed) + " bytes, the resource holds " + std::to_string(size));

  const uint8_t* colours = data + info.biSize;
  b.rgb.resize(static_cast<size_t>(info.biWidth) * rows * 3);
  for (int y = 0; y < rows; ++y) {
    int stored = info.biHeight > 0 ? rows - 1 - y : y;
    const uint8_t* row = data + pixels_at + stride * stored;
    uint8_t* out = &b.rgb[static_cast<size_t>(y) * info.biWidth * 3];
    for (int x = 0; x < info.biWidth; ++x, out += 3) {
      const uint8_t* bgr;
      if (info.biBitCount == 24) {
        bgr = row + x * 3;
      } else {
        uint8_t index = row[x];
        if (index >= palette) fail(what + ": pixel " + std::to_string(x) + "," + std::to_string(y) + " indexes past the palette");
        bgr = colours + index * 4;
      }
      out[0] = bgr[2];
      out[1] = bgr[1];
      out[2] = bgr[0];
    }
  }
  return b;
}

std::vector<std::pair<uint32_t, uint16_t>> Plugin::bitmap_resources() const {
  ResourceList list{module_, {}, 0};
  EnumResourceNamesA(module_, RT_BITMAP, list_name, reinterpret_cast<LONG_PTR>(&list));
  return list.out;
}

uint32_t Bitmap::pixel(int x, int y) const {
  const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
  return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

}  // namespace host
