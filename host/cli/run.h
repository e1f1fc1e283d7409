// `gauge_host run`: drives a session through the actions in order, printing what each did.
#pragma once

#include <vector>

#include "actions.h"
#include "host/session.h"

namespace gauge_host {

// Performs the actions and prints, for each, every host entry the gauge called
// (entry(arguments) -> result), the key events it fired and the handlers it reached.
void run(host::Host& session, const std::vector<Action>& actions);

}  // namespace gauge_host
