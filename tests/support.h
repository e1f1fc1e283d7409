// What every test program shares: where the built plug-ins are, and running the gauge_host
// program.
#pragma once

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/basics.h"

// The built plug-in <name>.gau.
inline std::string plugin_path(const std::string& name) { return std::string(GAUGE_DIR) + "/" + name + ".gau"; }

// The names of every built plug-in (the .gau files of the plug-in folder, without extension).
inline std::vector<std::string> built_plugins() {
  std::vector<std::string> out;
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA((host::windows_path(GAUGE_DIR) + "\\*.gau").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return out;
  do out.push_back(std::string(found.cFileName).substr(0, std::strlen(found.cFileName) - 4));
  while (FindNextFileA(h, &found));
  FindClose(h);
  return out;
}

// The test-only plug-in <name>.gau.
inline std::string test_plugin_path(const std::string& name) {
  return std::string(TEST_PLUGIN_DIR) + "/" + name + ".gau";
}

// What a run of the gauge_host program printed, and its exit status.
struct Output {
  int status;
  std::string text;  // stdout and stderr
};

// Runs the built gauge_host program with the arguments (a command line, quoted as need be).
inline Output gauge_host(const std::string& arguments) {
  std::string exe = host::windows_path(std::string(GAUGE_DIR) + "/../host/gauge_host.exe");
  std::string command = "\"\"" + exe + "\" " + arguments + " 2>&1\"";
  FILE* pipe = _popen(command.c_str(), "r");
  if (pipe == nullptr) return {-1, "cannot start " + exe};
  Output out{0, ""};
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.text.append(buffer, n);
  out.status = _pclose(pipe);
  return out;
}

// A path as one argument of a gauge_host command line.
inline std::string quoted(const std::string& path) { return "\"" + host::windows_path(path) + "\""; }
