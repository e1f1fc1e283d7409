// Bitmap resources as a plug-in carries them (an info header, a palette for 8-bit pictures,
// pixel rows), decoded into pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {

struct Bitmap {
  uint32_t id = 0;
  uint16_t language = 0;
  size_t resource_size = 0;       // bytes of the resource (info header, palette, pixel rows)
  uint32_t header_size = 0;       // BITMAPINFOHEADER.biSize
  int32_t width = 0;
  int32_t height = 0;             // as stored: positive means bottom-up rows
  uint16_t planes = 0;
  uint16_t bit_count = 0;
  uint32_t compression = 0;
  uint32_t palette_entries = 0;   // colours in the palette (0 for 24-bit)
  std::vector<uint8_t> rgb;       // width x |height| pixels, top row first, R G B
  int rows() const { return height < 0 ? -height : height; }
  uint32_t pixel(int x, int y) const;  // 0xRRGGBB, top-left origin
};

// Decodes the `size` bytes of bitmap resource `id` in `language`: uncompressed, one plane,
// 24 bits, or 8 bits through a palette of at most 256 colours, top-down or bottom-up. Throws
// LoadError naming the bitmap ("bitmap 0x1100 (language 1033): ...") when the bytes are not
// such a bitmap or do not hold all its rows.
Bitmap decode_bitmap(const uint8_t* data, size_t size, uint32_t id, uint16_t language);

}  // namespace host
