// The player's command line: reads the arguments, then lists types, checks or plays
// the scene. Everything it prints goes to the streams it is given, so a test runs it
// as a person would at a terminal.
#pragma once

#include <istream>
#include <ostream>
#include <string>

namespace ombrix::player {

// What a run takes when the command line does not say.
struct PlayerDefaults {
  // clang-format off
  std::string pluginsDir;  // the build's folder of plug-ins
  std::string scene;       // the scene played when none is named
  bool errIsTerminal = false;  // the error stream is a terminal: a long play shows its progress there
  std::string chartDir;    // the chart library a play report inlines
  std::string viewerDir;   // the report page's own script and style
  // clang-format on
  bool outIsTerminal = false;      // the trace goes to a terminal (the same one, most likely)
  std::string servicesDir = {};    // where a Windows player loads HSVC2.dll from: its own folder
  std::string scene3dBundle = {};  // the report's 3D view, three.js bundled (empty: no 3D panel)
};

// The exit status: 0 every expect held (or help, version, a list, a clean check), 1 an
// expect failed, 2 the command line or the scene has errors, the scene cannot be played,
// or the trace could not be written.
int runPlayer(int argc, const char* const* argv, std::istream& in, std::ostream& out, std::ostream& err,
              const PlayerDefaults& defaults);

}  // namespace ombrix::player
