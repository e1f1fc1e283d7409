/*
 * Turns the words after the plug-in's file name into a list of Action records, without running any
 * of them. parse_actions looks each word up in the OPTIONS table and hands the word after it to
 * that option's parser, which fills the Action or throws Usage with the message to print. The
 * number parsers at the top only return false, and their callers word the message. They may have
 * written to their output even when they return false, so a result counts only after true.
 */
#include "actions.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "host/session.h"

namespace gauge_host {

namespace {

// A 32-bit word: decimal, 0x hex or 0 octal; a leading '-' gives the two's complement of a
// value up to 2^31.
bool parse_u32(const std::string& text, uint32_t* out) {
  // strtoull would read an empty text as 0 and stop at its end, which looks like success.
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  bool negative = text[0] == '-';
  // The sign is skipped so that the size of the number can be tested by itself. Base 0 picks the
  // base from the prefix: 16 is 16, 0x10 is 16 and 010 is 8.
  unsigned long long v = std::strtoull(text.c_str() + (negative ? 1 : 0), &end, 0);
  // A lone "-" leaves strtoull an empty text, which it reads as 0 without an error; the size test
  // catches that.
  if (*end != 0 || errno != 0 || v > 0xFFFFFFFFull || (negative && text.size() == 1)) return false;
  *out = negative ? static_cast<uint32_t>(0u - static_cast<uint32_t>(v)) : static_cast<uint32_t>(v);
  // "-1" gives 0xFFFFFFFF and "-0x80000000" gives 0x80000000, while "-0x80000001" is refused here,
  // after *out has been written.
  return !(negative && v > 0x80000000ull);
}

bool parse_int(const std::string& text, int* out) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  // Base 10 only, unlike parse_u32: 010 is ten, and 0x10 stops at the x and fails.
  long long v = std::strtoll(text.c_str(), &end, 10);
  if (*end != 0 || errno != 0 || v < -2147483647ll - 1 || v > 2147483647ll) return false;
  *out = static_cast<int>(v);
  return true;
}

// A 64-bit float as strtod reads it, or nan, inf and -inf (any case, with or without a sign or
// "inity"), taken as such on purpose. A number beyond the range of a double sets `overflow`
// rather than reading as infinity.
bool parse_double(const std::string& text, double* out, bool* overflow) {
  *overflow = false;
  std::string lower;
  // tolower is undefined for a negative char, hence the cast to unsigned char first.
  for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "nan" || lower == "+nan" || lower == "-nan") {
    *out = lower[0] == '-' ? -std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  if (lower == "inf" || lower == "+inf" || lower == "infinity") {
    *out = std::numeric_limits<double>::infinity();
    return true;
  }
  if (lower == "-inf" || lower == "-infinity") {
    *out = -std::numeric_limits<double>::infinity();
    return true;
  }
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  *out = std::strtod(text.c_str(), &end);
  // Trailing text is tested before overflow, so "1e999x" counts as malformed and not as too large.
  if (*end != 0) return false;
  *overflow = errno == ERANGE && std::isinf(*out);
  // ERANGE can also report a number too close to zero, so the infinity test tells the two apart:
  // 1e999 is refused, 1e-400 is kept as what strtod returns.
  return !*overflow;
}

// Splits at the first comma. In "3,4,5" the second part is "4,5", which parse_int refuses.
bool parse_point(const std::string& text, std::pair<int, int>* out) {
  size_t comma = text.find(',');
  return comma != std::string::npos && parse_int(text.substr(0, comma), &out->first) &&
         parse_int(text.substr(comma + 1), &out->second);
}

// Each option's parser reads the option's value into the action.
// A variable id is a number from 0 up: unlike the other words, it takes no sign.
void parse_set(const std::string& v, Action& a) {
  size_t eq = v.find('=');
  std::string id = v.substr(0, eq);
  // Has to come before parse_u32, which would take -1 as 4294967295.
  if (eq != std::string::npos && !id.empty() && id[0] == '-')
    throw Usage{"--set " + v + ": variable id " + id + " is negative, expected 0 to 4294967295"};
  bool overflow = false;
  if (eq == std::string::npos || !parse_u32(id, &a.id) || !parse_double(v.substr(eq + 1), &a.number, &overflow)) {
    // Set only when the id was good and the value was reached, so a bad id gets the general
    // message.
    if (overflow)
      throw Usage{"--set " + v + ": " + v.substr(eq + 1) + " overflows a 64-bit float (inf, -inf and nan are taken as such)"};
    throw Usage{"--set " + v + ": expected ID=VALUE"};
  }
  a.kind = Action::set;
}

void parse_phase_option(const std::string& v, Action& a) {
  size_t eq = v.find('=');
  std::string name = v.substr(0, eq);
  // Without "=" the id keeps its default, so the phase argument is 0.
  if (eq != std::string::npos && !parse_u32(v.substr(eq + 1), &a.id))
    throw Usage{"--phase " + v + ": the argument is no 32-bit number"};
  if (name == "all") {
    if (eq != std::string::npos) throw Usage{"--phase all takes no argument"};
    a.kind = Action::all_phases;
  } else if (host::parse_phase(name, &a.phase_value)) {
    a.kind = Action::phase;
  } else {
    throw Usage{"--phase " + name + ": no such phase (" + host::phase_names() + ", all)"};
  }
}

void parse_service(const std::string& v, Action& a) {
  if (!parse_u32(v, &a.id)) throw Usage{"--service " + v + ": expected a 32-bit service id"};
  a.kind = Action::service;
}

void parse_result(const std::string& v, Action& a) {
  size_t eq = v.find('=');
  a.text = v.substr(0, eq);
  // The name is looked up now, so a misspelt entry is bad usage and not a result that is never
  // used.
  if (host::find_host_entry(a.text) == nullptr) throw Usage{"--result " + v + ": no host entry named '" + a.text + "'"};
  if (eq == std::string::npos || !parse_u32(v.substr(eq + 1), &a.id))
    throw Usage{"--result " + v + ": expected ENTRY=VALUE with a 32-bit VALUE"};
  a.kind = Action::result;
}

void parse_click(const std::string& v, Action& a) {
  a.points.resize(1);
  if (!parse_point(v, &a.points[0])) throw Usage{"--click " + v + ": expected X,Y"};
  a.kind = Action::click;
}

void parse_drag(const std::string& v, Action& a) {
  // Takes one point per round. For "1,2:3,4" the first round reads up to the colon at 3 and the
  // second starts at 4 and ends the loop. A trailing colon leaves an empty last piece, which
  // parse_point refuses. A single point is accepted.
  for (size_t start = 0;;) {
    size_t colon = v.find(':', start);
    std::pair<int, int> p;
    if (!parse_point(v.substr(start, colon == std::string::npos ? std::string::npos : colon - start), &p))
      throw Usage{"--drag " + v + ": expected X,Y:X,Y:..."};
    a.points.push_back(p);
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  a.kind = Action::drag;
}

void parse_render(const std::string& v, Action& a) {
  a.text = v;
  a.kind = Action::render;
}

struct Option {
  const char* name;
  void (*parse)(const std::string& value, Action& action);  // nullptr: the option takes no value
  Action::Kind kind;                                        // of an option without a value
};

// A new action needs a row here. The kind in the row is final only for options without a parser.
const Option OPTIONS[] = {
    {"--set", parse_set, Action::set},           {"--phase", parse_phase_option, Action::phase},
    {"--service", parse_service, Action::service}, {"--result", parse_result, Action::result},
    {"--value", nullptr, Action::value},         {"--click", parse_click, Action::click},
    {"--drag", parse_drag, Action::drag},        {"--render", parse_render, Action::render},
};

}  // namespace

std::vector<Action> parse_actions(const std::vector<std::string>& args, size_t first) {
  std::vector<Action> actions;
  for (size_t i = first; i < args.size(); ++i) {
    const Option* option = nullptr;
    for (const Option& o : OPTIONS)
      if (args[i] == o.name) option = &o;
    if (option == nullptr) throw Usage{"run: unknown action '" + args[i] + "'"};
    Action a;
    // Set before the parser runs, because the parser may change it: "--phase all" turns phase into
    // all_phases.
    a.kind = option->kind;
    if (option->parse != nullptr) {
      if (i + 1 >= args.size()) throw Usage{args[i] + " needs a value"};
      // The next word is taken as the value whatever it looks like, so "--render --value" names a
      // file called "--value".
      option->parse(args[++i], a);
    }
    actions.push_back(a);
  }
  return actions;
}

}  // namespace gauge_host
