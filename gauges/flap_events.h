// The flap step key events, fired by the flap lever and by the flap position indicator. Both
// are fired with the value 0. Plain constants, so that gauges of either interface can use them.
#pragma once

#include <stdint.h>

inline constexpr uint32_t FLAPS_RAISE_STEP = 65759;  // 0x100DF
inline constexpr uint32_t FLAPS_LOWER_STEP = 65758;  // 0x100DE
static_assert(FLAPS_RAISE_STEP == 0x100DF && FLAPS_LOWER_STEP == 0x100DE);
