// The host's fixed tables: the gauge phases, the element kinds and the mouse-area kinds, each
// with the names our host prints and parses. Every interface version shares them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "records/shared.h"

namespace host {

enum class Phase { query, install, initialize, update, generate, draw, kill };

struct PhaseInfo {
  Phase phase;
  const char* name;     // as `run --phase` takes it and the header field is named
  bool takes_argument;  // install and generate take one word
};

// In the order of the seven routine words of every gauge header (words 3 to 9), the order
// `--phase all` calls them in.
inline constexpr PhaseInfo PHASES[] = {
    {Phase::query, "query", false},       {Phase::install, "install", true}, {Phase::initialize, "initialize", false},
    {Phase::update, "update", false},     {Phase::generate, "generate", true}, {Phase::draw, "draw", false},
    {Phase::kill, "kill", false},
};
inline constexpr size_t PHASE_COUNT = sizeof PHASES / sizeof PHASES[0];
// A phase's row is PHASES[static_cast<size_t>(phase)].
static_assert([] {
  for (size_t i = 0; i < PHASE_COUNT; ++i)
    if (static_cast<size_t>(PHASES[i].phase) != i) return false;
  return true;
}());

inline const PhaseInfo& phase_info(Phase phase) { return PHASES[static_cast<size_t>(phase)]; }
inline const char* phase_name(Phase phase) { return phase_info(phase).name; }
// The phase of a name in PHASES; false for any other name.
bool parse_phase(const std::string& name, Phase* phase);
// "query, install, initialize, update, generate, draw, kill"
std::string phase_names();

struct ElementKindInfo {
  uint32_t kind;       // ElementKind
  const char* name;    // as describe and --value print it
  const char* record;  // the record's name in load errors
};

inline constexpr ElementKindInfo ELEMENT_KINDS[] = {
    {KIND_STATIC_IMAGE, "static image", "StaticImageElement"},
    {KIND_NEEDLE, "needle", "NeedleElement"},
    {KIND_SLIDER, "slider", "SliderElement"},
    {KIND_ICON, "icon", "IconElement"},
};

// The row of a kind; nullptr for a word that is no element kind.
const ElementKindInfo* element_kind(uint32_t kind);

struct AreaKindInfo {
  uint32_t kind;     // AreaKind
  const char* name;  // as describe prints it
};

inline constexpr AreaKindInfo AREA_KINDS[] = {
    {AREA_LIST_END, "list end"},
    {AREA_GROUP_BEGIN, "group begin"},
    {AREA_CHILD, "child"},
    {AREA_GROUP_END, "group end"},
};

// The name of an area kind; "?" for a word that is none.
const char* area_kind_name(uint32_t kind);

// Whether an area of this kind carries a box the host hit-tests: child areas, and group-begin
// records, which may carry a box and a handler of their own.
inline bool area_has_box(uint32_t kind) { return kind == AREA_CHILD || kind == AREA_GROUP_BEGIN; }

}  // namespace host
