// A loaded module's PE image, as the Windows loader mapped it.
#pragma once

#include <windows.h>

#include <cstddef>

namespace host {

// The module's PE headers (32-bit layout); `module` must be a loaded module.
const IMAGE_NT_HEADERS32* nt_headers(HMODULE module);

// Whether [address, address + bytes) lies inside the module's mapped image.
bool module_contains(HMODULE module, const void* address, size_t bytes);

}  // namespace host
