// The command line of `gauge_host run`: its actions, parsed before the plug-in is loaded so
// that bad usage runs nothing.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/tables.h"

namespace gauge_host {

// Bad usage: gauge_host prints the message and exits with status 2.
struct Usage {
  std::string message;
};

struct Action {
  enum Kind { set, phase, all_phases, service, result, value, click, drag, render } kind = set;
  uint32_t id = 0;      // variable id, phase argument, service id, or the result
  double number = 0;    // the variable's value
  host::Phase phase_value = host::Phase::query;
  std::string text;     // the entry of --result, the file of --render
  std::vector<std::pair<int, int>> points;
};

// The actions of args[first ...]; throws Usage.
std::vector<Action> parse_actions(const std::vector<std::string>& args, size_t first);

}  // namespace gauge_host
