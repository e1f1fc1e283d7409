/*
 * Finds a gauge's element by its record's address, and turns a run of mouse areas closed by an end
 * record into pointers.
 */
#include "loaded_gauge.h"

namespace host {

const Element* LoadedGauge::find(const ElementHeader* record) const {
  for (const Element& e : elements)
    if (e.record == record) return &e;
  return nullptr;
}

std::vector<MouseArea*> area_list(MouseArea* first) {
  std::vector<MouseArea*> out;
  if (first == nullptr) return out;
  for (MouseArea* a = first;; ++a) {
    out.push_back(a);
    if (a->kind == AREA_LIST_END) break;
  }
  return out;
}

}  // namespace host
