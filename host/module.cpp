/*
 * Reads a loaded module's PE headers in place and tests address ranges against their image size.
 */
#include "module.h"

#include <cstdint>

namespace host {

const IMAGE_NT_HEADERS32* nt_headers(HMODULE module) {
  auto* base = reinterpret_cast<const uint8_t*>(module);
  auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  return reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
}

// Compares by subtraction, so a huge `bytes` cannot wrap: at offset 0x4000 of 0x5000, at most
// 0x1000 pass.
bool module_contains(HMODULE module, const void* address, size_t bytes) {
  if (module == nullptr) return false;
  uintptr_t base = reinterpret_cast<uintptr_t>(module);
  uintptr_t size = nt_headers(module)->OptionalHeader.SizeOfImage;
  uintptr_t a = reinterpret_cast<uintptr_t>(address);
  return a >= base && a - base <= size && bytes <= size - (a - base);
}

}  // namespace host
