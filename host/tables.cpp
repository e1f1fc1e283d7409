/*
 * Linear searches of the constant phase and kind tables, matching names exactly, case included; a
 * miss shows only in the return value.
 */
#include "tables.h"

namespace host {

bool parse_phase(const std::string& name, Phase* phase) {
  for (const PhaseInfo& p : PHASES) {
    if (name == p.name) {
      *phase = p.phase;
      return true;
    }
  }
  // *phase is left untouched here, so callers must test the result first.
  return false;
}

std::string phase_names() {
  std::string out;
  // Only the first name finds out empty and goes in without a separator.
  for (const PhaseInfo& p : PHASES) out.append(out.empty() ? "" : ", ").append(p.name);
  return out;
}

const ElementKindInfo* element_kind(uint32_t kind) {
  for (const ElementKindInfo& k : ELEMENT_KINDS)
    if (k.kind == kind) return &k;
  return nullptr;
}

const char* area_kind_name(uint32_t kind) {
  for (const AreaKindInfo& k : AREA_KINDS)
    if (k.kind == kind) return k.name;
  return "?";
}

}  // namespace host
