// The error our host raises when a plug-in's own code fails while it runs: a fault caught inside
// a call into the plug-in (an access violation, an illegal instruction, a wrong calling
// convention), or a word of the service table that is no entry. It is raised after the call has
// returned to our host, never through plug-in code.
#pragma once

#include <stdexcept>
#include <string>

namespace host {

struct GaugeFault : std::runtime_error {
  // `line` is the whole message, e.g. "gauge fault: GaugeHeader.initialize at +0x1034: access
  // violation reading 0x00000060"; `status` the exit status gauge_host ends with (guard.h).
  GaugeFault(const std::string& line, int status) : std::runtime_error(line), status(status) {}
  int status;
};

}  // namespace host
