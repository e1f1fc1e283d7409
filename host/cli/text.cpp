/*
 * Writes doubles and words as text: number() raises the precision until the text reads back equal,
 * and word_text() subtracts the module's base from addresses inside it.
 */
#include "text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "host/basics.h"

namespace gauge_host {

std::string number(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  char t[40];
  // Without this case 100000 would come out of the loop below as "1e+05"; 0.1 goes on to the loop
  // and stops at precision 1.
  if (v == std::trunc(v) && std::fabs(v) < 1e15) {
    std::snprintf(t, sizeof t, "%.0f", v);
    return t;
  }
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(t, sizeof t, "%.*g", precision, v);
    if (std::strtod(t, nullptr) == v) return t;
  }
  std::snprintf(t, sizeof t, "%.17g", v);
  return t;
}

std::string word_text(const host::Plugin& plugin, uint32_t word) {
  const void* p = reinterpret_cast<const void*>(static_cast<uintptr_t>(word));
  if (word == 0 || !plugin.contains(p, 1)) return host::hex(word);
  std::string text("+");
  return text.append(host::hex(word - host::word(plugin.module())));
}

std::string offset_text(const host::Plugin& plugin, const void* address) {
  if (address == nullptr) return "0";
  return word_text(plugin, host::word(address));
}

}  // namespace gauge_host
