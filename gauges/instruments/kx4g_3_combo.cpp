// kx4g_3_combo: the left engine's fuel pressure, oil pressure and oil temperature.
#include "combo_gauge.h"

constexpr ComboRow combo_row = {
    .name = "kx4g_3_combo",
    .fuel_press_variable = 899,
    .oil_press_variable = 562,
    .oil_temp_variable = 561,
};

#include "combo_gauge_records.h"
