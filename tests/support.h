// What every test program shares: where the built plug-ins are.
#pragma once

#include <string>

// The built plug-in <name>.gau.
inline std::string plugin_path(const std::string& name) { return std::string(GAUGE_DIR) + "/" + name + ".gau"; }

// The test-only plug-in <name>.gau.
inline std::string test_plugin_path(const std::string& name) {
  return std::string(TEST_PLUGIN_DIR) + "/" + name + ".gau";
}
