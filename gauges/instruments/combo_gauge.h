// The three-needle engine gauge, one design for both engines: fuel pressure, oil pressure and
// oil temperature, each shown unchanged, over the needle places of combo_table.h. Each
// plug-in's source defines its row, `combo_row`, and then includes combo_gauge_records.h, which
// holds the records built from it.
#pragma once

#include "combo_table.h"
#include "needle.h"

struct ComboRow {
  const char* name = nullptr;        // gauge name, the plug-in's file name without .gau
  uint32_t fuel_press_variable = 0;  // the host variables the three needles show
  uint32_t oil_press_variable = 0;
  uint32_t oil_temp_variable = 0;
};
