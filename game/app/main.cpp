// SDL renames main() to SDL_main on the platforms that need it (phones, Windows).
#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app.h"
#include "options.h"

// Only the Run action reaches runApp, whose result becomes the exit code. Help and version print
// to stdout and return 0; a bad command line prints its reason to stderr and returns 2, so scripts
// can tell it apart.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  tc::ParsedOptions parsed = tc::parseOptions(args);
  switch (parsed.action) {
    case tc::ParsedOptions::Action::Help:
      std::fputs(tc::usageText("tumblecrate").c_str(), stdout);
      return 0;
    case tc::ParsedOptions::Action::Version:
      std::puts("tumblecrate " TC_VERSION);
      return 0;
    case tc::ParsedOptions::Action::Error:
      std::fprintf(stderr, "tumblecrate: %s\nTry 'tumblecrate --help' for the options.\n", parsed.error.c_str());
      return 2;
    case tc::ParsedOptions::Action::Run:
      break;
  }
  return tc::runApp(parsed.options);
}
