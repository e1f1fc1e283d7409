/*
 * Reads single pixels of a host picture as packed colours and saves the whole picture as a PNG
 * through stb_image_write.
 */
#include "image.h"

#include <stdexcept>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "basics.h"

namespace host {

uint32_t Image::pixel(int x, int y) const {
  // Rows are packed without padding: in a 4-wide image, (1, 2) starts at byte 27.
  const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
  return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

void Image::write_png(const std::string& path) const {
  if (width <= 0 || height <= 0) throw std::runtime_error(path + ": nothing to write (empty image)");
  std::string file = windows_path(path);
  if (!stbi_write_png(file.c_str(), width, height, 3, rgb.data(), width * 3))
    throw std::runtime_error(path + ": cannot write the PNG file");
}

}  // namespace host
