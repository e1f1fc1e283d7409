// The painter's drawing surface and helpers. Pictures are drawn with cairo on a transparent
// canvas and written as 24-bit bitmaps, or as 8-bit bitmaps with a palette of their own, whose
// unpainted pixels are pure black.
#pragma once

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

namespace painter {

constexpr double PI = 3.14159265358979323846;

// The DejaVu faces of Debian's fonts-dejavu-core, loaded from their files.
enum class Face { sans, sans_bold };
cairo_font_face_t* font(Face face);

class Canvas {
 public:
  Canvas(int width, int height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  cairo_t* cr() const { return cr_; }
  int width() const { return width_; }
  int height() const { return height_; }

  // Writes an uncompressed 24-bit bitmap file: 40-byte info header, bottom-up rows, no palette.
  // Each pixel is the painted colour over pure black.
  void write_bmp(const std::string& path) const;
  // Writes an uncompressed 8-bit bitmap: 40-byte info header, a palette of 256 entries of the
  // picture's own, bottom-up rows. Pure black and the colours in `exact` (0xRRGGBB) keep exact
  // entries; every other colour takes its nearest entry of the reduced palette.
  void write_bmp8(const std::string& path, const std::vector<unsigned>& exact = {}) const;

  // Reads back a pixel as 0xRRGGBB (over black).
  unsigned pixel(int x, int y) const;
  // Sets a pixel exactly, no anti-aliasing.
  void set_pixel(int x, int y, unsigned rgb);

 private:
  cairo_surface_t* surface_;
  cairo_t* cr_;
  int width_;
  int height_;
};

// Sets the source colour from 8-bit components.
void rgb(cairo_t* cr, int r, int g, int b, double alpha = 1.0);
// Fills the current path with the pattern (keeping the path when `preserve`) and releases it.
void fill_with(cairo_t* cr, cairo_pattern_t* p, bool preserve = false);
// Draws text centred on x, y (its ink box's centre) in the given face and size.
void text_centred(cairo_t* cr, const std::string& text, double x, double y, double size, Face face = Face::sans_bold);

// One group of pictures: paints every bitmap of its plug-ins below the output root `root`,
// which mirrors the project's tree (root/resources/<plug-in>/...).
struct Group {
  const char* name;
  std::function<void(const std::string& root)> paint;
};
std::vector<Group>& groups();
// Registers a group at start-up (one per source file).
struct RegisterGroup {
  RegisterGroup(const char* name, std::function<void(const std::string&)> paint);
};

// Creates root/resources/<plugin>/ and returns its path.
std::string plugin_dir(const std::string& root, const std::string& plugin);
// Creates root/<relative>/ (every level) and returns its path.
std::string make_dir(const std::string& root, const std::string& relative);

}  // namespace painter
