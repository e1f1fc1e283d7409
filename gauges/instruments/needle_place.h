// Where a needle turns and the two points of its table, as plain constant data. The plug-in's
// needle records and the painter's dials both read these numbers, so that every table point
// lies on the painted mark named for it. No frame header is included: the painter is a native
// program that shares only this data.
#pragma once

// One point of a needle's table: the gauge pixel the needle points at when it shows `value`.
struct TablePoint {
  int x;
  int y;
  double value;
};

struct NeedlePlace {
  int position_x;      // the pivot on the background, gauge pixels
  int position_y;
  int offset_x;        // the pivot inside the needle picture
  int offset_y;
  TablePoint entry[2]; // the needle's table: low end of the scale, then the far end
  double reading[2];   // what the painted scale reads at each table point
};
