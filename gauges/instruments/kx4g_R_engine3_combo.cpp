// kx4g_R_engine3_combo: the right engine's fuel pressure, oil pressure and oil temperature.
#include "combo_gauge.h"

constexpr ComboRow combo_row = {
    .name = "kx4g_R_engine3_combo",
    .fuel_press_variable = 900,
    .oil_press_variable = 572,
    .oil_temp_variable = 571,
};

#include "combo_gauge_records.h"
