/*
 * Turns an uncompressed 24-bit or 8-bit Windows bitmap resource into packed R G B bytes, top row
 * first. decode_bitmap runs two steps on one Bitmap: read_info copies and checks the header
 * fields, then read_pixels uses them to find the palette and the rows. The order matters, because
 * read_pixels relies on the width, height and palette limits without testing them again. A failure
 * in either step throws LoadError, so no half-filled Bitmap reaches the caller.
 */
#include "bitmap.h"

#include <windows.h>

#include <cstring>
#include <string>

#include "basics.h"
#include "file_check.h"
#include "load_error.h"

namespace host {

namespace {

// The bitmap checks' limit, so that no picture they pass is refused here.
constexpr int32_t MAX_BITMAP_SIDE = MAX_BITMAP_DIMENSION;

// The info header's fields, checked; `what` names the bitmap in errors.
void read_info(const uint8_t* data, size_t size, const std::string& what, Bitmap& b) {
  auto fail = [&](const std::string& message) { throw LoadError(what + ": " + message); };
  if (size < sizeof(BITMAPINFOHEADER)) fail("shorter than a BITMAPINFOHEADER");
  BITMAPINFOHEADER info;
  std::memcpy(&info, data, sizeof info);
  b.header_size = info.biSize;
  b.width = info.biWidth;
  b.height = info.biHeight;
  b.planes = info.biPlanes;
  b.bit_count = info.biBitCount;
  b.compression = info.biCompression;
  // A header longer than 40 bytes passes if it fits in the data; its extra bytes are skipped,
  // since the palette is looked for at header_size.
  if (info.biSize < sizeof(BITMAPINFOHEADER) || info.biSize > size)
    fail("info header size " + std::to_string(info.biSize) + " does not fit");
  if (info.biCompression != BI_RGB) fail("compressed (" + std::to_string(info.biCompression) + "), expected BI_RGB");
  if (info.biPlanes != 1) fail(std::to_string(info.biPlanes) + " planes, expected 1");
  if (info.biBitCount != 24 && info.biBitCount != 8)
    fail(std::to_string(info.biBitCount) + " bits per pixel, expected 24 or 8");
  // The lower bound on biHeight also keeps out INT32_MIN, which rows() could not negate.
  if (info.biWidth <= 0 || info.biWidth > MAX_BITMAP_SIDE || info.biHeight == 0 || info.biHeight > MAX_BITMAP_SIDE ||
      info.biHeight < -MAX_BITMAP_SIDE)
    fail("size " + std::to_string(info.biWidth) + " x " + std::to_string(info.biHeight) + " out of range");
  uint64_t palette = info.biClrUsed;
  // For 8 bits, 0 stands for the full palette. A 24-bit picture keeps a nonzero count, and
  // read_pixels skips that many 4-byte entries.
  if (info.biBitCount == 8 && palette == 0) palette = 256;
  if (palette > 256) fail(std::to_string(palette) + " palette entries");
  b.palette_entries = static_cast<uint32_t>(palette);
}

// The pixel rows, top row first, through the palette for 8-bit pictures.
void read_pixels(const uint8_t* data, size_t size, const std::string& what, Bitmap& b) {
  // Rows are padded to 4 bytes: 5 pixels of 24 bits make 120 bits, (120 + 31) / 32 = 4 words, so
  // 16 bytes.
  uint64_t stride = ((static_cast<uint64_t>(b.width) * b.bit_count + 31) / 32) * 4;
  uint64_t pixels_at = static_cast<uint64_t>(b.header_size) + uint64_t(b.palette_entries) * 4;
  uint64_t needed = pixels_at + stride * b.rows();
  if (needed > size)
    throw LoadError(what + ": needs " + std::to_string(needed) + " bytes, the resource holds " + std::to_string(size));
  const uint8_t* colours = data + b.header_size;
  int rows = b.rows();
  b.rgb.resize(static_cast<size_t>(b.width) * rows * 3);
  for (int y = 0; y < rows; ++y) {
    // With 3 bottom-up rows, output row 0 comes from stored row 2.
    int stored = b.height > 0 ? rows - 1 - y : y;
    const uint8_t* row = data + pixels_at + stride * stored;
    uint8_t* out = &b.rgb[static_cast<size_t>(y) * b.width * 3];
    for (int x = 0; x < b.width; ++x, out += 3) {
      const uint8_t* bgr;
      if (b.bit_count == 24) {
        bgr = row + x * 3;
      } else {
        uint8_t index = row[x];
        // Without this test a short palette would let pixel bytes be read as colours.
        if (index >= b.palette_entries)
          throw LoadError(what + ": pixel " + std::to_string(x) + "," + std::to_string(y) +
                          " indexes past the palette");
        bgr = colours + index * 4;
      }
      out[0] = bgr[2];
      out[1] = bgr[1];
      out[2] = bgr[0];
    }
  }
}

}  // namespace

Bitmap decode_bitmap(const uint8_t* data, size_t size, uint32_t id, uint16_t language) {
  std::string what = "bitmap " + hex(id) + " (language " + std::to_string(language) + ")";
  Bitmap b;
  b.id = id;
  b.language = language;
  b.resource_size = size;
  read_info(data, size, what, b);
  read_pixels(data, size, what, b);
  return b;
}

uint32_t Bitmap::pixel(int x, int y) const {
  // The caller keeps x and y inside the picture. With width 4, pixel(1, 2) starts at byte (2 * 4 +
  // 1) * 3 = 27.
  const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
  return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

}  // namespace host
