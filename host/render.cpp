// Drawing a gauge's element tree into an image at the current variable values.
#include <cmath>
#include <cstdio>
#include <map>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "host.h"

namespace host {

namespace {

// The resource language of a gauge's pictures.
uint16_t picture_language(const v800::GaugeHeader*) { return LANGUAGE_EN_US; }

void put(Image& canvas, int x, int y, const uint8_t* rgb) {
  if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) return;
  uint8_t* p = &canvas.rgb[(static_cast<size_t>(y) * canvas.width + x) * 3];
  p[0] = rgb[0];
  p[1] = rgb[1];
  p[2] = rgb[2];
}

bool black(const uint8_t* rgb) { return rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 0; }

// A picture at a canvas position; its pure black pixels are not drawn.
void draw_picture(Image& canvas, const Bitmap& picture, int64_t left, int64_t top) {
  for (int y = 0; y < picture.rows(); ++y) {
    int64_t cy = top + y;
    if (cy < 0 || cy >= canvas.height) continue;
    for (int x = 0; x < picture.width; ++x) {
      int64_t cx = left + x;
      if (cx < 0 || cx >= canvas.width) continue;
      const uint8_t* p = &picture.rgb[(static_cast<size_t>(y) * picture.width + x) * 3];
      if (!black(p)) put(canvas, static_cast<int>(cx), static_cast<int>(cy), p);
    }
  }
}

// A needle picture turned by `degrees` (clockwise on screen) about its pivot, the pivot placed
// on (px, py). Each canvas pixel is mapped back into the picture and sampled bilinearly from
// the non-black pixels around it; it is drawn when at least half the weight is non-black.
void draw_turned(Image& canvas, const Bitmap& picture, double pivot_x, double pivot_y, double px, double py,
                 double degrees) {
  double r = degrees * 3.14159265358979323846 / 180.0;
  double c = std::cos(r), s = std::sin(r);
  for (int y = 0; y < canvas.height; ++y) {
    for (int x = 0; x < canvas.width; ++x) {
      double dx = x - px, dy = y - py;
      double u = pivot_x + c * dx + s * dy;
      double v = pivot_y - s * dx + c * dy;
      double u0 = std::floor(u), v0 = std::floor(v);
      if (u0 < -1 || v0 < -1 || u0 >= picture.width || v0 >= picture.rows()) continue;
      double fu = u - u0, fv = v - v0;
      double weight = 0, sum[3] = {0, 0, 0};
      for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < 2; ++i) {
          int su = static_cast<int>(u0) + i, sv = static_cast<int>(v0) + j;
          if (su < 0 || sv < 0 || su >= picture.width || sv >= picture.rows()) continue;
          const uint8_t* p = &picture.rgb[(static_cast<size_t>(sv) * picture.width + su) * 3];
          if (black(p)) continue;
          double w = (i ? fu : 1 - fu) * (j ? fv : 1 - fv);
          weight += w;
          for (int k = 0; k < 3; ++k) sum[k] += w * p[k];
        }
      }
      if (weight < 0.5) continue;
      uint8_t out[3];
      for (int k = 0; k < 3; ++k) out[k] = static_cast<uint8_t>(std::lround(std::fmin(255.0, sum[k] / weight)));
      put(canvas, x, y, out);
    }
  }
}

// A slider's offset in whole pixels; a value that gives no number leaves the picture in place.
int64_t pixels(double value, double scale) {
  double d = value * scale;
  if (std::isnan(d)) return 0;
  if (d > 1e6) return 1000000;
  if (d < -1e6) return -1000000;
  return std::llround(d);
}

}  // namespace

uint32_t Image::pixel(int x, int y) const {
  const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
  return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

void Image::write_png(const std::string& path) const {
  if (width <= 0 || height <= 0) throw std::runtime_error(path + ": nothing to write (empty image)");
  std::string file = windows_path(path);
  if (!stbi_write_png(file.c_str(), width, height, 3, rgb.data(), width * 3))
    throw std::runtime_error(path + ": cannot write the PNG file");
}

Image Host::render() {
  v800::GaugeHeader* header = plugin_.header();
  uint16_t language = picture_language(header);
  ElementHeader* root = plugin_.root();
  std::map<uint32_t, Bitmap> pictures;
  auto picture = [&](uint32_t id) -> const Bitmap& {
    auto it = pictures.find(id);
    if (it == pictures.end()) it = pictures.emplace(id, plugin_.bitmap(id, language)).first;
    return it->second;
  };

  const Bitmap& background = picture(root->bitmap_id);
  Image canvas;
  canvas.width = background.width;
  canvas.height = background.rows();
  canvas.rgb.assign(static_cast<size_t>(canvas.width) * canvas.height * 3, 0);

  for (ElementHeader* e : plugin_.elements()) {
    if (e->draw_flags & DRAW_FLAG_SUPPRESS) continue;
    switch (e->kind) {
      case KIND_STATIC_IMAGE: {
        const Bitmap& b = picture(e->bitmap_id);
        if (e == root) {
          // The base: drawn whole, black included.
          for (int y = 0; y < b.rows(); ++y)
            for (int x = 0; x < b.width; ++x)
              put(canvas, e->position_x + x, e->position_y + y, &b.rgb[(static_cast<size_t>(y) * b.width + x) * 3]);
        } else {
          draw_picture(canvas, b, e->position_x, e->position_y);
        }
        break;
      }
      case KIND_NEEDLE: {
        auto* n = reinterpret_cast<v800::NeedleElement*>(e);
        double degrees = needle_angle(n, value(e));
        draw_turned(canvas, picture(e->bitmap_id), e->offset_x, e->offset_y, e->position_x, e->position_y, degrees);
        break;
      }
      case KIND_SLIDER: {
        auto* s = reinterpret_cast<v800::SliderElement*>(e);
        int64_t dx = pixels(slider_x(s), s->x_scale);
        int64_t dy = pixels(slider_y(s), s->y_scale);
        draw_picture(canvas, picture(e->bitmap_id), e->position_x + dx, e->position_y + dy);
        break;
      }
      case KIND_ICON: {
        auto* i = reinterpret_cast<v800::IconElement*>(e);
        int index = icon_picture(value(e), i->picture_count);
        draw_picture(canvas, picture(e->bitmap_id + index), e->position_x, e->position_y);
        break;
      }
    }
  }
  return canvas;
}

}  // namespace host
