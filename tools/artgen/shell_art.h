#pragma once

#include "art_writer.h"

namespace artgen {

// The tutorial pages (the pointing arrow, the window ring, the picture's disc) and the main
// menu (its backdrop and the title).
class ShellArt {
 public:
  static void writeAll(ArtWriter& out);
};

}  // namespace artgen
