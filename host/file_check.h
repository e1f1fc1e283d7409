// Checks of a plug-in file's bytes before the Windows loader sees them: the DOS and PE headers,
// the section table, the data directories, the export directory and the resource tree, all
// within the file and the image, as a pure function of the bytes. A file that passes is
// described (sections with their access, exported names, bitmap and version resources), and
// the description answers where an RVA range lies, for the checks of the records that follow.
// A file that fails gets one line naming the fault: "not a plug-in: ..." for a file that is no
// 32-bit Windows DLL at all, else the structure and field at fault, e.g.
//   PE header.NumberOfSections: 40 sections, the table runs past the headers (SizeOfHeaders 0x400)
//   export directory.AddressOfNames: 0x9000 lies outside every section
//   resource directory: entry 3 of the bitmap directory points outside the resource section
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host {

// The access a section grants its bytes in the loaded image, as bits.
inline constexpr uint32_t ACCESS_READ = 1;
inline constexpr uint32_t ACCESS_WRITE = 2;
inline constexpr uint32_t ACCESS_EXECUTE = 4;

struct FileSection {
  std::string name;           // up to 8 characters, unprintable ones shown as '?'
  uint32_t rva = 0;           // VirtualAddress
  uint32_t virtual_size = 0;  // bytes it spans in the image (VirtualSize, or SizeOfRawData when that is 0)
  uint32_t raw_offset = 0;    // PointerToRawData
  uint32_t raw_size = 0;      // bytes of the file mapped at rva (the rest of virtual_size reads as zeros)
  uint32_t access = 0;        // ACCESS_ bits, from the section's characteristics
};

struct FileExport {
  std::string name;
  uint32_t ordinal = 0;  // with the directory's ordinal base
  uint32_t rva = 0;
};

struct FileResource {
  uint32_t id = 0;
  uint16_t language = 0;
  uint32_t rva = 0;   // of the resource's data, which lies wholly in a section's raw data
  uint32_t size = 0;
};

struct PluginFile {
  uint32_t image_base = 0;
  uint32_t size_of_image = 0;
  uint32_t size_of_headers = 0;
  uint32_t entry_point = 0;            // RVA, 0 for none
  std::vector<FileSection> sections;   // in table order, which is ascending RVA order
  std::string module_name;             // named by the export directory ("" without one)
  std::vector<FileExport> exports;     // the named exports, in name-table order
  std::vector<FileResource> bitmaps;   // bitmap resources with numeric ids, in tree order
  std::vector<FileResource> versions;  // version resources, in tree order

  // The section whose image range holds `rva`, or nullptr.
  const FileSection* section_at(uint32_t rva) const;
  // Whether [rva, rva + size) lies wholly inside one section's image range (VirtualSize) and
  // that section grants every access bit asked for. A size of 0 asks only for `rva` itself.
  // The headers are in no section.
  bool lies_in_section(uint32_t rva, uint32_t size, uint32_t access) const;
  // Whether `rva` lies in the raw data of an executable section: code there is the file's own
  // bytes, not the zeros the loader fills the rest of a section with. For routine pointers.
  bool holds_code(uint32_t rva) const;
  // Where [rva, rva + size) lies in the file, when it lies wholly in one section's raw data.
  bool file_offset(uint32_t rva, uint32_t size, uint32_t* offset) const;
};

struct FileCheck {
  std::string error;  // "" when the file passed; else one line
  PluginFile file;    // the description, when it passed
  bool ok() const { return error.empty(); }
};

FileCheck check_plugin_file(const uint8_t* data, size_t size);
inline FileCheck check_plugin_file(const std::vector<uint8_t>& bytes) {
  return check_plugin_file(bytes.data(), bytes.size());
}

// The largest width and height our host takes from a bitmap.
inline constexpr int32_t MAX_BITMAP_DIMENSION = 4096;

// Checks a bitmap resource's bytes (info header, palette, pixel rows) before they are decoded:
// "" when sound, else one line naming the field at fault, e.g.
//   bitmap 0x1100: biHeight: 0, expected 1 to 4096 rows (negative for top-down)
std::string check_bitmap(uint32_t id, const uint8_t* data, size_t size);

}  // namespace host
