// The slider's y value callback, linked only into plug-ins that have sliders.
#include "gauge.h"

extern "C" double GAUGE_CALL y_bound_value(ElementHeader* element) {
  return reinterpret_cast<SliderElement*>(element)->y_variable.value;
}
