// Loading a plug-in through the Windows loader, and reading its bitmap and version resources.
#include "plugin.h"

#include <cstring>

#include "basics.h"
#include "check.h"
#include "fpu.h"
#include "module.h"

namespace host {

namespace {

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

HMODULE load_library(const std::string& path) {
  std::string file = windows_path(path);
  DWORD attributes = GetFileAttributesA(file.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) fail("cannot open the file: " + system_message(GetLastError()));
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) fail("not a plug-in: a folder");
  UINT old_mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE module;
  DWORD error;
  {
    PluginFpu fpu;  // the loader calls the plug-in's DLL entry
    module = LoadLibraryA(file.c_str());
    error = GetLastError();
  }
  SetErrorMode(old_mode);
  if (module == nullptr) fail("not a plug-in: the file is no loadable DLL (" + system_message(error) + ")");
  return module;
}

}  // namespace

Plugin::Plugin(const std::string& path) : path_(path) {
  module_ = load_library(path);
  try {
    const IMAGE_NT_HEADERS32* nt = nt_headers(module_);
    if (nt->FileHeader.Machine != IMAGE_FILE_MACHINE_I386 || !(nt->FileHeader.Characteristics & IMAGE_FILE_DLL))
      fail("not a plug-in: the file is no 32-bit DLL");
    import_table_ = reinterpret_cast<ImportTable*>(GetProcAddress(module_, "ImportTable"));
    if (import_table_ == nullptr) fail("not a plug-in: no exported ImportTable record");
    linkage_ = reinterpret_cast<Linkage*>(GetProcAddress(module_, "Linkage"));
    if (linkage_ == nullptr) fail("not a plug-in: no exported Linkage record");
    gauge_ = check_records(module_, import_table_, linkage_);
  } catch (...) {
    PluginFpu fpu;
    FreeLibrary(module_);
    module_ = nullptr;
    throw;
  }
}

Plugin::~Plugin() {
  PluginFpu fpu;  // the loader calls the plug-in's DLL entry
  if (module_ != nullptr) FreeLibrary(module_);
}

v800::GaugeHeader* Plugin::header() const {
  return gauge_.interface_version == &INTERFACE_800 ? static_cast<v800::GaugeHeader*>(gauge_.header) : nullptr;
}

v610::GaugeHeader* Plugin::header_610() const {
  return gauge_.interface_version == &INTERFACE_610 ? static_cast<v610::GaugeHeader*>(gauge_.header) : nullptr;
}

bool Plugin::contains(const void* address, size_t bytes) const { return module_contains(module_, address, bytes); }

std::vector<ElementHeader*> Plugin::elements() const {
  std::vector<ElementHeader*> out;
  for (const Element& e : gauge_.elements) out.push_back(e.record);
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
  // FindResourceEx falls back to another language; only the one asked for will do.
  LanguageSearch search{language};
  EnumResourceLanguagesA(module_, RT_BITMAP, MAKEINTRESOURCEA(id), find_language, reinterpret_cast<LONG_PTR>(&search));
  HRSRC resource = search.found ? FindResourceExA(module_, RT_BITMAP, MAKEINTRESOURCEA(id), language) : nullptr;
  if (resource == nullptr) fail(what + ": no such bitmap resource");
  HGLOBAL loaded = LoadResource(module_, resource);
  const auto* data = static_cast<const uint8_t*>(loaded ? LockResource(loaded) : nullptr);
  if (data == nullptr) fail(what + ": the resource cannot be read");
  return decode_bitmap(data, SizeofResource(module_, resource), id, language);
}

std::vector<std::pair<uint32_t, uint16_t>> Plugin::bitmap_resources() const {
  ResourceList list;
  EnumResourceNamesA(module_, RT_BITMAP, list_name, reinterpret_cast<LONG_PTR>(&list));
  return list.out;
}

namespace {

// The fixed part of a version resource: after the root block's three words and its key
// "VS_VERSION_INFO" (UTF-16, with its terminating 0), aligned to 32 bits.
constexpr size_t FIXED_INFO_AT = 40;
constexpr wchar_t VERSION_KEY[] = L"VS_VERSION_INFO";

void read_fixed_info(const uint8_t* data, size_t size, VersionResource& out) {
  if (size < FIXED_INFO_AT + sizeof(VS_FIXEDFILEINFO)) {
    out.error = "shorter than its fixed part";
    return;
  }
  uint16_t value_length;
  std::memcpy(&value_length, data + 2, sizeof value_length);
  if (std::memcmp(data + 6, VERSION_KEY, sizeof VERSION_KEY) != 0) {
    out.error = "no VS_VERSION_INFO block";
    return;
  }
  VS_FIXEDFILEINFO fixed;
  std::memcpy(&fixed, data + FIXED_INFO_AT, sizeof fixed);
  if (value_length < sizeof fixed || fixed.dwSignature != 0xFEEF04BD) {
    out.error = "no fixed file information";
    return;
  }
  out.file_version = {HIWORD(fixed.dwFileVersionMS), LOWORD(fixed.dwFileVersionMS), HIWORD(fixed.dwFileVersionLS),
                      LOWORD(fixed.dwFileVersionLS)};
  out.product_version = {HIWORD(fixed.dwProductVersionMS), LOWORD(fixed.dwProductVersionMS),
                         HIWORD(fixed.dwProductVersionLS), LOWORD(fixed.dwProductVersionLS)};
}

}  // namespace

std::vector<VersionResource> Plugin::version_resources() const {
  ResourceList list;
  EnumResourceNamesA(module_, RT_VERSION, list_name, reinterpret_cast<LONG_PTR>(&list));
  std::vector<VersionResource> out;
  for (auto [id, language] : list.out) {
    VersionResource v;
    v.id = id;
    v.language = language;
    HRSRC resource = FindResourceExA(module_, RT_VERSION, MAKEINTRESOURCEA(id), language);
    HGLOBAL loaded = resource ? LoadResource(module_, resource) : nullptr;
    const auto* data = static_cast<const uint8_t*>(loaded ? LockResource(loaded) : nullptr);
    if (data == nullptr)
      v.error = "the resource cannot be read";
    else
      read_fixed_info(data, SizeofResource(module_, resource), v);
    out.push_back(v);
  }
  return out;
}

}  // namespace host
