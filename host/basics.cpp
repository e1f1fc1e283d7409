/*
 * Stateless helpers that format a word, scan bytes and rewrite Unix paths.
 */
#include "basics.h"

#include <cstdio>

namespace host {

std::string hex(uint32_t value) {
  // The longest text, 0xFFFFFFFF with its terminator, takes 11 bytes.
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
  return text;
}

bool all_zero(const void* address, size_t bytes) {
  const auto* b = static_cast<const uint8_t*>(address);
  // Zero bytes yield true.
  for (size_t i = 0; i < bytes; ++i)
    if (b[i] != 0) return false;
  return true;
}

std::string windows_path(const std::string& path) {
  // Other paths keep their slashes; /tmp/a becomes Z:\tmp\a.
  if (path.empty() || path[0] != '/') return path;
  std::string out = "Z:" + path;
  for (char& c : out)
    if (c == '/') c = '\\';
  return out;
}

}  // namespace host
