// The mutation test: from a fixed seed, copies of built plug-ins of both interfaces are damaged
// (record words, records moved or pointed elsewhere, section access, the resource tree and the
// bitmap headers, the export directory, the PE headers, the entry point, the file cut short),
// and each copy goes through gauge_host describe and gauge_host run with every kind of action.
// Every run must end within its time limit with an exit status the README lists (0 to 4) and,
// when it is not 0, exactly one line on stderr.
//
// GAUGE_HOST_MUTATIONS=N sets how many copies (150 by default); a copy's damage depends on the
// seed and its number alone, so a longer run repeats the shorter one first. The copies of
// failing runs are kept in the temporary folder, named in the report.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/file_check.h"
#include "host/host.h"
#include "support.h"

namespace {

constexpr uint32_t SEED = 20241122;
constexpr int DEFAULT_COPIES = 150;
constexpr DWORD TIME_LIMIT_MS = 20000;  // per run; a sound run takes well under a second
constexpr int LISTED_STATUSES = 5;      // 0 to 4, as the README lists them

std::string hex(uint64_t v) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(v));
  return text;
}

std::vector<uint8_t> read_file(const std::string& path) {
  std::ifstream in(host::windows_path(path), std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, &b[at], 4);
  return v;
}
void set32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }

// ---------------------------------------------------------------- what is damaged

// A built plug-in and where its structures lie in the file.
struct Target {
  std::string name;
  std::vector<uint8_t> bytes;
  host::PluginFile file;
  size_t optional = 0;        // file offset of the optional header
  size_t section_table = 0;
  size_t exports = 0;         // file offset of the export directory, and its size
  size_t exports_size = 0;
  size_t resources = 0;       // file offset of the resource tree's root
  std::vector<size_t> bitmaps;  // file offsets of the bitmaps' data
  int click_x = 0, click_y = 0;  // inside an area with a handler

  const host::FileSection& section(const char* name) const {
    for (const host::FileSection& s : file.sections)
      if (s.name == name) return s;
    throw std::runtime_error(this->name + ": no section " + name);
  }
  size_t offset_of(uint32_t rva) const {
    uint32_t at = 0;
    if (!file.file_offset(rva, 1, &at)) throw std::runtime_error(name + ": rva " + hex(rva) + " in no raw data");
    return at;
  }
};

Target target(const std::string& name) {
  Target t;
  t.name = name;
  t.bytes = read_file(plugin_path(name));
  host::FileCheck c = host::check_plugin_file(t.bytes);
  if (!c.ok()) throw std::runtime_error(name + ": " + c.error);
  t.file = c.file;
  size_t nt = u32(t.bytes, 0x3C);
  t.optional = nt + 24;
  t.section_table = t.optional + (t.bytes[nt + 20] | (t.bytes[nt + 21] << 8));
  t.exports = t.offset_of(u32(t.bytes, t.optional + 96));
  t.exports_size = u32(t.bytes, t.optional + 100);
  t.resources = t.offset_of(u32(t.bytes, t.optional + 96 + 16));
  for (const host::FileResource& r : t.file.bitmaps) t.bitmaps.push_back(t.offset_of(r.rva));
  // A point the gauge's areas take: from the header's list, or from the list a version-610
  // install hands over.
  host::Plugin plugin(plugin_path(name));
  host::Host h(plugin);
  h.call(host::Phase::install);
  for (const MouseArea* a : h.mouse_areas())
    if (host::area_has_box(a->kind) && a->pointer_handler != nullptr && a->width > 0 && a->height > 0) {
      t.click_x = a->x + a->width / 2;
      t.click_y = a->y + a->height / 2;
      break;
    }
  h.call(host::Phase::kill);
  return t;
}

// Damages a copy of the target in one of the ways panel builders' files are damaged, and says
// how, precisely enough to repeat it.
class Damage {
 public:
  Damage(const Target& t, std::vector<uint8_t>& b, std::mt19937& random) : t_(t), b_(b), random_(random) {}

  std::string apply() {
    switch (pick(20)) {
      case 0: case 1: case 2: case 3: case 4: return record_word();
      case 5: case 6: case 7: return pointer_elsewhere();
      case 8: case 9: return record_moved();
      case 10: return section_access();
      case 11: case 12: return resource_word();
      case 13: return bitmap_header_word();
      case 14: return export_word();
      case 15: case 16: return header_word();
      case 17: return entry_point();
      case 18: return truncated();
      default: return bytes_scattered();
    }
  }

 private:
  size_t pick(size_t n) { return static_cast<size_t>(random_() % n); }
  uint32_t va(uint32_t rva) const { return t_.file.image_base + rva; }
  bool is_pointer(uint32_t w) const { return w - t_.file.image_base < t_.file.size_of_image; }
  const host::FileSection& any_section() { return t_.file.sections[pick(t_.file.sections.size())]; }

  // A value as damage leaves it: small numbers, the ends of the ranges, another place in the
  // image, or anything.
  uint32_t value(uint32_t old) {
    const uint32_t values[] = {0, 1, 2, 3, 4, 7, 0x7F, 0xFF, 0x100, 0x1000, 0xFFFF, 0x10000, 0x7FFFFFFF,
                               0x80000000, 0xFFFFFFFF, 0xFFFFFFFC, 610, 800, 0x800, 0x13, 0xF};
    switch (pick(6)) {
      case 0: return static_cast<uint32_t>(random_());
      case 1: return old + (pick(2) ? 4 : -4);
      case 2: return va(pick(t_.file.size_of_image));
      case 3: {
        const host::FileSection& s = any_section();
        return va(s.rva + (pick(s.virtual_size) & ~3u));
      }
      default: return values[pick(std::size(values))];
    }
  }

  std::string word_at(size_t at, const std::string& what) {
    at &= ~size_t(3);
    if (at + 4 > b_.size()) return what + ": nothing (past the end)";
    uint32_t old = u32(b_, at);
    uint32_t v = value(old);
    set32(b_, at, v);
    return what + " at file " + hex(at) + ": " + hex(old) + " -> " + hex(v);
  }

  // A word of the records (all in the data section).
  std::string record_word() {
    const host::FileSection& s = t_.section(".data");
    return word_at(s.raw_offset + pick(s.raw_size), "record word");
  }

  // The offsets of the data section's words that point into the image.
  std::vector<size_t> pointers() const {
    const host::FileSection& s = t_.section(".data");
    std::vector<size_t> out;
    for (size_t at = s.raw_offset; at + 4 <= s.raw_offset + s.raw_size; at += 4)
      if (is_pointer(u32(b_, at))) out.push_back(at);
    return out;
  }

  // A pointer of the records sent elsewhere: into another section or the headers, a few bytes
  // off, or (a routine) into the middle of the code.
  std::string pointer_elsewhere() {
    std::vector<size_t> list = pointers();
    if (list.empty()) return record_word();
    size_t at = list[pick(list.size())];
    uint32_t old = u32(b_, at);
    uint32_t v;
    switch (pick(4)) {
      case 0: {
        const host::FileSection& s = any_section();
        v = va(s.rva + (pick(s.virtual_size) & ~3u));
        break;
      }
      case 1: v = va(pick(t_.file.size_of_headers) & ~3u); break;
      case 2: {
        const int32_t shifts[] = {-60, -12, -8, -4, 4, 8, 12, 16, 60, 72};
        v = old + shifts[pick(std::size(shifts))];
        break;
      }
      default: {
        const host::FileSection& text = t_.section(".text");
        v = va(text.rva + pick(text.raw_size));
        break;
      }
    }
    set32(b_, at, v);
    return "pointer at file " + hex(at) + ": " + hex(old) + " -> " + hex(v);
  }

  // A record copied into another section's raw data (or the headers' slack), and its pointer
  // changed to the copy.
  std::string record_moved() {
    std::vector<size_t> list = pointers();
    if (list.empty()) return record_word();
    size_t at = list[pick(list.size())];
    uint32_t old = u32(b_, at);
    uint32_t from_rva = old - t_.file.image_base;
    uint32_t from = 0;
    size_t bytes = 44 + pick(200);
    if (!t_.file.file_offset(from_rva, static_cast<uint32_t>(bytes), &from)) return pointer_elsewhere();
    uint32_t to_rva;
    size_t to;
    if (pick(4) == 0) {
      size_t slack_start = t_.section_table + 40 * t_.file.sections.size();
      if (slack_start + bytes > t_.file.size_of_headers) return pointer_elsewhere();
      to = (slack_start + pick(t_.file.size_of_headers - slack_start - bytes + 1)) & ~size_t(3);
      to_rva = static_cast<uint32_t>(to);
    } else {
      const host::FileSection& s = any_section();
      if (s.raw_size < bytes) return pointer_elsewhere();
      uint32_t into = static_cast<uint32_t>(pick(s.raw_size - bytes + 1)) & ~3u;
      to = s.raw_offset + into;
      to_rva = s.rva + into;
    }
    std::vector<uint8_t> record(b_.begin() + from, b_.begin() + from + bytes);
    std::copy(record.begin(), record.end(), b_.begin() + to);
    set32(b_, at, va(to_rva));
    return "record of " + std::to_string(bytes) + " bytes at rva " + hex(from_rva) + " moved to rva " + hex(to_rva) +
           " (pointer at file " + hex(at) + ")";
  }

  // A section that loses or gains read, write or execute access.
  std::string section_access() {
    size_t i = pick(t_.file.sections.size());
    size_t at = t_.section_table + 40 * i + 36;
    const uint32_t bits[] = {0x20000000, 0x40000000, 0x80000000};
    uint32_t bit = bits[pick(3)];
    set32(b_, at, u32(b_, at) ^ bit);
    return "section " + t_.file.sections[i].name + " characteristics ^= " + hex(bit);
  }

  std::string resource_word() { return word_at(t_.resources + pick(0x300), "resource tree word"); }

  std::string bitmap_header_word() {
    size_t bitmap = t_.bitmaps[pick(t_.bitmaps.size())];
    size_t at = bitmap + pick(40);
    if (pick(2)) return word_at(at, "bitmap header word");
    uint8_t old = b_[at];
    b_[at] = static_cast<uint8_t>(random_());
    return "bitmap header byte at file " + hex(at) + ": " + hex(old) + " -> " + hex(b_[at]);
  }

  std::string export_word() {
    return word_at(t_.exports + pick(std::max<size_t>(t_.exports_size, 40)), "export directory word");
  }

  std::string header_word() {
    size_t at;
    switch (pick(4)) {
      case 0: at = pick(0x40); break;                                                  // DOS header
      case 1: at = t_.optional - 20 + pick(20 + 96 + 128); break;                      // PE header, directories
      case 2: at = t_.section_table + pick(40 * t_.file.sections.size()); break;       // section table
      default: at = pick(t_.file.size_of_headers); break;
    }
    return word_at(at, "header word");
  }

  std::string entry_point() {
    size_t at = t_.optional + 16;
    uint32_t old = u32(b_, at);
    const host::FileSection& s = pick(3) ? t_.section(".text") : any_section();
    uint32_t v = s.rva + static_cast<uint32_t>(pick(s.virtual_size + 16));
    set32(b_, at, v);
    return "entry point " + hex(old) + " -> " + hex(v);
  }

  std::string truncated() {
    size_t size = pick(3) ? pick(b_.size()) : pick(t_.file.size_of_headers + 0x400);
    b_.resize(size);
    return "cut to " + std::to_string(size) + " bytes";
  }

  std::string bytes_scattered() {
    std::string what = "bytes at file";
    for (int i = 0; i < 8; ++i) {
      size_t at = pick(b_.size());
      b_[at] = static_cast<uint8_t>(random_());
      what += " " + hex(at);
    }
    return what;
  }

  const Target& t_;
  std::vector<uint8_t>& b_;
  std::mt19937& random_;
};

// ---------------------------------------------------------------- running gauge_host

struct GaugeRun {
  size_t copy = 0;
  std::string command;  // "describe" or "run"
  std::string line;     // the whole command line
  std::string error_file;
  HANDLE process = nullptr;
  HANDLE job = nullptr;
  std::chrono::steady_clock::time_point started;
  // What came of it.
  DWORD status = 0;
  bool timed_out = false;
  double seconds = 0;
  std::string stderr_text;
};

std::string temp_dir() {
  char path[MAX_PATH];
  GetTempPathA(MAX_PATH, path);
  return path;
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Starts the run in a job of its own, so that it and anything it starts (a crash reporter) can
// be ended together; its stdout goes nowhere, its stderr to a file.
void start(GaugeRun& r) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE err = CreateFileA(r.error_file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, &inherit,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  HANDLE null = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                            OPEN_EXISTING, 0, nullptr);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = null;
  si.hStdOutput = null;
  si.hStdError = err;
  PROCESS_INFORMATION pi{};
  r.job = CreateJobObjectA(nullptr, nullptr);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  SetInformationJobObject(r.job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
  std::vector<char> line(r.line.begin(), r.line.end());
  line.push_back(0);
  r.started = std::chrono::steady_clock::now();
  BOOL ok = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr, &si, &pi);
  CloseHandle(err);
  CloseHandle(null);
  if (!ok) throw std::runtime_error("cannot start " + r.line);
  AssignProcessToJobObject(r.job, pi.hProcess);
  ResumeThread(pi.hThread);
  CloseHandle(pi.hThread);
  r.process = pi.hProcess;
}

void finish(GaugeRun& r) {
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - r.started).count();
  GetExitCodeProcess(r.process, &r.status);
  CloseHandle(r.process);
  CloseHandle(r.job);  // ends whatever the run left behind
  r.process = r.job = nullptr;
  r.stderr_text = read_text(r.error_file);
  DeleteFileA(r.error_file.c_str());
}

// Runs them all, `parallel` at a time, each within the time limit.
void run_all(std::vector<GaugeRun>& runs, size_t parallel, const std::function<void(size_t)>& before,
             const std::function<void(GaugeRun&)>& after) {
  std::deque<size_t> waiting;
  for (size_t i = 0; i < runs.size(); ++i) waiting.push_back(i);
  std::vector<size_t> running;
  while (!waiting.empty() || !running.empty()) {
    while (running.size() < parallel && !waiting.empty()) {
      size_t i = waiting.front();
      waiting.pop_front();
      before(i);
      start(runs[i]);
      running.push_back(i);
    }
    std::vector<HANDLE> handles;
    DWORD wait = TIME_LIMIT_MS;
    auto now = std::chrono::steady_clock::now();
    for (size_t i : running) {
      handles.push_back(runs[i].process);
      auto used = std::chrono::duration_cast<std::chrono::milliseconds>(now - runs[i].started).count();
      wait = std::min<DWORD>(wait, used >= TIME_LIMIT_MS ? 0 : TIME_LIMIT_MS - static_cast<DWORD>(used));
    }
    DWORD w = WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, wait);
    if (w < WAIT_OBJECT_0 + handles.size()) {
      size_t i = running[w - WAIT_OBJECT_0];
      running.erase(running.begin() + (w - WAIT_OBJECT_0));
      finish(runs[i]);
      after(runs[i]);
      continue;
    }
    // Whatever is past its limit is ended.
    now = std::chrono::steady_clock::now();
    for (size_t k = 0; k < running.size();) {
      GaugeRun& r = runs[running[k]];
      if (now - r.started < std::chrono::milliseconds(TIME_LIMIT_MS)) {
        ++k;
        continue;
      }
      r.timed_out = true;
      TerminateJobObject(r.job, 0xDEAD);
      WaitForSingleObject(r.process, 5000);
      finish(r);
      after(r);
      running.erase(running.begin() + k);
    }
  }
}

// ---------------------------------------------------------------- the test

TEST(Mutation, DamagedPlugInsEndWithAListedStatusAndOneLineInTime) {
  int copies = DEFAULT_COPIES;
  if (const char* n = std::getenv("GAUGE_HOST_MUTATIONS")) copies = std::max(1, std::atoi(n));
  std::vector<Target> targets;
  for (const char* name : {"kx4g_throttle", "kx4g_dual_MP", "kx4g_eng2_mag", "kx4g_flap", "vq_radalt",
                           "KWMT_FLAPS1_RIGHT"})
    targets.push_back(target(name));

  std::string exe = host::windows_path(std::string(GAUGE_DIR) + "/../host/gauge_host.exe");
  std::string folder = temp_dir() + "gauge_host_mutations_" + std::to_string(GetCurrentProcessId()) + "\\";
  CreateDirectoryA(folder.c_str(), nullptr);

  struct Copy {
    const Target* target;
    std::string damage;
    std::vector<uint8_t> bytes;
    std::string path;
    int runs_left = 2;
    bool failed = false;
  };
  std::vector<Copy> list(copies);
  std::vector<GaugeRun> runs;
  for (int i = 0; i < copies; ++i) {
    Copy& c = list[i];
    std::mt19937 random(SEED + 7919u * static_cast<uint32_t>(i));
    c.target = &targets[random() % targets.size()];
    c.bytes = c.target->bytes;
    int rounds = 1 + static_cast<int>(random() % 4 == 0);
    for (int k = 0; k < rounds; ++k) {
      if (!c.damage.empty()) c.damage += "; ";
      c.damage += Damage(*c.target, c.bytes, random).apply();
    }
    c.path = folder + "copy" + std::to_string(i) + ".gau";
    std::string file = "\"" + c.path + "\"";
    std::string point = std::to_string(c.target->click_x) + "," + std::to_string(c.target->click_y);
    std::string moved = std::to_string(c.target->click_x) + "," + std::to_string(c.target->click_y + 7);
    GaugeRun describe;
    describe.copy = i;
    describe.command = "describe";
    describe.line = "\"" + exe + "\" describe " + file;
    GaugeRun run;
    run.copy = i;
    run.command = "run";
    run.line = "\"" + exe + "\" run " + file + " --set 128=5000 --phase all --click " + point + " --phase install --click " +
               point + " --drag " + point + ":" + moved + " --service 6 --service 10 --value --render \"" + folder +
               "copy" + std::to_string(i) + ".png\"";
    for (GaugeRun* r : {&describe, &run}) {
      r->error_file = folder + "copy" + std::to_string(i) + "." + r->command + ".err";
      runs.push_back(*r);
    }
  }

  std::map<DWORD, int> statuses;
  int crashes = 0, other = 0, timeouts = 0, bad_lines = 0;
  std::vector<const GaugeRun*> failures;
  auto line_count = [](const std::string& text) { return std::count(text.begin(), text.end(), '\n'); };
  auto before = [&](size_t i) {
    Copy& c = list[runs[i].copy];
    if (c.runs_left == 2 && runs[i].command == "describe") write_file(c.path, c.bytes);
  };
  auto after = [&](GaugeRun& r) {
    Copy& c = list[r.copy];
    bool good = !r.timed_out && r.status < LISTED_STATUSES;
    if (r.timed_out)
      ++timeouts;
    else if (r.status == 5 || r.status >= 0x80000000u)
      ++crashes;  // an exception nothing caught: Wine's crash reporter, or the exception's code
    else if (r.status >= LISTED_STATUSES)
      ++other;
    else
      ++statuses[r.status];
    if (good && r.status != 0) {
      std::string text = r.stderr_text;
      // One line: text, then its end (CR LF or LF), and nothing else.
      size_t end = text.find('\n');
      good = end != std::string::npos && end == text.size() - 1 && line_count(text) == 1 &&
             text.find_first_not_of("\r\n") != std::string::npos;
      if (!good) ++bad_lines;
    }
    if (!good) {
      c.failed = true;
      failures.push_back(&r);
    }
    if (--c.runs_left == 0) {
      DeleteFileA((folder + "copy" + std::to_string(r.copy) + ".png").c_str());
      if (!c.failed) DeleteFileA(c.path.c_str());
    }
  };
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  size_t parallel = std::clamp<size_t>(info.dwNumberOfProcessors, 1, 8);
  auto start_time = std::chrono::steady_clock::now();
  run_all(runs, parallel, before, after);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_time).count();

  double slowest = 0;
  for (const GaugeRun& r : runs) slowest = std::max(slowest, r.seconds);
  std::string summary;
  for (auto [status, n] : statuses) summary += ", status " + std::to_string(status) + ": " + std::to_string(n);
  std::printf(
      "mutation test: %d damaged copies, %zu runs (%zu at a time) in %.1f s, slowest %.1f s%s; crashes (a Wine "
      "crash dump, status 5, or an exception's code): %d, other statuses: %d, timeouts: %d, not one line on "
      "stderr: %d\n",
      copies, runs.size(), parallel, seconds, slowest, summary.c_str(), crashes, other, timeouts, bad_lines);
  size_t shown = 0;
  for (const GaugeRun* r : failures) {
    if (++shown > 40) break;
    const Copy& c = list[r->copy];
    std::string text = r->stderr_text.substr(0, 400);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    std::string status = r->timed_out ? "timed out" : "status " + hex(r->status);
    std::printf("  copy %zu (%s: %s), %s: %s, stderr: \"%s\"\n    kept as %s\n", r->copy, c.target->name.c_str(),
                c.damage.c_str(), r->command.c_str(), status.c_str(), text.c_str(), c.path.c_str());
  }
  if (failures.empty()) RemoveDirectoryA(folder.c_str());
  EXPECT_TRUE(failures.empty()) << failures.size() << " runs failed";
  EXPECT_GT(statuses[1], copies / 4) << "most damage is refused by the checks";
  EXPECT_GT(statuses[0], 0) << "some damage leaves a plug-in that still runs";
}

}  // namespace
