// kx4g_gen1: the left generator switch, on 68 x 125 pictures: the only switch that clamps
// its value.
#include "switch_gauge.h"

extern "C" {

// Clamps the variable to 0..1. The upper bound is tested first; a value that is not >= 0 (below
// 0, or NaN) becomes 0. Values in between, the bounds themselves and -0.0 pass unchanged.
double GAUGE_CALL generator1_switch_value(ElementHeader* element) {
  double v = reinterpret_cast<VariableElement*>(element)->variable.value;
  if (v > 1.0) v = 1.0;
  if (!(v >= 0.0)) v = 0.0;
  return v;
}

}  // extern "C"

constexpr SwitchRow switch_row = {
    .name = "kx4g_gen1",
    .variable = 565,
    .key_event = 0x1033B,  // 66363
    .icon = {.x = 0, .y = 0},
    .area = {.x = 4, .y = 0, .width = 58, .height = 117},  // columns 4-61, rows 0-116
    .value_callback = generator1_switch_value,
};

#include "switch_gauge_records.h"
