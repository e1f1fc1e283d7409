// The checks of a plug-in file's bytes before the Windows loader sees them: every built
// plug-in passes and is described as the loader maps it; damaged copies in memory give the
// one line naming the fault; bitmap headers are checked against their data; and randomly
// damaged copies never make the checker itself fail.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "host/file_check.h"
#include "host/host.h"
#include "support.h"

namespace {

using host::check_bitmap;
using host::check_plugin_file;
using host::FileCheck;

// Binary mode matters: text mode would turn CR LF into LF and stop at a 0x1A byte, shifting the
// offsets that Pe and the checker work with. A path that cannot be opened gives an empty vector
// rather than an error, so it shows up later, when the checker refuses 0 bytes.
std::vector<uint8_t> read_file(const std::string& path) {
  std::ifstream in(host::windows_path(path), std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every .gau file of a folder, by path.
std::vector<std::string> plugins_in(const std::string& folder) {
  // A folder without a match gives an empty list, not a failure. The tests that loop over the
  // result therefore assert a minimum count first; otherwise a wrong folder would pass with
  // nothing checked.
  std::vector<std::string> out;
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA((host::windows_path(folder) + "\\*.gau").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return out;
  // FindFirstFileA has already filled in the first match, so the body runs before FindNextFileA is
  // asked for another. Joining with a forward slash is what stem() relies on when it cuts the
  // folder off.
  do out.push_back(folder + "/" + found.cFileName);
  while (FindNextFileA(h, &found));
  FindClose(h);
  // The search returns names in an order the file system decides; sorting makes runs comparable.
  std::sort(out.begin(), out.end());
  return out;
}

// For "out/kx4_airspeed.gau" this gives "kx4_airspeed". Without a slash rfind returns npos, and
// npos + 1 wraps to 0, so the whole name is kept; without a dot the second substr keeps everything
// too.
std::string stem(const std::string& path) {
  std::string name = path.substr(path.rfind('/') + 1);
  return name.substr(0, name.rfind('.'));
}

// Upper-case digits without padding, the form the checker's messages use, since the expected lines
// are compared character by character. The longest result, 0x with 16 digits and the NUL, takes 19
// of the 24 bytes.
std::string hex(uint64_t v) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(v));
  return text;
}

// Reading and damaging a PE file's fields in place.
struct Pe {
  // The whole file, held by value: copying a Pe copies the bytes, so a damaged copy leaves its
  // original as it was.
  std::vector<uint8_t> b;
  // memcpy because PE fields need not be aligned in the buffer. There is no bounds check, so the
  // offset must lie inside b; code that shortens the file has to read the fields it needs from the
  // part cut off beforehand.
  uint32_t u32(size_t at) const {
    uint32_t v;
    std::memcpy(&v, &b[at], 4);
    return v;
  }
  uint16_t u16(size_t at) const {
    uint16_t v;
    std::memcpy(&v, &b[at], 2);
    return v;
  }
  void set32(size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }
  void set16(size_t at, uint16_t v) { std::memcpy(&b[at], &v, 2); }
  // The DOS header's word at 0x3C, e_lfanew, is the file offset of the PE signature. The accessors
  // below build on it, so overwriting that word moves them all.
  size_t nt() const { return u32(0x3C); }
  size_t file_header() const { return nt() + 4; }
  // 4 bytes of signature and 20 of file header come before the optional header.
  size_t optional() const { return nt() + 24; }
  // In a PE32 file the data directories follow 96 bytes of fixed fields, 8 bytes apiece: an RVA,
  // then a size. Directory 5, the base relocations, is thus at optional() + 136. The tests also
  // use 0 (export), 1 (import), 2 (resource) and 9 (TLS).
  size_t directory(int i) const { return optional() + 96 + 8 * i; }
  // The section table starts where SizeOfOptionalHeader says, so changing that field shifts this
  // result. Inside a 40-byte entry the tests use +8 VirtualSize, +12 VirtualAddress, +16
  // SizeOfRawData, +20 PointerToRawData and +36 Characteristics.
  size_t section(int i) const { return optional() + u16(file_header() + 16) + 40 * i; }
  // Compares at most 8 bytes because a section name that fills its field has no NUL. Callers hand
  // the index straight to section(), so the name must exist in the file: -1 would give an offset
  // before the table.
  int section_named(const char* name) const {
    for (int i = 0; i < u16(file_header() + 2); ++i)
      if (std::strncmp(reinterpret_cast<const char*>(&b[section(i)]), name, 8) == 0) return i;
    return -1;
  }
  // Turns an RVA into a file offset through the section whose raw data covers it. With a section
  // at RVA 0x6000 and raw data at 0x2000, 0x6010 becomes 0x2010. The range is the raw size, not
  // the virtual size, as bytes beyond it have no place in the file. Otherwise the test is marked
  // failed and 0 is returned, so the caller runs on.
  size_t offset_of(uint32_t rva) const {
    for (int i = 0; i < u16(file_header() + 2); ++i) {
      size_t s = section(i);
      if (rva >= u32(s + 12) && rva < u32(s + 12) + u32(s + 16)) return u32(s + 20) + (rva - u32(s + 12));
    }
    ADD_FAILURE() << "rva " << rva << " in no section";
    return 0;
  }
  size_t export_directory() const { return offset_of(u32(directory(0))); }
  size_t resource_root() const { return offset_of(u32(directory(2))); }
  // The directory that entry `index` of the resource directory at `dir` points to.
  size_t resource_child(size_t dir, int index) const {
    // Offsets in the resource tree count from the root, not from the directory holding the entry.
    // The top bit marks a subdirectory and is masked off; on a language entry it is clear, so the
    // same sum finds the data entry.
    return resource_root() + (u32(resource_entry(dir, index) + 4) & 0x7FFFFFFF);
  }
  // A resource directory has a 16-byte header, then 8-byte entries: a word with the id or name,
  // and a word with the offset.
  static size_t resource_entry(size_t dir, int index) { return dir + 16 + 8 * index; }
  // The bitmap type directory, the first bitmap's language directory and its data entry.
  size_t bitmap_directory() const {
    // The header's counts at +12 (named) and +14 (by id) together give the number of entries,
    // named ones first. Type 2 is RT_BITMAP.
    size_t root = resource_root();
    for (int i = 0; i < u16(root + 12) + u16(root + 14); ++i)
      if (u32(resource_entry(root, i)) == 2) return resource_child(root, i);
    ADD_FAILURE() << "no bitmap directory";
    return 0;
  }
  // The tree has three levels below the root: type, then id, then language. This takes the first
  // id's directory; the next method takes its first language, which leads to the data entry.
  size_t first_bitmap_languages() const { return resource_child(bitmap_directory(), 0); }
  size_t first_bitmap_data_entry() const { return resource_child(first_bitmap_languages(), 0); }
};

Pe throttle() { return Pe{read_file(plugin_path("kx4g_throttle"))}; }

// ---------------------------------------------------------------- the built plug-ins

// What the loader makes of a section's characteristics, as our access bits.
uint32_t access_of(DWORD protect) {
  // The mask drops modifier bits such as PAGE_GUARD and leaves the base protection. Copy-on-write
  // counts as writable, because Windows maps the writable sections of an image that way until a
  // page is first written. A protection not listed gives 0.
  switch (protect & 0xFF) {
    case PAGE_READONLY: return host::ACCESS_READ;
    case PAGE_READWRITE:
    case PAGE_WRITECOPY: return host::ACCESS_READ | host::ACCESS_WRITE;
    case PAGE_EXECUTE: return host::ACCESS_EXECUTE;
    case PAGE_EXECUTE_READ: return host::ACCESS_READ | host::ACCESS_EXECUTE;
    case PAGE_EXECUTE_READWRITE:
    case PAGE_EXECUTE_WRITECOPY: return host::ACCESS_READ | host::ACCESS_WRITE | host::ACCESS_EXECUTE;
  }
  return 0;
}

TEST(FileCheck, EveryBuiltPlugInPassesAndIsDescribedAsTheLoaderMapsIt) {
  std::vector<std::string> paths = plugins_in(GAUGE_DIR);
  ASSERT_GE(paths.size(), 23u);
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    std::vector<uint8_t> bytes = read_file(path);
    FileCheck c = check_plugin_file(bytes);
    ASSERT_TRUE(c.ok()) << c.error;
    const host::PluginFile& f = c.file;
    // The name in the export directory must match the file's own name, so a plug-in that is
    // renamed without being rebuilt fails here.
    EXPECT_EQ(f.module_name, stem(path) + ".gau");
    std::vector<std::string> names;
    for (const host::FileExport& e : f.exports) names.push_back(e.name);
    // The comparison is exact in number and order: two exports, with ImportTable before Linkage.
    EXPECT_EQ(names, (std::vector<std::string>{"ImportTable", "Linkage"}));

    HMODULE module = LoadLibraryA(host::windows_path(path).c_str());
    ASSERT_NE(module, nullptr);
    // A module handle is the address the image is mapped at, so adding an RVA gives the address in
    // memory.
    auto* base = reinterpret_cast<const uint8_t*>(module);
    // Every section as the loader protects it; every export where GetProcAddress finds it.
    for (const host::FileSection& s : f.sections) {
      SCOPED_TRACE(s.name);
      MEMORY_BASIC_INFORMATION info;
      ASSERT_NE(VirtualQuery(base + s.rva, &info, sizeof info), 0u);
      EXPECT_EQ(access_of(info.Protect), s.access);
      // VirtualQuery reports whole pages, hence at least rather than equal: a virtual size of
      // 0x1234 is held in a region of 0x2000 bytes.
      EXPECT_GE(info.RegionSize, s.virtual_size);
      // Equality holds as long as the loader has patched nothing in the section. An image moved
      // away from its preferred base would have its relocated address words changed and differ
      // from the file here.
      EXPECT_EQ(std::memcmp(base + s.rva, bytes.data() + s.raw_offset, s.raw_size), 0);
    }
    for (const host::FileExport& e : f.exports)
      EXPECT_EQ(reinterpret_cast<const uint8_t*>(GetProcAddress(module, e.name.c_str())), base + e.rva) << e.name;
    // base is no longer valid after this; the checks that follow work from the description and the
    // file's bytes.
    FreeLibrary(module);
    EXPECT_TRUE(f.lies_in_section(f.entry_point, 1, host::ACCESS_EXECUTE));
    EXPECT_TRUE(f.holds_code(f.entry_point));
    // The exports are data records rather than functions, so their RVAs must not count as code.
    for (const host::FileExport& e : f.exports) EXPECT_FALSE(f.holds_code(e.rva)) << e.name;

    // The host writes ImportTable.services: the record lies in a writable section, and so does
    // Linkage, the records of the data section; the code is executable and not writable.
    for (const host::FileExport& e : f.exports)
      EXPECT_TRUE(f.lies_in_section(e.rva, 16, host::ACCESS_READ | host::ACCESS_WRITE)) << e.name;
    const host::FileSection* text = f.section_at(f.entry_point);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->name, ".text");
    EXPECT_FALSE(f.lies_in_section(f.entry_point, 1, host::ACCESS_WRITE));
    EXPECT_FALSE(f.lies_in_section(0, 4, host::ACCESS_READ)) << "the headers are in no section";

    std::vector<std::pair<uint32_t, uint16_t>> listed;
    for (const host::FileResource& r : f.bitmaps) {
      listed.emplace_back(r.id, r.language);
      uint32_t at = 0;
      // The resource gives an RVA, while bytes is laid out as the file is, so the address has to
      // be translated before the bitmap header is read. The assertion matters: at would otherwise
      // stay 0 and the DOS header would be taken for a bitmap.
      ASSERT_TRUE(f.file_offset(r.rva, r.size, &at));
      EXPECT_EQ(check_bitmap(r.id, bytes.data() + at, r.size), "") << hex(r.id);
    }
    EXPECT_FALSE(listed.empty());
    // The bitmaps are those the Windows loader lists, of the same sizes.
    host::Plugin plugin(path);
    // Compares ids and languages as ordered pairs, so a bitmap that is left out, doubled or out of
    // place fails.
    EXPECT_EQ(listed, plugin.bitmap_resources());
    for (const host::FileResource& r : f.bitmaps)
      EXPECT_EQ(plugin.bitmap(r.id, r.language).resource_size, r.size) << hex(r.id);
  }
}

// These plug-ins must pass the file check although their contents are faulty: it judges the file's
// structure, and bad bitmap data is left to check_bitmap.
TEST(FileCheck, TheTestPlugInsPassTheirFaultsLieInRecordsAndBitmaps) {
  std::vector<std::string> paths = plugins_in(TEST_PLUGIN_DIR);
  ASSERT_GE(paths.size(), 10u);
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    std::vector<uint8_t> bytes = read_file(path);
    FileCheck c = check_plugin_file(bytes);
    ASSERT_TRUE(c.ok()) << c.error;
    EXPECT_EQ(c.file.module_name, stem(path) + ".gau");
    if (stem(path) != "test_values") continue;
    // Its bitmap 0x2001 holds a header whose rows are not there, which the host refuses.
    auto it = std::find_if(c.file.bitmaps.begin(), c.file.bitmaps.end(), [](auto& r) { return r.id == 0x2001; });
    ASSERT_NE(it, c.file.bitmaps.end());
    uint32_t at = 0;
    ASSERT_TRUE(c.file.file_offset(it->rva, it->size, &at));
    EXPECT_EQ(check_bitmap(it->id, bytes.data() + at, it->size),
              "bitmap 0x2001: rows: 40 header + 0 palette + 100 rows x 300 bytes = 30040 bytes, the resource holds 48");
  }
}

TEST(FileCheck, RealDllsAndProgramsPassWithTheirImportsRelocationsAndTlsCallbacks) {
  char system[MAX_PATH];
  // On 64-bit Windows a 32-bit process is redirected to the 32-bit copies of these DLLs, which the
  // check needs because it accepts i386 files.
  GetSystemDirectoryA(system, MAX_PATH);
  for (const char* name : {"kernel32.dll", "user32.dll", "comctl32.dll", "msvcrt.dll"}) {
    SCOPED_TRACE(name);
    std::ifstream in(std::string(system) + "\\" + name, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    FileCheck c = check_plugin_file(bytes);
    ASSERT_TRUE(c.ok()) << c.error;
    // Case is ignored because the name in a system DLL's export directory may be spelt with
    // capitals, unlike its file name.
    EXPECT_EQ(_stricmp(c.file.module_name.c_str(), name), 0) << c.file.module_name;
    EXPECT_GT(c.file.exports.size(), 100u);
    EXPECT_FALSE(c.file.versions.empty());
  }
  // This test program (marked a DLL) imports from several DLLs, has TLS callbacks and
  // relocations.
  char program[MAX_PATH];
  GetModuleFileNameA(nullptr, program, MAX_PATH);
  std::ifstream in(program, std::ios::binary);
  Pe pe{std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())};
  // Sets the DLL bit 0x2000 in Characteristics in the copy in memory; a program lacks it and would
  // be refused before its directories are looked at.
  pe.set16(pe.file_header() + 18, pe.u16(pe.file_header() + 18) | 0x2000);
  // Imports, relocations and TLS must really be present, otherwise the pass below would say
  // nothing about how they are checked.
  ASSERT_NE(pe.u32(pe.directory(1)), 0u);
  ASSERT_NE(pe.u32(pe.directory(5)), 0u);
  ASSERT_NE(pe.u32(pe.directory(9)), 0u);
  FileCheck c = check_plugin_file(pe.b);
  EXPECT_TRUE(c.ok()) << c.error;
}

// ---------------------------------------------------------------- damaged copies

struct Damage {
  // Names the case in the trace of a failing test.
  const char* what;
  // Damages the copy and returns the message the check must give.
  std::function<std::string(Pe&)> apply;
};

// Cuts the copy to its first size bytes. Pe's accessors do not check bounds, so the cases below
// read what their message needs from the removed part before they call this.
std::string truncate(Pe& pe, size_t size) {
  pe.b.resize(size);
  return "";
}

// Every entry gets a fresh copy of the throttle plug-in and returns the exact line expected.
// Numbers that depend on the build are read from the copy, while some addresses, such as 0x6000 as
// scratch space and 0x90000 as an RVA outside the sections, are fixed and rely on that plug-in's
// layout.
const Damage DAMAGES[] = {
    {"empty file", [](Pe& pe) { truncate(pe, 0); return "not a plug-in: 0 bytes, too short for a DOS header"; }},
    {"cut inside the DOS header", [](Pe& pe) { truncate(pe, 63); return "not a plug-in: 63 bytes, too short for a DOS header"; }},
    {"cut after the DOS header",
     [](Pe& pe) {
       std::string lfanew = hex(pe.nt());
       // 64 bytes still include e_lfanew, at 0x3C to 0x3F, so the DOS header itself is complete
       // and the fault is where it points.
       truncate(pe, 64);
       return "DOS header.e_lfanew: " + lfanew + " lies past the end of the file (64 bytes)";
     }},
    {"cut inside the PE header",
     [](Pe& pe) {
       // Ten bytes keep the signature and 6 of the file header's 20 bytes.
       size_t size = pe.nt() + 10;
       truncate(pe, size);
       return "not a plug-in: the file ends inside its PE header (" + std::to_string(size) + " bytes)";
     }},
    {"cut inside the optional header",
     [](Pe& pe) {
       // 100 bytes are the 96 fixed ones and half of the first data directory, so the fixed part
       // is whole and the cut lies in the directories.
       size_t size = pe.optional() + 100;
       truncate(pe, size);
       return "not a plug-in: the file ends inside its optional header (" + std::to_string(size) + " bytes)";
     }},
    {"cut inside the headers",
     [](Pe& pe) {
       std::string headers = hex(pe.u32(pe.optional() + 60));
       // 0x300 is 768 bytes, short of the 0x400 this plug-in declares for its headers.
       truncate(pe, 0x300);
       return "optional header.SizeOfHeaders: " + headers + " runs past the end of the file (768 bytes)";
     }},
    {"cut inside the resources",
     [](Pe& pe) {
       size_t s = pe.section(pe.section_named(".rsrc"));
       std::string raw = hex(pe.u32(s + 20)) + " + " + hex(pe.u32(s + 16));
       // The length is tied to this plug-in's layout: 0x2000 has to fall within the raw data of
       // .rsrc, the section the expected line names.
       truncate(pe, 0x2000);
       return "section .rsrc.SizeOfRawData: raw data " + raw + " runs past the end of the file (8192 bytes)";
     }},
    {"cut by one byte",
     [](Pe& pe) {
       // .reloc holds the last raw data in the file, so losing a single byte already makes it run
       // past the end.
       size_t s = pe.section(pe.section_named(".reloc"));
       std::string raw = hex(pe.u32(s + 20)) + " + " + hex(pe.u32(s + 16));
       size_t size = pe.b.size() - 1;
       truncate(pe, size);
       return "section .reloc.SizeOfRawData: raw data " + raw + " runs past the end of the file (" + std::to_string(size) +
              " bytes)";
     }},
    {"no MZ", [](Pe& pe) { pe.b[1] = 'X'; return "not a plug-in: no MZ signature"; }},
    {"e_lfanew past the end",
     [](Pe& pe) {
       pe.set32(0x3C, 0x10000000);
       return "DOS header.e_lfanew: 0x10000000 lies past the end of the file (" + std::to_string(pe.b.size()) + " bytes)";
     }},
    {"no PE signature",
     [](Pe& pe) {
       pe.b[pe.nt() + 1] = 'X';
       return "not a plug-in: no PE signature at " + hex(pe.nt());
     }},
    {"not i386",
     [](Pe& pe) {
       pe.set16(pe.file_header(), 0x8664);
       return "not a plug-in: machine 0x8664, expected i386 (0x14C)";
     }},
    {"not a DLL",
     [](Pe& pe) {
       // Clears the DLL bit and leaves the others, so the message shows the remaining value.
       uint16_t c = pe.u16(pe.file_header() + 18) & ~0x2000;
       pe.set16(pe.file_header() + 18, c);
       return "not a plug-in: no DLL (PE header.Characteristics " + hex(c) + " lacks 0x2000)";
     }},
    {"not PE32",
     [](Pe& pe) {
       pe.set16(pe.optional(), 0x20B);
       return "not a plug-in: optional header.Magic 0x20B, expected PE32 (0x10B)";
     }},
    {"optional header too small",
     [](Pe& pe) {
       // 64 is below the 96 bytes of fixed fields a PE32 optional header needs. The field also
       // places the section table, so it must be judged before any section is read.
       pe.set16(pe.file_header() + 16, 64);
       return "PE header.SizeOfOptionalHeader: 64 bytes, too few for a PE32 optional header (96 or more)";
     }},
    {"40 sections",
     [](Pe& pe) {
       // 40 entries of 40 bytes are 1600 (0x640) bytes, more than the 0x400 bytes of headers can
       // hold. The count itself is under the loader's limit of 96, unlike in the next case, where
       // the limit is reported first.
       pe.set16(pe.file_header() + 2, 40);
       return "PE header.NumberOfSections: 40 sections, the table runs past the headers (SizeOfHeaders 0x400)";
     }},
    {"65535 sections",
     [](Pe& pe) {
       pe.set16(pe.file_header() + 2, 0xFFFF);
       return "PE header.NumberOfSections: 65535, the loader takes at most 96";
     }},
    {"no sections",
     [](Pe& pe) {
       pe.set16(pe.file_header() + 2, 0);
       return "PE header.NumberOfSections: 0, a plug-in has sections";
     }},
    {"raw data placed past the end",
     [](Pe& pe) {
       // The file size is the first offset that no longer exists, the tightest value that must be
       // refused.
       uint32_t at = static_cast<uint32_t>(pe.b.size());
       pe.set32(pe.section(pe.section_named(".rsrc")) + 20, at);
       return "section .rsrc.PointerToRawData: " + hex(at) + " lies past the end of the file (" + std::to_string(at) + " bytes)";
     }},
    {"raw data size huge",
     [](Pe& pe) {
       size_t s = pe.section(pe.section_named(".edata"));
       // The size is a multiple of 512, so alignment is not the fault. It also wraps in 32 bits:
       // 0x1000 + 0xFFFFFE00 becomes 0xE00, which would look like an end inside the file.
       pe.set32(s + 16, 0xFFFFFE00);
       return "section .edata.SizeOfRawData: raw data " + hex(pe.u32(s + 20)) +
              " + 0xFFFFFE00 runs past the end of the file (" + std::to_string(pe.b.size()) + " bytes)";
     }},
    {"section past SizeOfImage",
     [](Pe& pe) {
       size_t s = pe.section(pe.section_named(".reloc"));
       pe.set32(s + 8, 0x100000);
       return "section .reloc.VirtualSize: " + hex(pe.u32(s + 12)) + " + 0x100000 runs past SizeOfImage " +
              hex(pe.u32(pe.optional() + 56));
     }},
    {"overlapping sections",
     [](Pe& pe) {
       size_t text = pe.section(pe.section_named(".text"));
       // Moves .data to 0x100 bytes past the start of .text, so it begins before .text has ended.
       pe.set32(pe.section(pe.section_named(".data")) + 12, pe.u32(text + 12) + 0x100);
       return "section .data.VirtualAddress: " + hex(pe.u32(text + 12) + 0x100) +
              " lies below the end of the section before it (" + hex(pe.u32(text + 12) + pe.u32(text + 8)) + ")";
     }},
    {"raw data not on a file sector",
     [](Pe& pe) {
       pe.set32(pe.section(0) + 20, 0x401);
       return "section .text.PointerToRawData: 0x401 is not a multiple of 512";
     }},
    {"raw data inside the headers",
     [](Pe& pe) {
       pe.set32(pe.section(0) + 20, 0);
       return "section .text.PointerToRawData: 0x0 lies inside the headers (SizeOfHeaders 0x400)";
     }},
    {"raw data shared by two sections",
     [](Pe& pe) {
       size_t edata = pe.section(pe.section_named(".edata"));
       pe.set32(pe.section(0) + 20, pe.u32(edata + 20));
       // The later section in the table is named.
       return "section .edata.PointerToRawData: raw data " + hex(pe.u32(edata + 20)) + " to " +
              hex(pe.u32(edata + 20) + pe.u32(edata + 16)) + " overlaps that of section .text";
     }},
    {"code cut to one byte of raw data",
     [](Pe& pe) {
       // The raw data now covers the first byte of .text alone, and the entry point, further in,
       // has no bytes in the file.
       pe.set32(pe.section(0) + 16, 1);
       return "optional header.AddressOfEntryPoint: " + hex(pe.u32(pe.optional() + 16)) +
              " lies in no executable section's raw data";
     }},
    {"the export directory in a section without read access",
     [](Pe& pe) {
       size_t s = pe.section(pe.section_named(".edata"));
       // 0x40000000 is the section's read permission; the other characteristics stay.
       pe.set32(s + 36, pe.u32(s + 36) & ~0x40000000u);
       return "optional header.DataDirectory[export]: " + hex(pe.u32(pe.directory(0))) +
              " lies in section .edata, which is not readable";
     }},
    {"section inside the headers",
     [](Pe& pe) {
       pe.set32(pe.section(0) + 12, 0x200);
       return "section .text.VirtualAddress: 0x200 lies inside the headers (SizeOfHeaders 0x400)";
     }},
    {"entry point into data",
     [](Pe& pe) {
       uint32_t data = pe.u32(pe.section(pe.section_named(".data")) + 12);
       pe.set32(pe.optional() + 16, data);
       return "optional header.AddressOfEntryPoint: " + hex(data) + " lies in no executable section's raw data";
     }},
    {"export directory outside",
     [](Pe& pe) {
       pe.set32(pe.directory(0), 0x90000);
       return "optional header.DataDirectory[export]: 0x90000 lies outside every section";
     }},
    {"export directory running past its section",
     [](Pe& pe) {
       pe.set32(pe.directory(0) + 4, 0x10000);
       return "optional header.DataDirectory[export]: " + hex(pe.u32(pe.directory(0))) +
              " + 0x10000 runs past the raw data of section .edata";
     }},
    {"base relocations outside",
     [](Pe& pe) {
       pe.set32(pe.directory(5), 0x90000);
       return "optional header.DataDirectory[base relocation]: 0x90000 lies outside every section";
     }},
    {"AddressOfNames outside",
     [](Pe& pe) {
       // Fields of the export directory used from here on: +12 Name, +20 NumberOfFunctions, +24
       // NumberOfNames, +28 AddressOfFunctions, +32 AddressOfNames, +36 AddressOfNameOrdinals. The
       // three tables are given as RVAs, so their entries are reached through offset_of.
       pe.set32(pe.export_directory() + 32, 0x90000);
       return "export directory.AddressOfNames: 0x90000 lies outside every section";
     }},
    {"a name pointer outside",
     [](Pe& pe) {
       pe.set32(pe.offset_of(pe.u32(pe.export_directory() + 32)) + 4, 0x90000);
       return "export directory.AddressOfNames[1]: 0x90000 lies outside every section";
     }},
    {"a name pointer beyond the raw data",
     [](Pe& pe) {
       size_t s = pe.section(pe.section_named(".data"));
       // Eight bytes past the raw data, yet inside the section once VirtualSize is raised by
       // 0x100. Such an address is mapped and filled with zeros but has no bytes in the file,
       // which gets its own message, distinct from lying outside the sections.
       uint32_t tail = pe.u32(s + 12) + pe.u32(s + 16) + 8;
       pe.set32(s + 8, pe.u32(s + 16) + 0x100);  // the section spans more than its raw data
       pe.set32(pe.offset_of(pe.u32(pe.export_directory() + 32)), tail);
       return "export directory.AddressOfNames[0]: " + hex(tail) + " lies beyond the raw data of section .data";
     }},
    {"NumberOfNames huge",
     [](Pe& pe) {
       pe.set32(pe.export_directory() + 24, 1000000);
       return "export directory.NumberOfNames: 1000000 entries, the table at " + hex(pe.u32(pe.export_directory() + 32)) +
              " runs past its section";
     }},
    {"NumberOfFunctions huge",
     [](Pe& pe) {
       // 0x40000000 entries of 4 bytes are 2^32 bytes, which is 0 in 32-bit arithmetic; a table
       // size worked out that way would seem to fit.
       pe.set32(pe.export_directory() + 20, 0x40000000);
       return "export directory.NumberOfFunctions: 1073741824 entries, the table at " +
              hex(pe.u32(pe.export_directory() + 28)) + " runs past its section";
     }},
    {"an ordinal past the functions",
     [](Pe& pe) {
       // With 2 functions the valid indexes are 0 and 1.
       pe.set16(pe.offset_of(pe.u32(pe.export_directory() + 36)), 5);
       return "export directory.AddressOfNameOrdinals[0]: 5, past NumberOfFunctions 2";
     }},
    {"an exported RVA outside the image",
     [](Pe& pe) {
       pe.set32(pe.offset_of(pe.u32(pe.export_directory() + 28)), 0x90000);
       return "export directory.AddressOfFunctions[0]: 0x90000 lies outside the image (SizeOfImage " +
              hex(pe.u32(pe.optional() + 56)) + ")";
     }},
    {"an unterminated forwarder",
     [](Pe& pe) {
       // An exported RVA inside the export directory is a forwarder, a string naming another DLL's
       // function. This one points at the directory's last byte, which is made nonzero so that the
       // string does not end there.
       uint32_t last = pe.u32(pe.directory(0)) + pe.u32(pe.directory(0) + 4) - 1;
       pe.b[pe.offset_of(last)] = 'x';
       pe.set32(pe.offset_of(pe.u32(pe.export_directory() + 28)), last);
       return "export directory.AddressOfFunctions[0] (a forwarder): the string at " + hex(last) +
              " is not NUL-terminated within section .edata";
     }},
    {"module name not terminated",
     [](Pe& pe) {
       size_t s = pe.section(pe.section_named(".edata"));
       size_t end = pe.u32(s + 20) + pe.u32(s + 16);
       uint32_t name = pe.u32(pe.export_directory() + 12);
       // Fills from the name to the end of the raw data, because a single zero left behind it,
       // padding included, would end the string.
       std::fill(pe.b.begin() + pe.offset_of(name), pe.b.begin() + end, 'x');
       return "export directory.Name: the string at " + hex(name) + " is not NUL-terminated within section .edata";
     }},
    {"an import descriptor naming a DLL outside (the loader faults and hangs)",
     [](Pe& pe) {
       size_t at = pe.offset_of(0x6000);
       // Clearing the area gives the list its end: the directory's 40 bytes are two descriptors of
       // 20, and the second stays all zero. In the first, +12 is the DLL name's RVA and +16 the
       // address table's.
       std::fill(pe.b.begin() + at, pe.b.begin() + at + 0x100, 0);
       pe.set32(at + 12, 0x7FFFFFF0);
       pe.set32(at + 16, 0x6080);
       pe.set32(pe.directory(1), 0x6000);
       pe.set32(pe.directory(1) + 4, 40);
       return "import directory[0].Name: 0x7FFFFFF0 lies outside every section";
     }},
    {"an import by a name outside",
     [](Pe& pe) {
       size_t at = pe.offset_of(0x6000);
       std::fill(pe.b.begin() + at, pe.b.begin() + at + 0x100, 0);
       std::memcpy(&pe.b[at + 0x40], "KERNEL32.dll", 12);
       pe.set32(at + 0, 0x6080);  // lookup table
       pe.set32(at + 12, 0x6040);
       pe.set32(at + 16, 0x60A0);  // address table
       // Entry 0 of the lookup table at 0x6080 points to 0x6050, zeroed bytes inside the section,
       // and is accepted. Entry 1 points outside, hence the index 1 in the message.
       pe.set32(at + 0x80, 0x6050);
       pe.set32(at + 0x84, 0x90000);
       pe.set32(pe.directory(1), 0x6000);
       pe.set32(pe.directory(1) + 4, 40);
       return "import directory[0].OriginalFirstThunk[1]: 0x90000 lies outside every section";
     }},
    {"import descriptors not ended",
     [](Pe& pe) {
       size_t s = pe.section(pe.section_named(".rsrc"));
       // Puts one 20-byte descriptor at the very end of what is both mapped and present in the
       // file, the smaller of the virtual and raw sizes. The all-zero descriptor that should
       // follow has no room left.
       uint32_t last = pe.u32(s + 12) + std::min(pe.u32(s + 8), pe.u32(s + 16)) - 20;
       size_t names = pe.offset_of(0x6000);
       std::fill(pe.b.begin() + names, pe.b.begin() + names + 0x100, 0);
       std::memcpy(&pe.b[names], "KERNEL32.dll", 12);
       size_t at = pe.offset_of(last);
       pe.set32(at + 12, 0x6000);
       pe.set32(at + 16, 0x6080);
       pe.set32(pe.directory(1), last);
       pe.set32(pe.directory(1) + 4, 20);
       return "import directory: the descriptor list is not ended within section .rsrc";
     }},
    {"a relocation block of a huge size (the loader faults and hangs when it moves the image)",
     [](Pe& pe) {
       uint32_t rva = pe.u32(pe.directory(5));
       // SizeOfBlock, the block's second word, is the step to the next block. Added in 32 bits,
       // 0xFFFFFFF8 steps back 8 bytes, so a walk without limits would leave the directory. The
       // least valid size is the 8-byte block header.
       pe.set32(pe.offset_of(rva) + 4, 0xFFFFFFF8);
       return "base relocation directory: the block at " + hex(rva) + " has SizeOfBlock 0xFFFFFFF8, expected 8 to " +
              hex(pe.u32(pe.directory(5) + 4));
     }},
    {"a relocation patching outside the image",
     [](Pe& pe) {
       uint32_t rva = pe.u32(pe.directory(5));
       // The block's first word is its page RVA. An entry is 16 bits with the offset in the page
       // in its low 12, which is why the expected address adds the first entry, at +8, masked with
       // 0xFFF.
       pe.set32(pe.offset_of(rva), 0x7FFFF000);
       return "base relocation directory: the block at " + hex(rva) + ": entry 0 patches " +
              hex(0x7FFFF000 + (pe.u16(pe.offset_of(rva) + 8) & 0xFFF)) + ", outside the image (SizeOfImage " +
              hex(pe.u32(pe.optional() + 56)) + ")";
     }},
    {"TLS callbacks outside (the loader faults and hangs)",
     [](Pe& pe) {
       size_t at = pe.offset_of(0x6000);
       std::fill(pe.b.begin() + at, pe.b.begin() + at + 0x100, 0);
       // The TLS directory holds virtual addresses, not RVAs: +8 is where the loader stores the
       // index, +12 the callback list.
       pe.set32(at + 12, 0x7FFFFFF0);
       pe.set32(pe.directory(9), 0x6000);
       pe.set32(pe.directory(9) + 4, 24);
       return "TLS directory.AddressOfCallBacks: 0x7FFFFFF0 lies outside every section";
     }},
    {"a TLS callback into data",
     [](Pe& pe) {
       size_t at = pe.offset_of(0x6000);
       std::fill(pe.b.begin() + at, pe.b.begin() + at + 0x100, 0);
       uint32_t base = pe.u32(pe.optional() + 28);
       // Two steps, with the image base added at both because these are virtual addresses: the
       // list is at 0x6040, and its first entry leads to 0x6080, zeroed bytes in a section that is
       // not executable.
       pe.set32(at + 12, base + 0x6040);
       pe.set32(at + 0x40, base + 0x6080);
       pe.set32(pe.directory(9), 0x6000);
       pe.set32(pe.directory(9) + 4, 24);
       return "TLS directory.AddressOfCallBacks[0]: " + hex(base + 0x6080) + " lies in no executable section's raw data";
     }},
    {"the TLS index in code",
     [](Pe& pe) {
       size_t at = pe.offset_of(0x6000);
       std::fill(pe.b.begin() + at, pe.b.begin() + at + 0x100, 0);
       // Image base plus entry point is an address in .text, which is mapped but not writable, and
       // the loader has to write the index there.
       uint32_t code = pe.u32(pe.optional() + 28) + pe.u32(pe.optional() + 16);
       pe.set32(at + 8, code);
       pe.set32(pe.directory(9), 0x6000);
       pe.set32(pe.directory(9) + 4, 24);
       return "TLS directory.AddressOfIndex: " + hex(code) + " lies in no writable section";
     }},
    {"resource directory outside",
     [](Pe& pe) {
       pe.set32(pe.directory(2), 0x90000);
       return "optional header.DataDirectory[resource]: 0x90000 lies outside every section";
     }},
    {"a resource directory of one byte (the loader finds no resources)",
     [](Pe& pe) {
       pe.set32(pe.directory(2) + 4, 1);
       return "optional header.DataDirectory[resource]: size 0x1, less than a resource directory (16 bytes)";
     }},
    {"a bitmap entry pointing outside",
     [](Pe& pe) {
       // With the top bit set this still reads as a subdirectory, at offset 0x7FFFFFF0, far beyond
       // the section.
       pe.set32(Pe::resource_entry(pe.bitmap_directory(), 2) + 4, 0xFFFFFFF0);
       return "resource directory: entry 2 of the bitmap directory points outside the resource section";
     }},
    {"a bitmap entry pointing back to the root",
     [](Pe& pe) {
       // The top bit with offset 0 is the root itself, a loop that a plain recursive walk would
       // never leave.
       pe.set32(Pe::resource_entry(pe.bitmap_directory(), 1) + 4, 0x80000000);
       return "resource directory: entry 1 of the bitmap directory points back to a directory already visited";
     }},
    {"two bitmap entries sharing a directory",
     [](Pe& pe) {
       size_t dir = pe.bitmap_directory();
       // No loop here, just two parents for one directory. It gets the same line as a loop,
       // because a directory may be reached once.
       pe.set32(Pe::resource_entry(dir, 1) + 4, pe.u32(Pe::resource_entry(dir, 0) + 4));
       return "resource directory: entry 1 of the bitmap directory points back to a directory already visited";
     }},
    {"a type entry pointing to data",
     [](Pe& pe) {
       size_t root = pe.resource_root();
       // Without the top bit the entry claims to lead to data, which belongs at the language level
       // alone.
       pe.set32(Pe::resource_entry(root, 0) + 4, pe.u32(Pe::resource_entry(root, 0) + 4) & 0x7FFFFFFF);
       return "resource directory: entry 0 of the root directory points to data, expected a directory (type, id, language)";
     }},
    {"a language entry pointing to a directory",
     [](Pe& pe) {
       size_t languages = pe.first_bitmap_languages();
       // The language directory points to itself, so it is both too deep and already visited; the
       // expected line shows that depth is judged first.
       pe.set32(Pe::resource_entry(languages, 0) + 4, 0x80000000 | static_cast<uint32_t>(languages - pe.resource_root()));
       return "resource directory: entry 0 of the bitmap 0x100 directory points to a directory, deeper than type, id and "
              "language";
     }},
    {"a directory with 65535 entries",
     [](Pe& pe) {
       // +14 counts the entries by id; 65535 of them at 8 bytes need 524280 bytes.
       pe.set16(pe.resource_root() + 14, 0xFFFF);
       return "resource directory: the root directory's 65535 entries run outside the resource section";
     }},
    {"a named entry whose name lies outside",
     [](Pe& pe) {
       size_t dir = pe.bitmap_directory();
       pe.set32(Pe::resource_entry(dir, 0), 0xFFFFFFF0);
       // Moves one entry from the id count to the named count. The total stays the same, so the
       // name's offset is the one thing wrong.
       pe.set16(dir + 12, 1);
       pe.set16(dir + 14, pe.u16(dir + 14) - 1);
       return "resource directory: entry 0 of the bitmap directory has its name outside the resource section";
     }},
    {"a named entry among the ids",
     [](Pe& pe) {
       // The top bit makes the entry a named one, but the count of named entries is left alone, so
       // it stands where an id is due.
       pe.set32(Pe::resource_entry(pe.bitmap_directory(), 1), 0x80000010);
       return "resource directory: entry 1 of the bitmap directory is named, among the id entries";
     }},
    {"ids out of order (the loader's search would miss them)",
     [](Pe& pe) {
       size_t dir = pe.bitmap_directory();
       // Entry 0 already has id 0x100, so this is a duplicate: ids must rise strictly, and an
       // equal one is refused too.
       pe.set32(Pe::resource_entry(dir, 1), 0x100);
       return "resource directory: entry 1 of the bitmap directory has id 0x100 after 0x100, out of ascending order";
     }},
    {"an id of more than 16 bits",
     [](Pe& pe) {
       pe.set32(Pe::resource_entry(pe.bitmap_directory(), 2), 0x10000);
       return "resource directory: entry 2 of the bitmap directory has id 0x10000, more than 16 bits";
     }},
    {"a data entry with a huge size",
     [](Pe& pe) {
       size_t entry = pe.first_bitmap_data_entry();
       // In 32 bits the data's address plus 0xFFFFFFFF is one less than the address, so a wrapped
       // sum would seem to end inside the section.
       pe.set32(entry + 4, 0xFFFFFFFF);
       return "resource directory: bitmap 0x100 (language 1033): data " + hex(pe.u32(entry)) +
              " + 4294967295 bytes runs past the raw data of section .rsrc";
     }},
    {"a data entry outside",
     [](Pe& pe) {
       pe.set32(pe.first_bitmap_data_entry(), 0x90000);
       return "resource directory: bitmap 0x100 (language 1033): data 0x90000 lies outside every section";
     }},
};

TEST(FileCheck, DamagedCopiesGiveTheLineNamingTheFault) {
  const Pe original = throttle();
  // The undamaged plug-in has to pass, otherwise an error below could not be put down to the
  // damage.
  ASSERT_TRUE(check_plugin_file(original.b).ok());
  for (const Damage& d : DAMAGES) {
    SCOPED_TRACE(d.what);
    Pe pe = original;
    std::string expected = d.apply(pe);
    FileCheck c = check_plugin_file(pe.b);
    // Ends the test at the first copy that passes, since there is no message to compare; a wrong
    // message is reported and the loop goes on.
    ASSERT_FALSE(c.ok());
    EXPECT_EQ(c.error, expected);
  }
}

// ---------------------------------------------------------------- bitmaps

// A sound bitmap resource: info header, palette, rows.
std::vector<uint8_t> bitmap(int32_t width, int32_t height, uint16_t depth, uint32_t colours) {
  uint32_t palette = depth <= 8 ? (colours ? colours : 1u << depth) : colours;
  // Rows are padded to whole 32-bit words: 13 pixels of 1 bit give (13 + 31) / 32 * 4 = 4 bytes,
  // and 100 pixels of 8 bits give 100.
  size_t stride = (static_cast<size_t>(width) * depth + 31) / 32 * 4;
  // A negative height marks a top-down bitmap; the number of rows is its absolute value.
  size_t rows = static_cast<size_t>(height < 0 ? -height : height);
  std::vector<uint8_t> b(40 + 4 * palette + stride * rows);
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = depth;
  h.biClrUsed = colours;
  std::memcpy(b.data(), &h, sizeof h);
  return b;
}

// Changes go straight into the vector's bytes. The reference is good until the vector is resized,
// and the vector must hold at least the 40 header bytes.
BITMAPINFOHEADER& header(std::vector<uint8_t>& b) { return *reinterpret_cast<BITMAPINFOHEADER*>(b.data()); }

TEST(BitmapCheck, SoundBitmapsOfEveryDepthPass) {
  for (uint16_t depth : {1, 4, 8, 16, 24, 32}) {
    SCOPED_TRACE(depth);
    // The two calls build separate but equal vectors, one for the address and one for the size;
    // both live until the end of the full expression, so the pointer stays valid during the check.
    EXPECT_EQ(check_bitmap(0x1100, bitmap(13, 7, depth, 0).data(), bitmap(13, 7, depth, 0).size()), "");
    // 4096 is the greatest width accepted, and -3 stands for three rows from the top down.
    std::vector<uint8_t> top_down = bitmap(4096, -3, depth, 0);
    EXPECT_EQ(check_bitmap(0x1100, top_down.data(), top_down.size()), "");
  }
  // With three colours the palette is 12 bytes and the rows start at 52. A check that assumed 256
  // entries would find the resource too short.
  std::vector<uint8_t> few_colours = bitmap(5, 5, 8, 3);
  EXPECT_EQ(check_bitmap(0x1100, few_colours.data(), few_colours.size()), "");
}

// Unlike Damage, this keeps the message as a fixed text, because the bitmap it is applied to has
// the same size on every run.
struct BitmapDamage {
  const char* what;
  std::function<void(std::vector<uint8_t>&)> apply;
  const char* message;
};

// The messages are worked out for the 100 x 20 bitmap of 8 bits used below: 40 + 1024 + 2000 =
// 3064 bytes. INT32_MIN has a case of its own because its positive counterpart does not fit in 32
// bits, so simply negating it gives no row count.
const BitmapDamage BITMAP_DAMAGES[] = {
    {"two bytes", [](std::vector<uint8_t>& b) { b.resize(2); },
     "bitmap 0x1100: biSize: the resource holds 2 bytes, too few for an info header"},
    {"a core header", [](std::vector<uint8_t>& b) { header(b).biSize = 12; }, "bitmap 0x1100: biSize: 12, expected 40 or more"},
    {"a header longer than the data", [](std::vector<uint8_t>& b) { header(b).biSize = 0x10000; },
     "bitmap 0x1100: biSize: 65536, the resource holds 3064 bytes"},
    {"huge width", [](std::vector<uint8_t>& b) { header(b).biWidth = 100000; },
     "bitmap 0x1100: biWidth: 100000, expected 1 to 4096"},
    {"negative width", [](std::vector<uint8_t>& b) { header(b).biWidth = -10; },
     "bitmap 0x1100: biWidth: -10, expected 1 to 4096"},
    {"no rows", [](std::vector<uint8_t>& b) { header(b).biHeight = 0; },
     "bitmap 0x1100: biHeight: 0, expected 1 to 4096 rows (negative for top-down)"},
    {"the most negative height", [](std::vector<uint8_t>& b) { header(b).biHeight = INT32_MIN; },
     "bitmap 0x1100: biHeight: -2147483648, expected 1 to 4096 rows (negative for top-down)"},
    {"two planes", [](std::vector<uint8_t>& b) { header(b).biPlanes = 2; }, "bitmap 0x1100: biPlanes: 2, expected 1"},
    {"depth 7", [](std::vector<uint8_t>& b) { header(b).biBitCount = 7; },
     "bitmap 0x1100: biBitCount: 7, expected 1, 4, 8, 16, 24 or 32"},
    {"run-length coded", [](std::vector<uint8_t>& b) { header(b).biCompression = BI_RLE8; },
     "bitmap 0x1100: biCompression: 1, expected 0 (uncompressed)"},
    {"palette count 1000", [](std::vector<uint8_t>& b) { header(b).biClrUsed = 1000; },
     "bitmap 0x1100: biClrUsed: 1000, more than the 256 colours of 8 bits"},
    {"rows past the data", [](std::vector<uint8_t>& b) { header(b).biHeight = 40; },
     "bitmap 0x1100: rows: 40 header + 1024 palette + 40 rows x 100 bytes = 5064 bytes, the resource holds 3064"},
    {"one byte short", [](std::vector<uint8_t>& b) { b.pop_back(); },
     "bitmap 0x1100: rows: 40 header + 1024 palette + 20 rows x 100 bytes = 3064 bytes, the resource holds 3063"},
};

TEST(BitmapCheck, DamagedHeadersGiveTheLineNamingTheField) {
  const std::vector<uint8_t> sound = bitmap(100, 20, 8, 0);  // 40 + 1024 + 20 x 100 bytes
  ASSERT_EQ(check_bitmap(0x1100, sound.data(), sound.size()), "");
  for (const BitmapDamage& d : BITMAP_DAMAGES) {
    SCOPED_TRACE(d.what);
    std::vector<uint8_t> b = sound;
    d.apply(b);
    EXPECT_EQ(check_bitmap(0x1100, b.data(), b.size()), d.message);
  }
}

// ---------------------------------------------------------------- random damage

// A plug-in to damage, with where its structures lie.
struct Target {
  // The undamaged plug-in; the offsets below were read from it and are used on its copies.
  Pe pe;
  size_t exports;    // file offsets of the export directory,
  size_t resources;  // the resource tree's root,
  size_t bitmap;     // and the first bitmap's data
};

Target target(const std::string& name) {
  Pe pe{read_file(plugin_path(name))};
  size_t exports = pe.export_directory();
  size_t resources = pe.resource_root();
  // A data entry begins with an RVA, unlike the entries of the tree, which hold offsets from the
  // root; hence offset_of.
  size_t bitmap = pe.offset_of(pe.u32(pe.first_bitmap_data_entry()));
  // The offsets are plain numbers taken before the move, so they stay right for the moved bytes.
  return {std::move(pe), exports, resources, bitmap};
}

// Damages a copy at random where the structures are: header words and bytes, the export
// directory and its tables, the resource tree, the bitmap headers, or cuts it short.
void mutate(const Target& t, Pe& pe, std::mt19937& random) {
  // An earlier round may have cut the copy short. Leaving here also keeps pick from dividing by a
  // size of 0.
  if (pe.b.size() < 0x400) return;
  auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
  // Values at the edges of checks: small counts, limits of 8, 16 and 32 bits, the top bit, numbers
  // that wrap when added to, RVAs, and the copy's present size. Plain random words would seldom
  // hit these, so value() picks from the list three times out of four.
  const uint32_t values[] = {0, 1, 2, 0x7F, 0x80, 0xFF, 0x100, 0xFFFF, 0x10000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF,
                             0xFFFFFFF0, 0x1000, 0x4000, 0x5000, 0x3E000, 0x90000, static_cast<uint32_t>(pe.b.size())};
  auto value = [&] { return random() % 4 == 0 ? static_cast<uint32_t>(random()) : values[pick(std::size(values))]; };
  size_t at = 0;
  switch (pick(8)) {
    case 0: at = pick(0x400); break;
    // Uses the undamaged plug-in's e_lfanew, as the copy's may already be overwritten. The span is
    // 24 bytes of signature and file header, 224 of optional header with its 16 directories, and
    // six section headers.
    case 1: at = t.pe.nt() + pick(24 + 224 + 40 * 6); break;
    case 2: at = t.exports + pick(0x62); break;
    case 3: at = t.resources + pick(0x200); break;
    case 4: at = t.bitmap + pick(40); break;
    // The new length is anything from 0 to one byte less than before.
    case 5: pe.b.resize(pick(pe.b.size())); return;
    case 6:
      for (int i = 0; i < 16; ++i) pe.b[pick(pe.b.size())] = static_cast<uint8_t>(random());
      return;
    default: at = pick(pe.b.size()); break;
  }
  // Rounds down to a multiple of 4 or of 2, so that a write usually covers whole fields: 0x3F
  // becomes 0x3C or 0x3E.
  at &= ~size_t(random() % 2 ? 3 : 1);
  // The offsets come from the undamaged plug-in and may lie beyond the end of a copy that was cut;
  // this round then changes nothing.
  if (at + 4 > pe.b.size()) return;
  if (random() % 3 == 0)
    pe.b[at] = static_cast<uint8_t>(random());
  else
    pe.set32(at, value());
}

TEST(FileCheck, RandomlyDamagedCopiesAlwaysGetAnAnswer) {
  std::vector<Target> targets;
  for (const char* name : {"kx4g_throttle", "kx4g_dual_MP", "kx4g_eng2_mag", "kx4_airspeed"}) targets.push_back(target(name));
  // The fixed seed makes the same copies on every run, so the index i printed by a failing
  // assertion identifies the copy.
  std::mt19937 random(20240611);
  int passed = 0, refused = 0;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 4000; ++i) {
    const Target& t = targets[i % targets.size()];
    Pe pe = t.pe;
    int rounds = 1 + static_cast<int>(random() % 3);
    // One to three rounds on the same copy, so faults can also occur together.
    for (int r = 0; r < rounds; ++r) mutate(t, pe, random);
    FileCheck c = check_plugin_file(pe.b);
    if (!c.ok()) {
      ++refused;
      // A refusal must give exactly one line that is not empty, since that line is what is shown
      // as the reason.
      ASSERT_EQ(c.error.find('\n'), std::string::npos) << c.error;
      ASSERT_FALSE(c.error.empty());
      continue;
    }
    ++passed;
    // What passed holds its promises: every bitmap's data lies in the file and its header can
    // be checked.
    for (const host::FileResource& b : c.file.bitmaps) {
      uint32_t offset = 0;
      ASSERT_TRUE(c.file.file_offset(b.rva, b.size, &offset)) << i;
      // Adds in 64 bits, because an offset and a size of 32 bits could wrap and slip under the
      // file size.
      ASSERT_LE(uint64_t(offset) + b.size, pe.b.size()) << i;
      // The result is ignored: damaged pixels or headers may rightly be refused here. The call has
      // to come back without reading outside the resource.
      check_bitmap(b.id, pe.b.data() + offset, b.size);
    }
    for (const host::FileExport& e : c.file.exports) ASSERT_LT(e.rva, c.file.size_of_image) << i;
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%d damaged copies: %d passed, %d refused, in %.2f s\n", passed + refused, passed, refused, seconds);
  // Shows that the damage does its work: if nearly all of the 4000 copies passed, the test would
  // prove little.
  EXPECT_GT(refused, 1000);
  // Catches a damaged count or size that sends the checker into a very long loop, though it does
  // return in the end.
  EXPECT_LT(seconds, 10.0);
}

}  // namespace
