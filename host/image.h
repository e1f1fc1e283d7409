// A picture our host draws, and its PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // top row first, R G B
  uint32_t pixel(int x, int y) const;  // 0xRRGGBB
  void write_png(const std::string& path) const;  // throws std::runtime_error on failure
};

}  // namespace host
