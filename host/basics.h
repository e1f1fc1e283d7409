// Small helpers our host and its tests share: addresses as words, hex text, bit views of
// doubles, all-zero checks, pi, and the Windows path of a Unix file.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <string>

namespace host {

inline constexpr double PI = std::numbers::pi;

// An address as the 32-bit word a plug-in holds.
inline uint32_t word(const void* address) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address)); }

// "0x1A2B": upper-case hex digits, no leading zeros.
std::string hex(uint32_t value);

// The bits of a double, to compare values such as -0.0 and NaN exactly.
inline uint64_t bits(double value) { return std::bit_cast<uint64_t>(value); }

// Whether every byte of [address, address + bytes) is 0.
bool all_zero(const void* address, size_t bytes);
// Whether every byte of a record or array is 0.
template <typename T>
bool all_zero(const T& object) {
  return all_zero(&object, sizeof object);
}

// Path of a file as Windows sees it: a Unix path (leading '/') maps to Wine's Z: drive.
std::string windows_path(const std::string& path);

}  // namespace host
