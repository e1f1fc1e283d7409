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
