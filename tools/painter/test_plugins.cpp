// The test plug-in's background: a small framed panel, enough to check loading and drawing.
#include "painter.h"

namespace {
painter::RegisterGroup group("test", [](const std::string& root) {
  painter::Canvas c(20, 10);
  cairo_t* cr = c.cr();
  painter::rgb(cr, 40, 60, 90);
  cairo_rectangle(cr, 2, 2, 16, 6);
  cairo_fill(cr);
  painter::rgb(cr, 230, 230, 230);
  cairo_rectangle(cr, 2.5, 2.5, 15, 5);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  c.write_bmp(painter::make_dir(root, "tests/plugins/resources") + "/background.bmp");
});
}  // namespace

// The value test plug-in: flat pictures set pixel by pixel, so that a test can tell exactly
// where the host drew each element. Pure black marks what the host must leave undrawn.
namespace {
void fill(painter::Canvas& c, unsigned rgb) {
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) c.set_pixel(x, y, rgb);
}

painter::RegisterGroup values_group("test_values", [](const std::string& root) {
  std::string dir = painter::make_dir(root, "tests/plugins/resources");
  painter::Canvas background(32, 32);
  fill(background, 0x303030);
  background.write_bmp(dir + "/values_background.bmp");

  // A needle pointing right from its pivot at (1, 1): one red row on black.
  painter::Canvas needle(12, 3);
  for (int x = 0; x < 12; ++x) needle.set_pixel(x, 1, 0xFF0000);
  needle.write_bmp(dir + "/values_needle.bmp");

  // The icon's two pictures, each with a black top-left pixel.
  for (int picture = 0; picture < 2; ++picture) {
    painter::Canvas icon(4, 4);
    fill(icon, picture == 0 ? 0x00FF00 : 0x0000FF);
    icon.set_pixel(0, 0, 0x000000);
    icon.write_bmp(dir + "/values_icon" + std::to_string(picture) + ".bmp");
  }

  painter::Canvas slider(3, 3);
  fill(slider, 0xFFFF00);
  slider.write_bmp(dir + "/values_slider.bmp");
});
}  // namespace
