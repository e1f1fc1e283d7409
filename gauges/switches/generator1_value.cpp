// The left generator switch's value callback.
#include "switch_table.h"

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
