// Checking a plug-in file's bytes and loading it through the Windows loader, and reading its
// bitmap and version resources.
#include "plugin.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>

#include "basics.h"
#include "fpu.h"
#include "gauge_fault.h"
#include "guard.h"
#include "module.h"

namespace host {

namespace {

[[noreturn]] void fail(const std::string& message) { throw LoadError(message); }

// How a fault inside the loader's call of the DLL entry is named.
constexpr const char* ENTRY_AT_LOAD = "DLL entry (process attach)";
constexpr const char* ENTRY_AT_UNLOAD = "DLL entry (process detach)";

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

std::vector<uint8_t> read_file(const std::string& file) {
  DWORD attributes = GetFileAttributesA(file.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) fail("cannot open the file: " + system_message(GetLastError()));
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) fail("not a plug-in: a folder");
  HANDLE h = CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) fail("cannot open the file: " + system_message(GetLastError()));
  std::vector<uint8_t> bytes;
  std::string error;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(h, &size)) {
    error = "cannot read the file: " + system_message(GetLastError());
  } else {
    try {
      bytes.resize(static_cast<size_t>(size.QuadPart));
    } catch (const std::bad_alloc&) {
      error = "cannot read the file: its " + std::to_string(size.QuadPart) + " bytes do not fit in memory";
    } catch (const std::length_error&) {
      error = "cannot read the file: its " + std::to_string(size.QuadPart) + " bytes do not fit in memory";
    }
  }
  for (size_t done = 0; error.empty() && done < bytes.size();) {
    DWORD got = 0;
    DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 24));
    if (!ReadFile(h, bytes.data() + done, want, &got, nullptr))
      error = "cannot read the file: " + system_message(GetLastError());
    else if (got == 0)
      bytes.resize(done);  // shorter than it was a moment ago: take what is there
    done += got;
  }
  CloseHandle(h);
  if (!error.empty()) fail(error);
  return bytes;
}

// Whether the image mapped at `base` is the one the file's checked bytes describe: the loader
// maps the headers verbatim but for ImageBase, which it sets to where it put the image.
bool maps_file(const uint8_t* base, const std::vector<uint8_t>& bytes, const PluginFile& file) {
  size_t headers = file.size_of_headers;
  uint32_t lfanew;
  std::memcpy(&lfanew, bytes.data() + 0x3C, sizeof lfanew);
  size_t image_base_at = size_t(lfanew) + 4 + 20 + 28;  // PE signature, file header, optional header word 7
  MEMORY_BASIC_INFORMATION info;
  if (VirtualQuery(base, &info, sizeof info) == 0 || info.Type != MEM_IMAGE || info.RegionSize < headers) return false;
  if (std::memcmp(base, bytes.data(), image_base_at) != 0) return false;
  return std::memcmp(base + image_base_at + 4, bytes.data() + image_base_at + 4, headers - image_base_at - 4) == 0;
}

// Where a fault at `address` lies: in the plug-in's image when the memory there maps our file,
// for the report's "+offset"; else base and size 0, and the address is shown as it is.
void fault_module(uint32_t address, const std::vector<uint8_t>& bytes, const PluginFile& file, uint32_t* base,
                  uint32_t* size) {
  *base = 0;
  *size = 0;
  MEMORY_BASIC_INFORMATION info;
  if (VirtualQuery(reinterpret_cast<const void*>(static_cast<uintptr_t>(address)), &info, sizeof info) == 0) return;
  if (info.Type != MEM_IMAGE || !maps_file(static_cast<const uint8_t*>(info.AllocationBase), bytes, file)) return;
  *base = word(info.AllocationBase);
  *size = file.size_of_image;
}

// LoadLibrary, in a guarded call: the loader runs the plug-in's DLL entry.
HMODULE load_library(const std::string& file, const std::vector<uint8_t>& bytes, const PluginFile& checked) {
  UINT old_mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  guard::Outcome out;
  DWORD error;
  {
    PluginFpu fpu;
    const uint32_t arguments[] = {word(file.c_str())};
    out = guard::call_words(reinterpret_cast<const void*>(&LoadLibraryA), arguments, guard::Returns::word);
    error = GetLastError();
  }
  SetErrorMode(old_mode);
  if (!out.ok()) {
    // The loader's lock may still be held and its lists half done: nothing more is asked of it.
    uint32_t base, size;
    fault_module(out.fault.address, bytes, checked, &base, &size);
    throw GaugeFault(guard::describe(ENTRY_AT_LOAD, base, size, out.fault), guard::exit_status(out.fault));
  }
  auto module = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(out.word));
  if (module == nullptr) fail("not a plug-in: the file is no loadable DLL (" + system_message(error) + ")");
  return module;
}

// FreeLibrary, in a guarded call: the loader runs the plug-in's DLL entry again.
guard::Outcome free_library(HMODULE module) {
  PluginFpu fpu;
  const uint32_t arguments[] = {word(module)};
  return guard::call_words(reinterpret_cast<const void*>(&FreeLibrary), arguments, guard::Returns::word);
}

// The exported record of that name, where the file's export directory puts it.
void* exported(HMODULE module, const PluginFile& file, const char* name) {
  for (const FileExport& e : file.exports)
    if (e.name == name) return reinterpret_cast<uint8_t*>(module) + e.rva;
  fail(std::string("not a plug-in: no exported ") + name + " record");
}

}  // namespace

Plugin::Plugin(const std::string& path) : path_(path) {
  std::string file = windows_path(path);
  std::vector<uint8_t> bytes = read_file(file);
  FileCheck checked = check_plugin_file(bytes);
  if (!checked.ok()) fail(checked.error);
  file_ = std::move(checked.file);
  // The watchdog may stop a call that overruns in the plug-in's code: first where the file asks
  // to be mapped (its DLL entry runs inside LoadLibrary), then where it was mapped.
  guard::watch_code(file_.image_base, file_.size_of_image, path);
  module_ = load_library(file, bytes, file_);
  guard::watch_code(word(module_), file_.size_of_image, path);
  try {
    if (!maps_file(reinterpret_cast<const uint8_t*>(module_), bytes, file_))
      fail("not a plug-in: the loader mapped other headers than the file's (did the file change while it was loaded?)");
    import_table_ = static_cast<ImportTable*>(exported(module_, file_, "ImportTable"));
    linkage_ = static_cast<Linkage*>(exported(module_, file_, "Linkage"));
    gauge_ = check_records(module_, file_, import_table_, linkage_);
  } catch (...) {
    guard::Outcome out = free_library(module_);
    if (!out.ok()) {
      // Left loaded: unloading it again would run its DLL entry again.
      throw GaugeFault(guard::describe(ENTRY_AT_UNLOAD, word(module_), file_.size_of_image, out.fault),
                       guard::exit_status(out.fault));
    }
    module_ = nullptr;
    throw;
  }
}

Plugin::~Plugin() {
  if (module_ == nullptr) return;
  guard::Outcome out = free_library(module_);
  if (out.ok()) return;
  // A destructor throws nothing: the process ends here, as gauge_host ends it after a gauge
  // fault, what was printed so far kept and one line naming the fault.
  std::fflush(stdout);
  std::string line = guard::describe(ENTRY_AT_UNLOAD, word(module_), file_.size_of_image, out.fault);
  std::fprintf(stderr, "gauge_host: %s: %s\n", path_.c_str(), line.c_str());
  std::fflush(stderr);
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(guard::exit_status(out.fault)));
  for (;;) {
  }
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
  if (loaded == nullptr) fail(what + ": the resource cannot be read");
  const auto* data = static_cast<const uint8_t*>(LockResource(loaded));
  if (data == nullptr) fail(what + ": the resource cannot be read");
  DWORD size = SizeofResource(module_, resource);
  if (!resource_in_section(data, size)) fail(what + ": its " + std::to_string(size) + " bytes lie outside its section");
  // "bitmap 0x1100: biWidth: ..." names the field; the error names the language too.
  std::string damaged = check_bitmap(id, data, size);
  if (!damaged.empty()) fail(what + damaged.substr(damaged.find(": ")));
  return decode_bitmap(data, size, id, language);
}

bool Plugin::resource_in_section(const void* data, size_t size) const {
  return contains(data, size) && file_.lies_in_section(word(data) - word(module_), static_cast<uint32_t>(size),
                                                       ACCESS_READ);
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
    DWORD size = data ? SizeofResource(module_, resource) : 0;
    if (data == nullptr)
      v.error = "the resource cannot be read";
    else if (!resource_in_section(data, size))
      v.error = "its " + std::to_string(size) + " bytes lie outside its section";
    else
      read_fixed_info(data, size, v);
    out.push_back(v);
  }
  return out;
}

}  // namespace host
