// The one error a plug-in's file, records or resources raise in our host.
#pragma once

#include <stdexcept>

namespace host {

// A file that is not a plug-in, a plug-in whose records fail a check, or a bitmap resource
// that is missing or broken. what() is one line that names the record and field at fault,
// e.g. "GaugeHeader.root_cell: points outside the module".
struct LoadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace host
