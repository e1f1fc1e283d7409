// Checks of a plug-in file's bytes before the Windows loader sees them, and of a bitmap
// resource's bytes before they are decoded. Every read is checked against the bytes at hand
// first, so that no file, however damaged, makes the check itself fault.
#include "file_check.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <utility>

namespace host {

namespace {

constexpr uint16_t MACHINE_I386 = 0x14C;
constexpr uint16_t FILE_DLL = 0x2000;
constexpr uint16_t MAGIC_PE32 = 0x10B;
constexpr uint32_t SECTION_EXECUTE = 0x20000000;
constexpr uint32_t SECTION_READ = 0x40000000;
constexpr uint32_t SECTION_WRITE = 0x80000000;

// Sizes in bytes of the fixed parts of the file's structures, 64 bits wide so that sums with
// 32-bit file values cannot wrap.
constexpr uint64_t DOS_HEADER = 64;
constexpr uint64_t FILE_HEADER = 20;
constexpr uint64_t OPTIONAL_HEADER_FIXED = 96;  // a PE32 optional header without its data directories
constexpr uint64_t SECTION_HEADER = 40;
constexpr uint32_t MAX_SECTIONS = 96;
constexpr uint32_t RAW_DATA_ALIGNMENT = 512;
constexpr uint64_t EXPORT_DIRECTORY = 40;
constexpr uint64_t IMPORT_DESCRIPTOR = 20;
constexpr uint64_t TLS_DIRECTORY = 24;
constexpr uint64_t RELOCATION_BLOCK = 8;
constexpr uint64_t RESOURCE_DIRECTORY = 16;
constexpr uint64_t RESOURCE_ENTRY = 8;
constexpr uint64_t RESOURCE_DATA_ENTRY = 16;
// The number of directory slots, then the slots the checker treats by name; they index directory_,
// directory_size_ and DIRECTORY_NAMES alike.
constexpr uint32_t DIRECTORIES = 16;
constexpr uint32_t EXPORT = 0;
constexpr uint32_t IMPORT = 1;
constexpr uint32_t RESOURCE = 2;
constexpr uint32_t BASE_RELOCATION = 5;
constexpr uint32_t TLS = 9;
constexpr uint32_t SECURITY = 4;      // a file offset, not an RVA; never mapped
constexpr uint32_t BOUND_IMPORT = 11; // lies in the headers
// The longest string text() accepts, not counting its NUL.
constexpr uint64_t MAX_STRING = 4096;
constexpr uint32_t RESOURCE_BITMAP = 2;
constexpr uint32_t RESOURCE_VERSION = 16;

const char* const DIRECTORY_NAMES[DIRECTORIES] = {
    "export", "import", "resource", "exception", "security", "base relocation", "debug", "architecture",
    "global pointer", "TLS", "load configuration", "bound import", "import address table", "delay import",
    "CLR runtime header", "reserved"};

// The longest result is 0x, 16 digits and the NUL, 19 characters, which fits the buffer.
std::string hex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

std::string dec(uint64_t value) { return std::to_string(value); }

// A failed check, thrown inside the checker and turned into the result's message.
struct Failure {
  std::string message;
};

// Must stay noreturn: text() ends in a call to it, with no return statement after.
[[noreturn]] void fail(std::string message) { throw Failure{std::move(message)}; }

// Checks a plug-in image step by step and collects what it finds in file_. The bytes are borrowed,
// so they must outlive the run. The first failed check throws Failure, which ends all later steps.
class Checker {
 public:
  Checker(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  // The order matters. sections() needs the sizes and the table offset from headers(),
  // directories() needs the section list, and the steps after it take their addresses from
  // directory_, which it fills. The result is moved out at the end, so a Checker serves for one
  // run.
  PluginFile run() {
    headers();
    sections();
    entry_point();
    directories();
    exports();
    imports();
    relocations();
    tls();
    resources();
    return std::move(file_);
  }

 private:
  // Compares by subtraction, after offset is known not to exceed size_, so no sum can wrap. In a
  // file of 100 bytes, offset 96 takes 4 bytes but not 5.
  bool in_file(uint64_t offset, uint64_t bytes) const { return offset <= size_ && bytes <= size_ - offset; }
  // Reads without a bounds check: the caller must have shown that the bytes lie in the file. The
  // copy allows any alignment.
  uint16_t u16(uint64_t offset) const {
    uint16_t v;
    std::memcpy(&v, data_ + offset, sizeof v);
    return v;
  }
  uint32_t u32(uint64_t offset) const {
    uint32_t v;
    std::memcpy(&v, data_ + offset, sizeof v);
    return v;
  }

  // Shows that everything up to the end of the section table lies in the file, and sets optional_,
  // table_ and the counts. Since the table ends within SizeOfHeaders and that within the file,
  // sections() can read its rows without further checks.
  void headers() {
    if (size_ < DOS_HEADER) fail("not a plug-in: " + dec(size_) + " bytes, too short for a DOS header");
    if (data_[0] != 'M' || data_[1] != 'Z') fail("not a plug-in: no MZ signature");
    // The field ends at 0x3C + 4 = 64, exactly the length checked above.
    uint32_t lfanew = u32(0x3C);
    if (!in_file(lfanew, 4))
      fail("DOS header.e_lfanew: " + hex(lfanew) + " lies past the end of the file (" + dec(size_) + " bytes)");
    if (std::memcmp(data_ + lfanew, "PE\0\0", 4) != 0) fail("not a plug-in: no PE signature at " + hex(lfanew));
    // Widened before the addition, so that an e_lfanew near 4 GiB cannot wrap to a small offset.
    uint64_t header = uint64_t(lfanew) + 4;
    if (!in_file(header, FILE_HEADER)) fail("not a plug-in: the file ends inside its PE header (" + dec(size_) + " bytes)");
    uint16_t machine = u16(header);
    if (machine != MACHINE_I386) fail("not a plug-in: machine " + hex(machine) + ", expected i386 (0x14C)");
    uint16_t characteristics = u16(header + 18);
    if (!(characteristics & FILE_DLL))
      fail("not a plug-in: no DLL (PE header.Characteristics " + hex(characteristics) + " lacks 0x2000)");
    section_count_ = u16(header + 2);
    uint32_t optional_size = u16(header + 16);
    optional_ = header + FILE_HEADER;
    // Only the two bytes of Magic are needed at first, so that a file of another format is
    // reported by its Magic and not by the size of its header.
    if (!in_file(optional_, 2)) fail("not a plug-in: the file ends inside its PE header (" + dec(size_) + " bytes)");
    uint16_t magic = u16(optional_);
    if (magic != MAGIC_PE32) fail("not a plug-in: optional header.Magic " + hex(magic) + ", expected PE32 (0x10B)");
    // At least 96 bytes covers every fixed field read below; the last, at offset 92, ends at 96.
    if (optional_size < OPTIONAL_HEADER_FIXED)
      fail("PE header.SizeOfOptionalHeader: " + dec(optional_size) + " bytes, too few for a PE32 optional header (96 or more)");
    if (!in_file(optional_, optional_size))
      fail("not a plug-in: the file ends inside its optional header (" + dec(size_) + " bytes)");

    file_.entry_point = u32(optional_ + 16);
    file_.image_base = u32(optional_ + 28);
    file_.size_of_image = u32(optional_ + 56);
    file_.size_of_headers = u32(optional_ + 60);
    uint32_t directory_count = u32(optional_ + 92);
    // A count above 16 is cut to 16, so 20 declared directories are read as 16. These need 96 + 8
    // x 16 = 224 bytes of optional header.
    directory_count_ = directory_count < DIRECTORIES ? directory_count : DIRECTORIES;
    if (OPTIONAL_HEADER_FIXED + 8 * uint64_t(directory_count_) > optional_size)
      fail("optional header.NumberOfRvaAndSizes: " + dec(directory_count) + " data directories do not fit in SizeOfOptionalHeader (" +
           dec(optional_size) + " bytes)");

    uint32_t headers_size = file_.size_of_headers;
    // Held to both the file and the image, because the table check below relies on the headers
    // being present in the file.
    if (headers_size > size_)
      fail("optional header.SizeOfHeaders: " + hex(headers_size) + " runs past the end of the file (" + dec(size_) + " bytes)");
    if (headers_size > file_.size_of_image)
      fail("optional header.SizeOfHeaders: " + hex(headers_size) + " is more than SizeOfImage " + hex(file_.size_of_image));
    // The table follows the declared size of the optional header, not the last directory read from
    // it.
    table_ = optional_ + optional_size;
    if (table_ > headers_size)
      fail("PE header.SizeOfOptionalHeader: " + dec(optional_size) + " bytes run past the headers (SizeOfHeaders " +
           hex(headers_size) + ")");
    if (section_count_ == 0) fail("PE header.NumberOfSections: 0, a plug-in has sections");
    if (section_count_ > MAX_SECTIONS)
      fail("PE header.NumberOfSections: " + dec(section_count_) + ", the loader takes at most " + dec(MAX_SECTIONS));
    // Each section takes 40 bytes, so 5 sections need 200 bytes between table_ and the end of the
    // headers.
    if (table_ + SECTION_HEADER * section_count_ > headers_size)
      fail("PE header.NumberOfSections: " + dec(section_count_) + " sections, the table runs past the headers (SizeOfHeaders " +
           hex(headers_size) + ")");
  }

  void sections() {
    // A section's bytes in the file, end excluded. The index keeps the place in the section table,
    // which sorting would lose.
    struct RawRange {
      uint64_t start;
      uint64_t end;
      uint32_t index;
    };
    std::vector<RawRange> raw_ranges;
    for (uint32_t i = 0; i < section_count_; ++i) {
      uint64_t at = table_ + SECTION_HEADER * i;
      FileSection s;
      bool printable = true;
      // A name of eight characters has no NUL, so the loop must stop at eight.
      for (int k = 0; k < 8 && data_[at + k] != 0; ++k) {
        char c = static_cast<char>(data_[at + k]);
        // Bytes from 0x80 up fail this test whether char is signed, where they are negative, or
        // unsigned, where they exceed 0x7E.
        if (c < 0x20 || c > 0x7E) {
          c = '?';
          printable = false;
        }
        s.name += c;
      }
      // A name that is empty or had characters replaced identifies nothing, so messages then use
      // the section's index.
      std::string label = "section " + (printable && !s.name.empty() ? s.name : dec(i));
      uint32_t virtual_size = u32(at + 8);
      s.rva = u32(at + 12);
      uint32_t raw_size = u32(at + 16);
      s.raw_offset = u32(at + 20);
      uint32_t characteristics = u32(at + 36);
      // A VirtualSize of 0 takes the raw size instead. All later range checks use this value.
      s.virtual_size = virtual_size != 0 ? virtual_size : raw_size;
      // A section without raw data takes nothing from the file, so its PointerToRawData is not
      // checked here or in the tests that follow.
      if (raw_size != 0 && s.raw_offset >= size_)
        fail(label + ".PointerToRawData: " + hex(s.raw_offset) + " lies past the end of the file (" + dec(size_) + " bytes)");
      // The loader reads raw data from 512-byte file sectors: any other start maps other bytes.
      if (raw_size != 0 && s.raw_offset % RAW_DATA_ALIGNMENT != 0)
        fail(label + ".PointerToRawData: " + hex(s.raw_offset) + " is not a multiple of " + dec(RAW_DATA_ALIGNMENT));
      if (raw_size != 0 && s.raw_offset < file_.size_of_headers)
        fail(label + ".PointerToRawData: " + hex(s.raw_offset) + " lies inside the headers (SizeOfHeaders " +
             hex(file_.size_of_headers) + ")");
      if (raw_size != 0 && !in_file(s.raw_offset, raw_size))
        fail(label + ".SizeOfRawData: raw data " + hex(s.raw_offset) + " + " + hex(raw_size) +
             " runs past the end of the file (" + dec(size_) + " bytes)");
      if (s.rva < file_.size_of_headers)
        fail(label + ".VirtualAddress: " + hex(s.rva) + " lies inside the headers (SizeOfHeaders " +
             hex(file_.size_of_headers) + ")");
      // Summed in 64 bits, as rva and size can together pass 4 GiB.
      if (uint64_t(s.rva) + s.virtual_size > file_.size_of_image)
        fail(label + ".VirtualSize: " + hex(s.rva) + " + " + hex(s.virtual_size) + " runs past SizeOfImage " +
             hex(file_.size_of_image));
      // Sections must come in ascending order without overlap, though gaps are allowed. An address
      // therefore belongs to at most one section, and the lookups may stop at their first match.
      if (!file_.sections.empty()) {
        const FileSection& before = file_.sections.back();
        uint64_t end = uint64_t(before.rva) + before.virtual_size;
        if (s.rva < end)
          fail(label + ".VirtualAddress: " + hex(s.rva) + " lies below the end of the section before it (" + hex(end) + ")");
      }
      // Raw bytes past the virtual size do not count: raw 0x200 with virtual 0x150 is kept as
      // 0x150. So raw_size is never above virtual_size, and a raw range check implies the virtual
      // one.
      s.raw_size = raw_size < s.virtual_size ? raw_size : s.virtual_size;
      s.access = (characteristics & SECTION_READ ? ACCESS_READ : 0) | (characteristics & SECTION_WRITE ? ACCESS_WRITE : 0) |
                 (characteristics & SECTION_EXECUTE ? ACCESS_EXECUTE : 0);
      // The range keeps the full raw size, so padding cut off above still counts as overlap.
      if (raw_size != 0) raw_ranges.push_back({s.raw_offset, uint64_t(s.raw_offset) + raw_size, i});
      // labels_ runs parallel to file_.sections; both must grow together, since messages look up a
      // label by section index.
      labels_.push_back(label);
      file_.sections.push_back(std::move(s));
    }
    // Each section maps bytes of its own: raw data shared with another section would be
    // taken as both.
    std::sort(raw_ranges.begin(), raw_ranges.end(), [](const RawRange& a, const RawRange& b) { return a.start < b.start; });
    // After sorting by start, neighbours are enough: if two ranges overlap, the range right after
    // the first of them starts before its end too. 0x400 to 0x800 and 0x600 to 0xA00 fail, while
    // ranges that only touch pass.
    for (size_t k = 1; k < raw_ranges.size(); ++k) {
      const RawRange& a = raw_ranges[k - 1];
      const RawRange& b = raw_ranges[k];
      if (b.start < a.end) {
        // The message blames the section that comes later in the table, whatever the order in the
        // file.
        const RawRange& later = a.index > b.index ? a : b;
        const RawRange& earlier = a.index > b.index ? b : a;
        fail(labels_[later.index] + ".PointerToRawData: raw data " + hex(later.start) + " to " + hex(later.end) +
             " overlaps that of " + labels_[earlier.index]);
      }
    }
  }

  void entry_point() {
    // An entry point of 0 means that the DLL has none, which is accepted.
    uint32_t entry = file_.entry_point;
    if (entry != 0 && !file_.holds_code(entry))
      fail("optional header.AddressOfEntryPoint: " + hex(entry) + " lies in no executable section's raw data");
  }

  // The section holding `rva`, by index, or -1.
  int section_index(uint32_t rva) const {
    for (size_t i = 0; i < file_.sections.size(); ++i) {
      const FileSection& s = file_.sections[i];
      // The first test keeps the subtraction from wrapping. Addresses past the raw data but within
      // the virtual size still belong to the section; callers that read the file must also check
      // raw_size.
      if (rva >= s.rva && rva - s.rva < s.virtual_size) return static_cast<int>(i);
    }
    return -1;
  }

  // The file offset of [rva, rva + bytes), which must lie in one section's raw data. `label`
  // names the field holding rva; `too_long` is the message when the range starts inside the
  // raw data but runs past it.
  uint64_t locate(uint32_t rva, uint64_t bytes, const std::string& label, const std::string& too_long) const {
    // Tests the section, then its read access, then the start, then the length, so that the
    // message names the first thing wrong. For a section at 0x1000 with raw data 0x400 + 0x200,
    // rva 0x1010 gives file offset 0x410 and allows up to 0x1F0 bytes.
    int i = section_index(rva);
    if (i < 0) fail(label + ": " + hex(rva) + " lies outside every section");
    const FileSection& s = file_.sections[i];
    // What the checks read here, the loader or our host reads in the mapped image.
    if (!(s.access & ACCESS_READ)) fail(label + ": " + hex(rva) + " lies in " + labels_[i] + ", which is not readable");
    uint64_t into = rva - s.rva;
    if (into >= s.raw_size) fail(label + ": " + hex(rva) + " lies beyond the raw data of " + labels_[i]);
    // into is below raw_size here, so the difference is at least 1 and cannot wrap.
    if (bytes > s.raw_size - into) fail(too_long);
    return s.raw_offset + into;
  }

  // A NUL-terminated string at rva, within one section's raw data.
  std::string text(uint32_t rva, const std::string& label) const {
    // One byte at a start within the raw data always fits, so the too_long message cannot arise
    // and label merely fills its place.
    uint64_t at = locate(rva, 1, label, label);
    int i = section_index(rva);
    const FileSection& s = file_.sections[i];
    uint64_t end = uint64_t(s.raw_offset) + s.raw_size;
    for (uint64_t k = at; k < end; ++k) {
      // The NUL is looked for before the length is tested, so a string of exactly 4096 characters
      // passes and one of 4097 fails.
      if (data_[k] == 0) return std::string(reinterpret_cast<const char*>(data_ + at), k - at);
      if (k - at == MAX_STRING)
        fail(label + ": the string at " + hex(rva) + " is longer than " + dec(MAX_STRING) + " characters");
    }
    fail(label + ": the string at " + hex(rva) + " is not NUL-terminated within " + labels_[i]);
  }

  // Records the address and size of each directory and checks those in use against the sections.
  // Later steps rely on this: a directory whose recorded address is not 0 can be looked up, apart
  // from the two kinds let through early.
  void directories() {
    uint64_t table = optional_ + OPTIONAL_HEADER_FIXED;
    for (uint32_t d = 0; d < directory_count_; ++d) {
      uint32_t rva = u32(table + 8 * d);
      uint32_t size = u32(table + 8 * d + 4);
      // Stored before any test can skip the slot. Slots past directory_count_ keep their initial
      // 0, which later steps read as absent.
      directory_[d] = rva;
      directory_size_[d] = size;
      // The loader goes by the RVA alone: a directory with an RVA is in use, whatever its size.
      if (rva == 0 || d == SECURITY) continue;
      // A bound import directory outside the headers goes on to the same checks as the other
      // directories.
      if (d == BOUND_IMPORT && uint64_t(rva) + size <= file_.size_of_headers) continue;
      std::string label = "optional header.DataDirectory[" + std::string(DIRECTORY_NAMES[d]) + "]";
      int i = section_index(rva);
      if (i < 0) fail(label + ": " + hex(rva) + " lies outside every section");
      const FileSection& s = file_.sections[i];
      if (!(s.access & ACCESS_READ)) fail(label + ": " + hex(rva) + " lies in " + labels_[i] + ", which is not readable");
      // The loader looks for no resources in a directory smaller than its fixed part.
      if (d == RESOURCE && size < RESOURCE_DIRECTORY)
        fail(label + ": size " + hex(size) + ", less than a resource directory (16 bytes)");
      // Other directories need only fit the section's virtual size here; imports, relocations and
      // TLS are held to the raw data by the steps that read them.
      if (d == EXPORT || d == RESOURCE) {
        // Read from the file: wholly within the section's raw data, at least the fixed part.
        uint64_t fixed = d == EXPORT ? EXPORT_DIRECTORY : RESOURCE_DIRECTORY;
        // An export directory that declares size 0 is still read for its 40 fixed bytes, so at
        // least those must be present.
        uint64_t bytes = size > fixed ? size : fixed;
        // Called for its checks alone; the offset is not needed yet.
        locate(rva, bytes, label,
               label + ": " + hex(rva) + " + " + hex(bytes) + " runs past the raw data of " + labels_[i]);
      } else if (size > s.virtual_size - (rva - s.rva)) {
        fail(label + ": " + hex(rva) + " + " + hex(size) + " runs past the end of " + labels_[i]);
      }
    }
  }

  // The words of a list ended by a 0 word within one section's raw data, without the 0.
  std::vector<uint32_t> word_list(uint32_t rva, const std::string& label) const {
    // Only the start is checked here; the loop checks each word before reading it.
    uint64_t at = locate(rva, 1, label, label);
    const FileSection& s = file_.sections[section_index(rva)];
    uint64_t end = uint64_t(s.raw_offset) + s.raw_size;
    std::vector<uint32_t> out;
    for (;; at += 4) {
      // The closing 0 must itself lie in the raw data. This also bounds the loop, whatever the
      // list holds.
      if (at + 4 > end)
        fail(label + ": the list at " + hex(rva) + " is not ended by 0 within " + labels_[section_index(rva)]);
      uint32_t w = u32(at);
      if (w == 0) return out;
      out.push_back(w);
    }
  }

  // The loader reads the import descriptors, the DLL names, the lookup tables and the names
  // they point to, and writes one address per import into the import address table.
  void imports() {
    uint32_t rva = directory_[IMPORT];
    if (rva == 0) return;
    const std::string d = "import directory";
    int s = section_index(rva);
    // Covers the first descriptor; the loop tests each one again before reading it, as their
    // number is not stored anywhere.
    uint64_t at = locate(rva, IMPORT_DESCRIPTOR, d, d + ": " + hex(rva) + " runs past the raw data of " + labels_[s]);
    uint64_t end = uint64_t(file_.sections[s].raw_offset) + file_.sections[s].raw_size;
    for (uint32_t i = 0;; ++i, at += IMPORT_DESCRIPTOR) {
      if (at + IMPORT_DESCRIPTOR > end) fail(d + ": the descriptor list is not ended within " + labels_[s]);
      uint32_t lookup = u32(at);
      uint32_t name = u32(at + 12);
      uint32_t address_table = u32(at + 16);
      // Either field being 0 ends the list, even if the lookup field is set.
      if (name == 0 || address_table == 0) return;  // where the loader stops
      std::string di = d + "[" + dec(i) + "]";
      // The string is not kept; reading it checks that it is terminated and lies in one section.
      text(name, di + ".Name");
      // Without a lookup table the address table serves, since in the file it holds the same kind
      // of words.
      std::string table = di + (lookup != 0 ? ".OriginalFirstThunk" : ".FirstThunk");
      std::vector<uint32_t> thunks = word_list(lookup != 0 ? lookup : address_table, table);
      // Counts the closing 0 as well: 3 imports take 4 x (3 + 1) = 16 bytes.
      uint64_t written = 4 * (uint64_t(thunks.size()) + 1);
      // Access 0 asks for no particular right, so the address table may lie in a section not
      // marked writable.
      if (written > UINT32_MAX || !file_.lies_in_section(address_table, static_cast<uint32_t>(written), 0))
        fail(di + ".FirstThunk: " + hex(address_table) + " + " + dec(written) + " bytes for " + dec(thunks.size()) +
             " imports runs outside every section");
      for (size_t j = 0; j < thunks.size(); ++j) {
        if (thunks[j] & 0x80000000u) continue;  // by ordinal
        std::string field = table + "[" + dec(j) + "]";
        // Two bytes of hint come before the name, which is why the text starts at + 2. The top bit
        // is clear here, so that addition cannot wrap.
        locate(thunks[j], 2, field, field + ": " + hex(thunks[j]) + " runs past its section");
        text(thunks[j] + 2, field);
      }
    }
  }

  // The loader patches every relocation target when it maps the image elsewhere than at its
  // image base.
  void relocations() {
    uint32_t rva = directory_[BASE_RELOCATION];
    uint32_t size = directory_size_[BASE_RELOCATION];
    // Either an address or a size of 0 means there are no relocations to check.
    if (rva == 0 || size == 0) return;
    const std::string d = "base relocation directory";
    // The whole directory must lie in the raw data, so the loop below only has to stay within
    // size.
    uint64_t at = locate(rva, size, d,
                         d + ": " + hex(rva) + " + " + hex(size) + " runs past the raw data of " +
                             labels_[section_index(rva)]);
    // Stops when fewer than 8 bytes are left, too few for another block header.
    for (uint64_t pos = 0; pos + RELOCATION_BLOCK <= size;) {
      uint32_t page = u32(at + pos);
      uint32_t block = u32(at + pos + 4);
      if (block == 0) return;
      std::string b = d + ": the block at " + hex(rva + pos);
      // At least 8 bytes guarantees that the loop moves on, and the upper limit keeps the entries
      // within the directory.
      if (block < RELOCATION_BLOCK || block > size - pos || block % 2 != 0)
        fail(b + " has SizeOfBlock " + hex(block) + ", expected 8 to " + hex(size - pos));
      // The entries fill the block after its 8-byte header: a block of 12 bytes holds two.
      for (uint64_t e = RELOCATION_BLOCK; e + 2 <= block; e += 2) {
        // The top four bits are the type and the low twelve the offset in the page: 0x3010 on page
        // 0x1000 is type 3 and patches 0x1010 to 0x1013.
        uint16_t entry = u16(at + pos + e);
        uint32_t type = entry >> 12;
        // Type 0 is padding and patches nothing.
        if (type == 0) continue;
        uint64_t target = uint64_t(page) + (entry & 0xFFF);
        // Type 3 patches a full 32-bit word; every other type is taken as 16 bits wide.
        uint64_t width = type == 3 ? 4 : 2;
        if (target + width > file_.size_of_image)
          fail(b + ": entry " + dec((e - RELOCATION_BLOCK) / 2) + " patches " + hex(target) +
               ", outside the image (SizeOfImage " + hex(file_.size_of_image) + ")");
        if (type == 4) e += 2;  // a high-adjust entry takes the next one as its low half
      }
      pos += block;
    }
  }

  // The loader writes the TLS index, copies the TLS template and calls the TLS callbacks,
  // all by addresses relative to the image base.
  void tls() {
    uint32_t rva = directory_[TLS];
    if (rva == 0) return;
    const std::string d = "TLS directory";
    uint64_t at = locate(rva, TLS_DIRECTORY, d,
                         d + ": " + hex(rva) + " + 24 runs past the raw data of " + labels_[section_index(rva)]);
    uint32_t start = u32(at);
    uint32_t end = u32(at + 4);
    uint32_t index = u32(at + 8);
    uint32_t callbacks = u32(at + 12);
    // The TLS fields hold absolute addresses, while the section lookups take offsets from the
    // image base: with base 0x10000000, 0x10003000 becomes 0x3000. An address below the base wraps
    // and is then judged like any other offset.
    auto image = [&](uint32_t va) { return va - file_.image_base; };
    // Both fields 0 means there is no template. Equal addresses other than 0 give length 0, but
    // the start must still lie in a readable section.
    if (start != 0 || end != 0) {
      if (end < start) fail(d + ".EndAddressOfRawData: " + hex(end) + " lies below StartAddressOfRawData " + hex(start));
      if (!file_.lies_in_section(image(start), end - start, ACCESS_READ))
        fail(d + ".StartAddressOfRawData: " + hex(start) + " + " + hex(end - start) + " bytes lie in no readable section");
    }
    // The index is written at load time, hence the demand for write access; 0 leaves the check
    // out.
    if (index != 0 && !file_.lies_in_section(image(index), 4, ACCESS_WRITE))
      fail(d + ".AddressOfIndex: " + hex(index) + " lies in no writable section");
    if (callbacks == 0) return;
    // Tested ahead of word_list, so that the message shows the address as the file stores it and
    // not the converted one.
    if (section_index(image(callbacks)) < 0) fail(d + ".AddressOfCallBacks: " + hex(callbacks) + " lies outside every section");
    std::vector<uint32_t> list = word_list(image(callbacks), d + ".AddressOfCallBacks");
    for (size_t j = 0; j < list.size(); ++j)
      if (!file_.holds_code(image(list[j])))
        fail(d + ".AddressOfCallBacks[" + dec(j) + "]: " + hex(list[j]) + " lies in no executable section's raw data");
  }

  void exports() {
    uint32_t rva = directory_[EXPORT];
    if (rva == 0) return;
    const std::string d = "export directory";
    uint64_t at = locate(rva, EXPORT_DIRECTORY, d, d + ": runs past its section");
    uint32_t name = u32(at + 12);
    uint32_t base = u32(at + 16);
    uint32_t function_count = u32(at + 20);
    uint32_t name_count = u32(at + 24);
    uint32_t functions = u32(at + 28);
    uint32_t names = u32(at + 32);
    uint32_t ordinals = u32(at + 36);
    // Read whatever the counts say, so even a directory without functions needs a valid name.
    file_.module_name = text(name, d + ".Name");

    // An offset stays 0 when its count is 0. It is then not used: the loops do not run, and with
    // no functions each name fails the ordinal test before function_table is read.
    uint64_t function_table = 0, name_table = 0, ordinal_table = 0;
    if (function_count != 0)
      function_table = locate(functions, 4 * uint64_t(function_count), d + ".AddressOfFunctions",
                              d + ".NumberOfFunctions: " + dec(function_count) + " entries, the table at " + hex(functions) +
                                  " runs past its section");
    // The names and their ordinals are two parallel tables of the same length, with entries of 4
    // and 2 bytes.
    if (name_count != 0) {
      name_table = locate(names, 4 * uint64_t(name_count), d + ".AddressOfNames",
                          d + ".NumberOfNames: " + dec(name_count) + " entries, the table at " + hex(names) +
                              " runs past its section");
      ordinal_table = locate(ordinals, 2 * uint64_t(name_count), d + ".AddressOfNameOrdinals",
                             d + ".NumberOfNames: " + dec(name_count) + " entries, the ordinal table at " + hex(ordinals) +
                                 " runs past its section");
    }
    for (uint32_t i = 0; i < function_count; ++i) {
      // 0 marks an unused slot in the function table and is let through.
      uint32_t f = u32(function_table + 4 * uint64_t(i));
      if (f != 0 && f >= file_.size_of_image)
        fail(d + ".AddressOfFunctions[" + dec(i) + "]: " + hex(f) + " lies outside the image (SizeOfImage " +
             hex(file_.size_of_image) + ")");
      // An address inside the export directory is a forwarder, "DLL.name", that the loader reads.
      if (f >= rva && f - rva < directory_size_[EXPORT]) text(f, d + ".AddressOfFunctions[" + dec(i) + "] (a forwarder)");
    }
    for (uint32_t i = 0; i < name_count; ++i) {
      std::string field = "[";
      field += dec(i) + "]";
      FileExport e;
      e.name = text(u32(name_table + 4 * uint64_t(i)), d + ".AddressOfNames" + field);
      uint16_t ordinal = u16(ordinal_table + 2 * uint64_t(i));
      // Must come before the function table is read below, as the ordinal is the index into it.
      if (ordinal >= function_count)
        fail(d + ".AddressOfNameOrdinals" + field + ": " + dec(ordinal) + ", past NumberOfFunctions " + dec(function_count));
      // The table is indexed without the base, and the base is added only for the published
      // number: with base 1, index 2 reads slot 2 and is exported as ordinal 3.
      e.ordinal = base + ordinal;
      e.rva = u32(function_table + 4 * uint64_t(ordinal));
      file_.exports.push_back(std::move(e));
    }
  }

  void resources() {
    uint32_t rva = directory_[RESOURCE];
    if (rva == 0) return;
    // directories() has already shown that this address has a section and that its raw data holds
    // the fixed part, so the index is not -1 and the differences below cannot wrap.
    const FileSection& s = file_.sections[section_index(rva)];
    resource_root_ = rva;
    resource_file_ = s.raw_offset + (rva - s.rva);
    resource_bytes_ = s.raw_size - (rva - s.rva);
    // The root counts as visited from the start, so an entry that leads back to it is refused.
    visited_.insert(0);
    resource_directory(0, 0, ResourcePath{});
  }

  // Where a directory of the resource tree sits: the type and id entries leading to it.
  struct ResourcePath {
    // When a named flag is set, the number after it holds the entry's raw word and not an id, so
    // the flag must be tested first.
    bool type_named = false;
    uint32_t type = 0;
    bool id_named = false;
    uint32_t id = 0;
  };

  static std::string kind(const ResourcePath& p) {
    if (p.type_named) return "named type";
    if (p.type == RESOURCE_BITMAP) return "bitmap";
    if (p.type == RESOURCE_VERSION) return "version";
    return "type " + dec(p.type);
  }
  static std::string resource_name(const ResourcePath& p) {
    return kind(p) + " " + (p.id_named ? std::string("(named)") : hex(p.id));
  }
  static std::string directory_label(int level, const ResourcePath& p) {
    if (level == 0) return "root directory";
    if (level == 1) return kind(p) + " directory";
    return resource_name(p) + " directory";
  }

  // A directory of the tree at `at` bytes from its root: level 0 lists types, level 1 the ids
  // of one type, level 2 the languages of one id, whose entries are the data entries.
  void resource_directory(uint32_t at, int level, const ResourcePath& path) {
    // Walks one directory and calls itself for each entry below it, at most three levels deep.
    // Offsets in the tree count from the root, not from the directory that holds them, hence
    // resource_file_ in the reads below.
    const std::string r = "resource directory: ";
    const std::string label = directory_label(level, path);
    if (uint64_t(at) + RESOURCE_DIRECTORY > resource_bytes_)
      fail(r + "the " + label + " at " + hex(uint64_t(resource_root_) + at) + " runs outside the resource section");
    uint64_t base = resource_file_ + at;
    uint32_t named_count = u16(base + 12);
    // The sum of two 16-bit counts, at most 131070; the range check below is done in 64 bits.
    uint32_t count = named_count + u16(base + 14);
    if (uint64_t(at) + RESOURCE_DIRECTORY + RESOURCE_ENTRY * count > resource_bytes_)
      fail(r + "the " + label + "'s " + dec(count) + " entries run outside the resource section");
    uint32_t previous_id = 0;
    for (uint32_t j = 0; j < count; ++j) {
      uint64_t entry = base + RESOURCE_DIRECTORY + RESOURCE_ENTRY * j;
      uint32_t name = u32(entry);
      uint32_t target = u32(entry + 4);
      std::string where = r + "entry " + dec(j) + " of the " + label;
      // The top bit of the first word tells a name's offset from a numeric id.
      bool named = (name & 0x80000000u) != 0;
      // Named entries come first, then ids in ascending order: the loader finds an id by a
      // binary search among the id entries.
      if (named != (j < named_count))
        fail(where + (named ? " is named, among the id entries" : " has an id, among the named entries"));
      if (!named && name > 0xFFFF) fail(where + " has id " + hex(name) + ", more than 16 bits");
      // The id entry at j == named_count has none before it, so any id, even 0, may come first.
      // After that equal ids fail as well: 1, 2, 2 stops at the third.
      if (!named && j > named_count && name <= previous_id)
        fail(where + " has id " + hex(name) + " after " + hex(previous_id) + ", out of ascending order");
      if (!named) previous_id = name;
      if (named) {
        uint64_t string_at = name & 0x7FFFFFFFu;
        // The length is read only once its own two bytes are known to be present. It counts 16-bit
        // characters, so a name of 5 needs 2 + 10 bytes.
        if (string_at + 2 > resource_bytes_ || string_at + 2 + 2 * uint64_t(u16(resource_file_ + string_at)) > resource_bytes_)
          fail(where + " has its name outside the resource section");
      }
      // The top bit of the second word tells a directory from a data entry; the other 31 bits are
      // the offset.
      bool directory = (target & 0x80000000u) != 0;
      uint32_t to = target & 0x7FFFFFFFu;
      if (level < 2) {
        if (!directory) fail(where + " points to data, expected a directory (type, id, language)");
        if (uint64_t(to) + RESOURCE_DIRECTORY > resource_bytes_) fail(where + " points outside the resource section");
        // Each directory may be reached once only. This ends loops and also refuses a directory
        // shared by two entries, so the walk cannot repeat work.
        if (!visited_.insert(to).second) fail(where + " points back to a directory already visited");
        // A copy, so that what is set for this entry does not carry over to its siblings.
        ResourcePath next = path;
        if (level == 0) {
          next.type_named = named;
          next.type = name;
        } else {
          next.id_named = named;
          next.id = name;
        }
        resource_directory(to, level + 1, next);
        continue;
      }
      if (directory) fail(where + " points to a directory, deeper than type, id and language");
      if (uint64_t(to) + RESOURCE_DATA_ENTRY > resource_bytes_) fail(where + " points outside the resource section");
      // Unlike the offsets of the tree, this is an address in the image, so the data may lie in
      // another section than the tree.
      uint32_t data = u32(resource_file_ + to);
      uint32_t bytes = u32(resource_file_ + to + 4);
      uint16_t language = named ? 0 : static_cast<uint16_t>(name);
      std::string what = resource_name(path) + " (language " + dec(language) + ")";
      int i = section_index(data);
      if (i < 0) fail(r + what + ": data " + hex(data) + " lies outside every section");
      const FileSection& s = file_.sections[i];
      if (!(s.access & ACCESS_READ)) fail(r + what + ": data " + hex(data) + " lies in " + labels_[i] + ", which is not readable");
      if (uint64_t(data - s.rva) + bytes > s.raw_size)
        fail(r + what + ": data " + hex(data) + " + " + dec(bytes) + " bytes runs past the raw data of " + labels_[i]);
      if (path.type_named || path.id_named || named) continue;  // named resources are no gauge pictures
      // Every resource had its range checked above, but only bitmaps and versions are kept, one
      // record for each language.
      FileResource found{path.id, language, data, bytes};
      if (path.type == RESOURCE_BITMAP) file_.bitmaps.push_back(found);
      if (path.type == RESOURCE_VERSION) file_.versions.push_back(found);
    }
  }

  // Borrowed from the caller and not copied.
  const uint8_t* data_;
  uint64_t size_;
  PluginFile file_;
  std::vector<std::string> labels_;  // "section .text", per section
  uint32_t section_count_ = 0;
  uint64_t optional_ = 0;  // file offset of the optional header
  uint64_t table_ = 0;     // file offset of the section table
  uint32_t directory_count_ = 0;
  // Address by slot as read from the optional header; 0 means the directory is absent.
  uint32_t directory_[DIRECTORIES] = {};
  uint32_t directory_size_[DIRECTORIES] = {};
  // The root's address in the image, used in messages; resource_file_ is the same place in the
  // file.
  uint32_t resource_root_ = 0;
  uint64_t resource_file_ = 0;
  uint64_t resource_bytes_ = 0;  // bytes from the root to the end of the section's raw data
  // Offsets from the root of the directories reached so far.
  std::set<uint32_t> visited_;
};

}  // namespace

// Finds by virtual size, so the address may lie past the section's raw data. The pointer goes into
// sections and lasts only as long as that vector is unchanged; nullptr means no section holds the
// address.
const FileSection* PluginFile::section_at(uint32_t rva) const {
  for (const FileSection& s : sections)
    if (rva >= s.rva && rva - s.rva < s.virtual_size) return &s;
  return nullptr;
}

bool PluginFile::lies_in_section(uint32_t rva, uint32_t size, uint32_t access) const {
  const FileSection* s = section_at(rva);
  // All the rights asked for must be present; asking for 0 accepts a section with any rights.
  if (s == nullptr || (s->access & access) != access) return false;
  // Measured against the virtual size, so a range may reach past the raw data, as for tables
  // filled in at load time. A size of 0 passes once the address has a section.
  return size <= s->virtual_size - (rva - s->rva);
}

bool PluginFile::holds_code(uint32_t rva) const {
  const FileSection* s = section_at(rva);
  // Code must come from the file, so an executable address beyond the raw data does not count.
  return s != nullptr && (s->access & ACCESS_EXECUTE) && rva - s->rva < s->raw_size;
}

// Writes *offset only when it returns true, and then the whole range lies in one section's raw
// data.
bool PluginFile::file_offset(uint32_t rva, uint32_t size, uint32_t* offset) const {
  const FileSection* s = section_at(rva);
  if (s == nullptr) return false;
  uint32_t into = rva - s->rva;
  if (into >= s->raw_size || size > s->raw_size - into) return false;
  *offset = s->raw_offset + into;
  return true;
}

// On failure error holds the first failed check and file is not assigned. Only Failure is caught;
// other exceptions, such as running out of memory, reach the caller.
FileCheck check_plugin_file(const uint8_t* data, size_t size) {
  FileCheck result;
  try {
    result.file = Checker(data, size).run();
  } catch (const Failure& f) {
    result.error = f.message;
  }
  return result;
}

// Returns an empty string when the bitmap passes, otherwise a message on the first field that
// fails. It reads the header only and compares sizes; the pixels are not looked at.
std::string check_bitmap(uint32_t id, const uint8_t* data, size_t size) {
  std::string b = "bitmap " + hex(id) + ": ";
  auto i32 = [&](size_t at) {
    int32_t v;
    std::memcpy(&v, data + at, sizeof v);
    return v;
  };
  auto u16 = [&](size_t at) {
    uint16_t v;
    std::memcpy(&v, data + at, sizeof v);
    return v;
  };
  // The first four bytes must be there before the header's size can be read.
  if (size < 4) return b + "biSize: the resource holds " + dec(size) + " bytes, too few for an info header";
  uint32_t header = static_cast<uint32_t>(i32(0));
  if (header < 40) return b + "biSize: " + dec(header) + ", expected 40 or more";
  // With a header of at least 40 bytes inside the resource, all the fields below can be read; the
  // last ends at offset 36.
  if (header > size) return b + "biSize: " + dec(header) + ", the resource holds " + dec(size) + " bytes";
  int32_t width = i32(4);
  int32_t height = i32(8);
  uint16_t planes = u16(12);
  uint16_t depth = u16(14);
  uint32_t compression = static_cast<uint32_t>(i32(16));
  uint32_t colours = static_cast<uint32_t>(i32(32));
  if (width <= 0 || width > MAX_BITMAP_DIMENSION)
    return b + "biWidth: " + std::to_string(width) + ", expected 1 to " + dec(MAX_BITMAP_DIMENSION);
  // Widened before the sign is turned, since the lowest 32-bit value has no positive counterpart
  // in 32 bits.
  int64_t rows = height < 0 ? -int64_t(height) : height;
  if (rows == 0 || rows > MAX_BITMAP_DIMENSION)
    return b + "biHeight: " + std::to_string(height) + ", expected 1 to " + dec(MAX_BITMAP_DIMENSION) +
           " rows (negative for top-down)";
  if (planes != 1) return b + "biPlanes: " + dec(planes) + ", expected 1";
  if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32)
    return b + "biBitCount: " + dec(depth) + ", expected 1, 4, 8, 16, 24 or 32";
  if (compression != 0) return b + "biCompression: " + dec(compression) + ", expected 0 (uncompressed)";
  // Above 8 bits the colour count is taken as given and not limited, but it still adds to the
  // bytes needed. Up to 8 bits a count of 0 means a full palette: 256 entries, 1024 bytes, at 8
  // bits.
  uint64_t palette = colours;
  if (depth <= 8) {
    uint64_t full = uint64_t(1) << depth;
    if (colours > full)
      return b + "biClrUsed: " + dec(colours) + ", more than the " + dec(full) + " colours of " + dec(depth) + " bits";
    if (colours == 0) palette = full;
  }
  // Rows are padded to whole 32-bit words: 3 pixels of 8 bits are 24 bits, and (24 + 31) / 32 x 4
  // gives 4 bytes.
  uint64_t stride = (uint64_t(width) * depth + 31) / 32 * 4;
  // For 3 x 2 pixels of 8 bits with a full palette: 40 + 1024 + 4 x 2 = 1072 bytes. In 64 bits the
  // sum cannot wrap within the limits checked above.
  uint64_t needed = header + 4 * palette + stride * uint64_t(rows);
  if (needed > size)
    return b + "rows: " + dec(header) + " header + " + dec(4 * palette) + " palette + " + dec(rows) + " rows x " +
           dec(stride) + " bytes = " + dec(needed) + " bytes, the resource holds " + dec(size);
  return "";
}

}  // namespace host
