// SDL renames main() to SDL_main on the platforms that need it (phones, Windows).
#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app.h"
#include "options.h"
#include "tc/cli.h"

// Turns the arguments into one action, then either prints and exits or runs the game. Help and
// version text go to stdout with the ok code, a usage error to stderr with the usage code; none of
// the three reaches runApp.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  tc::ParsedOptions parsed = tc::parseOptions(args);
  switch (parsed.action) {
    case tc::ParsedOptions::Action::Help:
      std::fputs(tc::usageText().c_str(), stdout);
      return tc::cli::kExitOk;
    case tc::ParsedOptions::Action::Version:
      std::printf("tumblecrate %s\n", tc::cli::version());
      return tc::cli::kExitOk;
    case tc::ParsedOptions::Action::Error:
      std::fputs(tc::usageErrorText(parsed.error).c_str(), stderr);
      return tc::cli::kExitUsage;
    case tc::ParsedOptions::Action::Run:
      break;
  }
  // Set before runApp, so the level chosen on the command line already holds while the program
  // starts.
  tc::setLogThreshold(parsed.options.logLevel);
  return tc::runApp(parsed.options);
}
