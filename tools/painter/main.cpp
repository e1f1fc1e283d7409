// painter ROOT [GROUP...]: paints every group's bitmaps (or only the named groups) below ROOT,
// which mirrors the project tree: the plug-ins' art goes to ROOT/resources/<plug-in>/.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "painter.h"

// Exit status is 0 after painting or requested help, 2 for a missing ROOT or an unknown group, and
// 1 when an exception stops the run.
int main(int argc, char** argv) {
  auto& groups = painter::groups();
  // Groups register during static initialisation, whose order across source files is unspecified;
  // sorting by name fixes the order of both the usage list and the painting.
  std::sort(groups.begin(), groups.end(), [](auto& a, auto& b) { return std::strcmp(a.name, b.name) < 0; });
  // The count is tested first, so argv[1] is compared only when it was given.
  if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
    std::fprintf(argc < 2 ? stderr : stdout,
                 "usage: painter ROOT [GROUP...]\n"
                 "Paints the plug-ins' bitmaps below ROOT (the project folder, or any folder to\n"
                 "compare with it): ROOT/resources/<plug-in>/*.bmp.\ngroups:");
    for (auto& g : groups) std::fprintf(argc < 2 ? stderr : stdout, " %s", g.name);
    std::fprintf(argc < 2 ? stderr : stdout, "\n");
    return argc < 2 ? 2 : 0;
  }
  std::string root = argv[1];
  try {
    // Every name is checked before anything is painted, so a misspelt last name leaves no partial
    // output.
    for (int i = 2; i < argc; ++i) {
      if (std::none_of(groups.begin(), groups.end(), [&](auto& g) { return !std::strcmp(g.name, argv[i]); })) {
        std::fprintf(stderr, "painter: no group named '%s'\n", argv[i]);
        return 2;
      }
    }
    for (auto& g : groups) {
      // With ROOT alone each group is wanted. Looping over groups rather than arguments means "out
      // switches radalt switches" paints radalt, then switches, once each.
      bool wanted = argc == 2;
      for (int i = 2; i < argc; ++i) wanted = wanted || !std::strcmp(g.name, argv[i]);
      if (wanted) g.paint(root);
    }
  } catch (const std::exception& e) {
    // The first exception ends the run; bitmaps already written stay on disk.
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
