// What every test program shares: where the built plug-ins are.
#pragma once

#include <string>

// The built plug-in <name>.gau.
inline std::string plugin_path(const std::string& name) { return std::string(GAUGE_DIR) + "/" + name + ".gau"; }
