#include "draw.h"

#include <cmath>

#include "basics.h"

namespace host {

namespace {

// Degrees in [0, 360).
double normal(double degrees) {
  double d = std::fmod(degrees, 360.0);
  if (d < 0) d += 360.0;
  if (d >= 360.0) d -= 360.0;
  return d;
}

void put(Image& canvas, int x, int y, const uint8_t* rgb) {
  if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) return;
  uint8_t* p = &canvas.rgb[(static_cast<size_t>(y) * canvas.width + x) * 3];
  p[0] = rgb[0];
  p[1] = rgb[1];
  p[2] = rgb[2];
}

bool black(const uint8_t* rgb) { return rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 0; }

const uint8_t* at(const Bitmap& picture, int x, int y) {
  return &picture.rgb[(static_cast<size_t>(y) * picture.width + x) * 3];
}

// The background: drawn whole, black included.
void draw_whole(Image& canvas, const Bitmap& picture, int left, int top) {
  for (int y = 0; y < picture.rows(); ++y)
    for (int x = 0; x < picture.width; ++x) put(canvas, left + x, top + y, at(picture, x, y));
}

// A picture at a canvas position; its pure black pixels are not drawn.
void draw_picture(Image& canvas, const Bitmap& picture, int64_t left, int64_t top) {
  for (int y = 0; y < picture.rows(); ++y) {
    int64_t cy = top + y;
    if (cy < 0 || cy >= canvas.height) continue;
    for (int x = 0; x < picture.width; ++x) {
      int64_t cx = left + x;
      if (cx < 0 || cx >= canvas.width) continue;
      const uint8_t* p = at(picture, x, y);
      if (!black(p)) put(canvas, static_cast<int>(cx), static_cast<int>(cy), p);
    }
  }
}

// The colour a turned picture shows at picture point (u, v), sampled bilinearly from the
// non-black pixels around it; false when less than half the weight is non-black.
bool sample(const Bitmap& picture, double u, double v, uint8_t out[3]) {
  double u0 = std::floor(u), v0 = std::floor(v);
  if (u0 < -1 || v0 < -1 || u0 >= picture.width || v0 >= picture.rows()) return false;
  double fu = u - u0, fv = v - v0;
  double weight = 0, sum[3] = {0, 0, 0};
  for (int j = 0; j < 2; ++j) {
    for (int i = 0; i < 2; ++i) {
      int su = static_cast<int>(u0) + i, sv = static_cast<int>(v0) + j;
      if (su < 0 || sv < 0 || su >= picture.width || sv >= picture.rows()) continue;
      const uint8_t* p = at(picture, su, sv);
      if (black(p)) continue;
      double w = (i ? fu : 1 - fu) * (j ? fv : 1 - fv);
      weight += w;
      for (int k = 0; k < 3; ++k) sum[k] += w * p[k];
    }
  }
  if (weight < 0.5) return false;
  for (int k = 0; k < 3; ++k) out[k] = static_cast<uint8_t>(std::lround(std::fmin(255.0, sum[k] / weight)));
  return true;
}

// A needle picture turned by `degrees` (clockwise on screen) about its pivot, the pivot placed
// on (px, py): each canvas pixel is mapped back into the picture and sampled there.
void draw_turned(Image& canvas, const Bitmap& picture, double pivot_x, double pivot_y, double px, double py,
                 double degrees) {
  double r = degrees * PI / 180.0;
  double c = std::cos(r), s = std::sin(r);
  for (int y = 0; y < canvas.height; ++y) {
    for (int x = 0; x < canvas.width; ++x) {
      double dx = x - px, dy = y - py;
      uint8_t colour[3];
      if (sample(picture, pivot_x + c * dx + s * dy, pivot_y - s * dx + c * dy, colour)) put(canvas, x, y, colour);
    }
  }
}

// How far the canvas reaches past the root picture for the root's position: as far as the
// position, up to MAX_CANVAS_MARGIN pixels; a root left of or above 0,0 adds nothing.
constexpr int MAX_CANVAS_MARGIN = 4096;
int canvas_margin(int32_t position) {
  if (position <= 0) return 0;
  return position > MAX_CANVAS_MARGIN ? MAX_CANVAS_MARGIN : position;
}

void draw_element(Image& canvas, const Element& element, const ElementState& state, const PictureSource& picture) {
  const ElementHeader* e = element.record;
  switch (e->kind) {
    case KIND_STATIC_IMAGE: draw_picture(canvas, picture(e->bitmap_id), e->position_x, e->position_y); break;
    case KIND_NEEDLE:
      draw_turned(canvas, picture(e->bitmap_id), e->offset_x, e->offset_y, e->position_x, e->position_y,
                  needle_angle(element, state.value));
      break;
    case KIND_SLIDER:
      draw_picture(canvas, picture(e->bitmap_id), e->position_x + slider_offset(state.x_value, element.x_scale),
                   e->position_y + slider_offset(state.value, element.y_scale));
      break;
    case KIND_ICON:
      draw_picture(canvas, picture(e->bitmap_id + icon_picture(state.value, element.picture_count)), e->position_x,
                   e->position_y);
      break;
  }
}

}  // namespace

double needle_angle(int pivot_x, int pivot_y, std::span<const NonlinearityEntry> t, double value) {
  size_t count = t.size();
  auto angle = [&](size_t i) {
    return normal(std::atan2(t[i].y - double(pivot_y), t[i].x - double(pivot_x)) * 180.0 / PI);
  };
  if (std::isnan(value) || count == 0) return count ? angle(0) : 0.0;
  // A negative table value only says which way the scale runs; a value below the first
  // magnitude stops at the first point, as the ammeter's needle does for a discharge.
  if (value <= std::fabs(t[0].value)) return angle(0);
  if (value >= std::fabs(t[count - 1].value)) return angle(count - 1);
  for (size_t i = 0; i + 1 < count; ++i) {
    double low = std::fabs(t[i].value);
    double high = std::fabs(t[i + 1].value);
    if (value > high || high <= low) continue;
    double fraction = (value - low) / (high - low);
    double delta = std::fmod(angle(i + 1) - angle(i), 360.0);
    if (t[i + 1].value >= 0) {
      if (delta <= 0) delta += 360.0;  // clockwise: (0, 360]
    } else {
      if (delta >= 0) delta -= 360.0;  // counter-clockwise: [-360, 0)
    }
    return normal(angle(i) + fraction * delta);
  }
  return angle(count - 1);
}

double needle_angle(const Element& needle, double value) {
  return needle_angle(needle.record->position_x, needle.record->position_y, needle.table, value);
}

int icon_picture(double value, uint32_t picture_count) {
  if (std::isnan(value) || picture_count == 0) return 0;
  double r = std::round(value);
  if (r <= 0) return 0;
  if (r >= double(picture_count - 1)) return static_cast<int>(picture_count - 1);
  return static_cast<int>(r);
}

int64_t slider_offset(double value, double scale) {
  double d = value * scale;
  if (std::isnan(d)) return 0;
  if (d > 1e6) return 1000000;
  if (d < -1e6) return -1000000;
  return std::llround(d);
}

Image draw_gauge(std::span<const Element> elements, std::span<const ElementState> states,
                 const PictureSource& picture) {
  Image canvas;
  if (elements.empty()) return canvas;
  const ElementHeader* root = elements[0].record;
  const Bitmap& background = picture(root->bitmap_id);
  // The canvas runs from gauge pixel 0,0 to the root picture's far corner: a root placed right
  // of or below 0,0 (the flap position indicator's dial lies at 9,0) is drawn whole.
  canvas.width = background.width + canvas_margin(root->position_x);
  canvas.height = background.rows() + canvas_margin(root->position_y);
  canvas.rgb.assign(static_cast<size_t>(canvas.width) * canvas.height * 3, 0);
  for (size_t i = 0; i < elements.size() && i < states.size(); ++i) {
    if (!states[i].shown) continue;
    if (i == 0 && root->kind == KIND_STATIC_IMAGE)
      draw_whole(canvas, background, root->position_x, root->position_y);
    else
      draw_element(canvas, elements[i], states[i], picture);
  }
  return canvas;
}

}  // namespace host
