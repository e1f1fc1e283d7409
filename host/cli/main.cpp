// gauge_host: loads a gauge plug-in into our stand-in host and describes its records, or drives
// it through phases, services, variable values, clicks and drags, and draws it.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "actions.h"
#include "describe.h"
#include "host/gauge_fault.h"
#include "host/plugin.h"
#include "host/session.h"
#include "run.h"

namespace gauge_host {

namespace {

// Ends the process after a fault of the plug-in's own code: what was printed so far stays, then
// the one line naming the fault. The process ends at once, without unloading the plug-in or
// running the C runtime's exit: both would run plug-in code again (its DLL entry), which may be
// what failed.
[[noreturn]] void end_after_fault(const std::string& file, const host::GaugeFault& f) {
  // TerminateProcess does not flush C stream buffers, so output still held there would be lost.
  // Flushing stdout first also puts the fault line after it when both streams go to the same
  // place.
  std::fflush(stdout);
  std::fprintf(stderr, "gauge_host: %s: %s\n", file.c_str(), f.what());
  std::fflush(stderr);
  // The fault carries its own exit status, 3 or 4 in the help text below.
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(f.status));
  // TerminateProcess is not declared as never returning, so the loop keeps the promise of
  // [[noreturn]].
  for (;;) {
  }
}

// The status table repeats values set elsewhere: 0 and 1 in main_guarded, 1 and 2 in main, 3 and 4
// from the fault. A change to one of them needs a change here.
const char* PROGRAM_HELP =
    "usage: gauge_host COMMAND ...\n"
    "\n"
    "Loads a gauge plug-in (.gau) into our stand-in host.\n"
    "\n"
    "commands:\n"
    "  describe FILE.gau           print the plug-in's records and bitmap resources\n"
    "  run FILE.gau [ACTION...]    drive the gauge, then print what it called\n"
    "\n"
    "gauge_host COMMAND --help shows a command's options.\n"
    "\n"
    "exit status:\n"
    "  0  done\n"
    "  1  the file is no plug-in, the plug-in's file, records or pictures fail a check, or an\n"
    "     action fails (a list the gauge hands over is broken, a PNG cannot be written)\n"
    "  2  bad usage\n"
    "  3  the gauge called a word of the host's service table that is no entry\n"
    "  4  a gauge fault: the plug-in's own code raised an exception (an access violation,\n"
    "     an illegal instruction, ...), a routine broke the calling convention, or a call\n"
    "     into the plug-in did not return within 5 seconds\n"
    "On a fault the output so far stays and one line names it: the routine or callback by\n"
    "its record field, what the host was doing and where in the plug-in it happened.\n";

const char* DESCRIBE_HELP =
    "usage: gauge_host describe FILE.gau\n"
    "\n"
    "Prints the plug-in's records as a tree: its exported ImportTable and Linkage, the gauge\n"
    "header with its interface version and routines (as offsets into the module), every\n"
    "element under its parent, the mouse-area list (a version-610 gauge hands its list over\n"
    "at install), the bitmap resources and the version resources.\n";

// Written by hand, so it must be kept in step with the OPTIONS table that parse_actions uses and
// with the phase names.
const char* RUN_HELP =
    "usage: gauge_host run FILE.gau [ACTION...]\n"
    "\n"
    "Runs the actions in the order given and prints, for each, every host entry the gauge\n"
    "called (entry(arguments) -> result), the key events it fired and the handlers it reached.\n"
    "\n"
    "actions:\n"
    "  --set ID=VALUE        set host variable ID (VALUE may be nan, inf, -inf)\n"
    "  --phase NAME[=ARG]    call a header routine: query, install, initialize, update,\n"
    "                        generate, draw, kill; all = the seven in order with ARG 0\n"
    "  --service ID          call the service callback with a service id (a version-610\n"
    "                        gauge has none, and nothing is called)\n"
    "  --result ENTRY=VALUE  the result our host entry ENTRY returns from now on\n"
    "  --value               print each element's value as its value callback gives it\n"
    "  --click X,Y           click at gauge pixel X,Y\n"
    "  --drag X,Y:X,Y:...    press at the first point, move through the rest, release\n"
    "  --render OUT.png      draw the gauge into a PNG file\n"
    "\n"
    "A fault of the gauge's code ends the run: what the actions printed so far stays, the step\n"
    "in progress is marked 'failed' with the host entries it called, and one line names the\n"
    "fault (exit status 3 or 4; gauge_host --help lists them all).\n";

// Looks at every word from the given index on, values included, so "run x.gau --render -h" shows
// the help and draws nothing.
bool wants_help(const std::vector<std::string>& args, size_t from) {
  for (size_t i = from; i < args.size(); ++i)
    if (args[i] == "--help" || args[i] == "-h") return true;
  return false;
}

// What the command line asks for; `help` set when it asks only for a help text.
struct Command {
  std::string name;
  // Points at one of the string constants above, so there is nothing to free; null means that
  // there is a command to run.
  const char* help = nullptr;
  std::string file;
  std::vector<Action> actions;
};

// args[0] is the program, so the command is at 1, the file at 2 and the actions start at 3. Throws
// Usage on anything malformed, before any plug-in is touched.
Command parse_command(const std::vector<std::string>& args) {
  Command c;
  if (args.size() < 2) throw Usage{"no command given (describe, run)"};
  c.name = args[1];
  if (c.name == "--help" || c.name == "-h") {
    c.help = PROGRAM_HELP;
    return c;
  }
  if (c.name != "describe" && c.name != "run") throw Usage{"unknown command '" + c.name + "'"};
  // Comes before the file is required, so "run --help" works by itself, and before the actions are
  // parsed, so a bad action does not hide the help.
  if (wants_help(args, 2)) {
    c.help = c.name == "describe" ? DESCRIBE_HELP : RUN_HELP;
    return c;
  }
  if (args.size() < 3) throw Usage{c.name + ": no plug-in file given"};
  c.file = args[2];
  if (c.name == "run") {
    c.actions = parse_actions(args, 3);
  } else if (args.size() > 3) {
    throw Usage{"describe: unexpected argument '" + args[3] + "'"};
  }
  return c;
}

// Returns 0 or 1 for what it handles itself. Usage is not caught here and goes up to main.
int main_guarded(const std::vector<std::string>& args) {
  Command c = parse_command(args);
  if (c.help != nullptr) {
    std::fputs(c.help, stdout);
    return 0;
  }
  // Declared outside the try blocks, so the plug-in outlives the session made from it further
  // down.
  std::unique_ptr<host::Plugin> plugin;
  try {
    // Constructing the Plugin can fail in two ways. A LoadError returns normally with status 1,
    // while a GaugeFault ends the process on the spot, so past this block plugin is never null.
    plugin = std::make_unique<host::Plugin>(c.file);
  } catch (const host::LoadError& e) {
    std::fprintf(stderr, "gauge_host: %s: %s\n", c.file.c_str(), e.what());
    return 1;
  } catch (const host::GaugeFault& f) {
    end_after_fault(c.file, f);
  }
  if (c.name == "describe") {
    // No Host session is made for this command; it prints the view that the constructor built.
    describe(*plugin);
    return 0;
  }
  try {
    host::Host session(*plugin);
    std::printf("load %s (gauge %s)\n", c.file.c_str(), plugin->gauge_name().c_str());
    run(session, c.actions);
    // Called explicitly inside the try, so a fault while unloading still reaches the handler
    // below, and "unload" is printed only once the call has returned.
    session.unload();
    std::printf("unload\n");
  } catch (const host::LoadError& e) {
    // Puts the steps printed so far ahead of the error line. A LoadError can still come up at this
    // stage, for instance when a list the gauge hands over is broken.
    std::fflush(stdout);
    std::fprintf(stderr, "gauge_host: %s: %s\n", c.file.c_str(), e.what());
    return 1;
  } catch (const host::GaugeFault& f) {
    end_after_fault(c.file, f);
  }
  return 0;
}

}  // namespace

}  // namespace gauge_host

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  try {
    return gauge_host::main_guarded(args);
  } catch (const gauge_host::Usage& u) {
    std::fflush(stdout);
    std::fprintf(stderr, "gauge_host: %s (see gauge_host --help)\n", u.message.c_str());
    return 2;
  } catch (const std::exception& e) {
    // For standard exceptions that main_guarded lets through, such as std::bad_alloc: they become
    // one line and status 1 instead of an abrupt end.
    std::fflush(stdout);
    std::fprintf(stderr, "gauge_host: %s\n", e.what());
    return 1;
  }
}
