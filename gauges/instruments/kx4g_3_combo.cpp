// kx4g_3_combo: the left engine's fuel pressure, oil pressure and oil temperature.
constexpr const char combo_gauge_name[] = "kx4g_3_combo";
constexpr unsigned fuel_press_variable = 899;
constexpr unsigned oil_press_variable = 562;
constexpr unsigned oil_temp_variable = 561;

#include "combo_gauge.h"
