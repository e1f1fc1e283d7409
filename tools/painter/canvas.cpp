/*
 * Draws pictures with cairo on 32-bit memory surfaces and saves them as 24-bit BMP files. A Canvas
 * owns its surface and drawing context, while the free functions set colours, fill shapes and
 * centre text on a context handed to them. Font faces are opened through FreeType on first use and
 * kept in a cache. Paint functions register by name in one list, and the directory helpers create
 * the output folders they name.
 */
#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <stdexcept>

#include "painter.h"

namespace painter {

namespace {
const char* face_file(Face face) {
  switch (face) {
    case Face::sans: return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    case Face::sans_bold: return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  }
  return nullptr;
}

// Both writers emit the low byte first, as BMP needs, whatever the machine's byte order.
void put16(std::FILE* f, uint16_t v) { std::fputc(v & 0xFF, f), std::fputc(v >> 8, f); }
void put32(std::FILE* f, uint32_t v) {
  for (int i = 0; i < 4; ++i) std::fputc((v >> (8 * i)) & 0xFF, f);
}
}  // namespace

// The cache keeps each face for the rest of the run, so callers borrow the pointer and must not
// destroy it. The FT_Face stays open because cairo's face goes on using it.
cairo_font_face_t* font(Face face) {
  static FT_Library library = nullptr;
  static std::map<Face, cairo_font_face_t*> faces;
  if (!library && FT_Init_FreeType(&library)) throw std::runtime_error("painter: FreeType failed to start");
  auto it = faces.find(face);
  if (it != faces.end()) return it->second;
  FT_Face ft = nullptr;
  if (FT_New_Face(library, face_file(face), 0, &ft))
    throw std::runtime_error(std::string("painter: cannot open font ") + face_file(face) +
                             " (install fonts-dejavu-core)");
  cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(ft, 0);
  faces[face] = cf;
  return cf;
}

Canvas::Canvas(int width, int height)
    : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)),
      width_(width),
      height_(height) {
  // Fixed font rendering, so that output does not depend on the machine's font settings.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr_, options);
  cairo_font_options_destroy(options);
}

Canvas::~Canvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

// Flushing first brings pending drawing into the memory read here. The stride is in bytes, and x
// and y must lie inside the surface, as they are not checked.
unsigned Canvas::pixel(int x, int y) const {
  cairo_surface_flush(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  int stride = cairo_image_surface_get_stride(surface_);
  uint32_t argb = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
  // Premultiplied colour over black is the colour components as stored.
  return argb & 0xFFFFFF;
}

void Canvas::set_pixel(int x, int y, unsigned rgb) {
  cairo_surface_flush(surface_);
  unsigned char* data = cairo_image_surface_get_data(surface_);
  int stride = cairo_image_surface_get_stride(surface_);
  *reinterpret_cast<uint32_t*>(data + y * stride + x * 4) = 0xFF000000u | (rgb & 0xFFFFFF);
  // Tells cairo that its pixels changed outside its own drawing calls.
  cairo_surface_mark_dirty(surface_);
}

void Canvas::write_bmp(const std::string& path) const {
  cairo_surface_flush(surface_);
  // BMP rows are padded to a multiple of 4 bytes: a width of 155 gives 465 bytes, padded to 468.
  const int row = (width_ * 3 + 3) / 4 * 4;
  const uint32_t image_size = static_cast<uint32_t>(row * height_);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("painter: cannot write " + path);
  // File header, then a 40-byte info header: one plane, 24 bits, no compression, no palette.
  std::fputc('B', f), std::fputc('M', f);
  put32(f, 14 + 40 + image_size), put16(f, 0), put16(f, 0), put32(f, 14 + 40);
  put32(f, 40), put32(f, width_), put32(f, height_), put16(f, 1), put16(f, 24);
  put32(f, 0), put32(f, image_size), put32(f, 2835), put32(f, 2835), put32(f, 0), put32(f, 0);
  // The positive height in the header means bottom-up rows, so the last one is written first.
  for (int y = height_ - 1; y >= 0; --y) {
    int written = 0;
    for (int x = 0; x < width_; ++x) {
      unsigned p = pixel(x, y);
      std::fputc(p & 0xFF, f), std::fputc((p >> 8) & 0xFF, f), std::fputc((p >> 16) & 0xFF, f);
      written += 3;
    }
    for (; written < row; ++written) std::fputc(0, f);
  }
  // Closing writes out what is still buffered, so a write error may first appear here.
  if (std::fclose(f) != 0) throw std::runtime_error("painter: cannot write " + path);
}

void rgb(cairo_t* cr, int r, int g, int b, double alpha) {
  cairo_set_source_rgba(cr, r / 255.0, g / 255.0, b / 255.0, alpha);
}

// Takes over the caller's reference to the pattern. With preserve the path survives, for instance
// for a stroke.
void fill_with(cairo_t* cr, cairo_pattern_t* p, bool preserve) {
  cairo_set_source(cr, p);
  preserve ? cairo_fill_preserve(cr) : cairo_fill(cr);
  cairo_pattern_destroy(p);
}

void text_centred(cairo_t* cr, const std::string& text, double x, double y, double size, Face face) {
  cairo_set_font_face(cr, font(face));
  cairo_set_font_size(cr, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, text.c_str(), &e);
  // Centres the inked box, not the advance: for x 50, bearing 1 and width 20 the origin is 39, so
  // the ink spans 40 to 60.
  cairo_move_to(cr, x - e.x_bearing - e.width / 2, y - e.y_bearing - e.height / 2);
  cairo_show_text(cr, text.c_str());
}

// Being built on the first call, the list is ready for registrations during static initialisation,
// in whatever order they run.
std::vector<Group>& groups() {
  static std::vector<Group> all;
  return all;
}

RegisterGroup::RegisterGroup(const char* name, std::function<void(const std::string&)> paint) {
  groups().push_back({name, std::move(paint)});
}

std::string make_dir(const std::string& root, const std::string& relative) {
  std::string dir = root;
  ::mkdir(dir.c_str(), 0755);
  size_t start = 0;
  // For "a/b" this makes root/a, then root/a/b. Existing folders do no harm, since mkdir's result
  // is ignored.
  while (start <= relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    dir.push_back('/');
    dir.append(relative, start, end - start);
    ::mkdir(dir.c_str(), 0755);
    start = end + 1;
  }
  return dir;
}

std::string plugin_dir(const std::string& root, const std::string& plugin) {
  return make_dir(root, "resources/" + plugin);
}

}  // namespace painter
