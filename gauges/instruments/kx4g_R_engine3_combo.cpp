// kx4g_R_engine3_combo: the right engine's fuel pressure, oil pressure and oil temperature.
constexpr const char combo_gauge_name[] = "kx4g_R_engine3_combo";
constexpr unsigned fuel_press_variable = 900;
constexpr unsigned oil_press_variable = 572;
constexpr unsigned oil_temp_variable = 571;

#include "combo_gauge.h"
