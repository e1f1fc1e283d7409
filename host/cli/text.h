// How gauge_host writes numbers and words.
#pragma once

#include <cstdint>
#include <string>

#include "host/plugin.h"

namespace gauge_host {

// A double as the shortest text that reads back as the same value: whole numbers without a
// point, "nan", "inf", "-inf".
std::string number(double value);

// A word as text: an address inside the module as its offset from the module's base ("+0x2340",
// the same in every run), 0 as "0x0", any other word in hex.
std::string word_text(const host::Plugin& plugin, uint32_t word);
// An address the same way, 0 as "0".
std::string offset_text(const host::Plugin& plugin, const void* address);

}  // namespace gauge_host
