// Loading and checking a plug-in (being written).
#include "host.h"
