// Our stand-in host: loads a real plug-in through the Windows loader and checks its records
// (plugin.h, check.h), hands it a panel service table and drives its phases, callbacks, clicks
// and drags (session.h), and draws its element tree (draw.h). This header brings them all.
#pragma once

#include "basics.h"
#include "bitmap.h"
#include "draw.h"
#include "image.h"
#include "load_error.h"
#include "loaded_gauge.h"
#include "module.h"
#include "plugin.h"
#include "session.h"
#include "tables.h"
