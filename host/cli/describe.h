// `gauge_host describe`: a plug-in's records as a tree.
#pragma once

#include "host/plugin.h"

namespace gauge_host {

// Prints the exported ImportTable and Linkage, the gauge header with its routines (as offsets
// into the module), every element under its parent, the area list and the bitmap resources.
void describe(const host::Plugin& plugin);

}  // namespace gauge_host
